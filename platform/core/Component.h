// A component: behaviour attached to a scene object. The engine calls its hooks:
//   awake()      when the object is first active in the hierarchy (at once when a
//                component is added to a live active object; after the whole scene
//                or template is built otherwise)
//   onEnable()/onDisable()  when it becomes active and enabled, or stops being so
//   start()      once, before its first update()
//   update()     every frame while it is enabled and its object active
//   onDestroy()  when its object is destroyed, whatever destroyed it
//   onFocus(b)   when the application gains (true) or loses (false) focus
//   onApplicationQuit()  before the application ends
// An exception from any hook ends that hook only: the engine logs "ERROR <what>".
#pragma once

#include <cstdint>

#include "platform/core/Routine.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base has no step: a kind that keeps it is left out of the per-frame pass
    // after its first, so a screen of images and labels costs its frames nothing.
    virtual void update() { updateOff_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onFocus(bool /*focused*/) {}
    virtual void onApplicationQuit() {}

    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Order of creation across the engine (a renewed object counts as just made): the
    // update order, and the tie-break of drawing and picking.
    std::uint64_t creationOrder() const { return sequence_; }

    // Switches the per-frame step off for good (for components that only react).
    void disableUpdate() { updateOff_ = true; }

    // Starts a routine owned by this component's scene object. It runs at once up to
    // its first wait.
    std::uint64_t startRoutine(Routine routine);
    void stopAllRoutines();

  private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
    std::uint64_t sequence_ = 0;         // creation order across the engine
    std::uint64_t activationStamp_ = 0;  // when it last became active, to skip same-frame updates
    bool enabled_ = true;
    bool updateOff_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledHookCalled_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
