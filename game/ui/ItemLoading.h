// A dot of the loading spinner: it circles a point just below where it was placed
// and leaves a fading trail behind it. On the UI its trail images go into
// `trailParent` (an element drawn before the spinners), so they stay behind them.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Sprite;
}

class ItemLoading : public engine::Component {
  public:
    static constexpr float kTrailEvery = 0.1f;
    static constexpr float kDegreesPerFrame = 5.0f;
    static constexpr float kRadius = 0.2f;

    float timer = 0.0f;
    std::shared_ptr<engine::Sprite> sprite;
    engine::Vec3 target{};
    // Where UI trail images go; the spinner's parent when not set.
    engine::ObjectHandle trailParent;

    void awake() override;
    void update() override;

  private:
    void makeTrail();
    bool onUi_ = false;
};
