// Timed motions of scene objects: a panel that slides in and out, say. A motion
// waits its delay, then moves from where the object is at that moment to the
// target over its time along an easing curve, and calls its completion callback
// once. It ends with its object. The tween system advances motions after the
// per-frame steps, by scaled game time.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

enum class Ease { kLinear, kInOutExpo };

// The easing curves, for t in 0..1.
float easeValue(Ease ease, float t);

class TweenSystem : public EngineSystem {
  public:
    TweenSystem();
    ~TweenSystem() override;
    // The tween system made last that still lives.
    static TweenSystem* current();

    void lateUpdate(Engine& engine) override;
    std::uint64_t add(ObjectHandle object, float target, float seconds, float delay, Ease ease,
                      std::function<void()> onComplete);
    void cancel(std::uint64_t id);
    std::size_t running() const { return motions_.size(); }

  private:
    struct Motion {
        std::uint64_t id = 0;
        ObjectHandle object;
        float target = 0.0f, seconds = 0.0f, delay = 0.0f, elapsed = 0.0f, from = 0.0f;
        bool begun = false;
        Ease ease = Ease::kInOutExpo;
        std::function<void()> onComplete;
    };
    std::vector<Motion> motions_;
    std::uint64_t nextId_ = 1;
};

class Tween {
  public:
    // Moves the object's vertical position (relative to its parent; for a UI element
    // its anchored position) to y over seconds, after delay seconds, then calls
    // onComplete. Throws engine::Error when no tween system runs.
    static std::uint64_t moveY(SceneObject& object, float y, float seconds, float delay = 0.0f,
                               std::function<void()> onComplete = {}, Ease ease = Ease::kInOutExpo);
    static void cancel(std::uint64_t id);
};

}  // namespace engine
