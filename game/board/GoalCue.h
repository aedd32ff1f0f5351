// The moment the level's mission is met while its clock still runs: the rising bells
// and a ribbon "Goal reached!" over the board for a moment. The level plays on to the
// end of its clock, so the ribbon takes no presses; with less motion it shows without
// its pop.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

class MainGame;

class GoalCue : public engine::Component {
  public:
    // How long the ribbon stays, and how long it takes to pop to its size.
    static constexpr float kShownSeconds = 1.8f;
    static constexpr float kPopSeconds = 0.25f;
    // The size the pop starts from, of the ribbon's own.
    static constexpr float kPopFrom = 0.6f;

    // Set by the scene: the ribbon with its line, and the level-start controller (the
    // board takes taps once it has made the board controller).
    engine::SceneObject* banner = nullptr;
    engine::RectTransform* bannerRect = nullptr;
    const MainGame* level = nullptr;

    void start() override;
    void update() override;
    bool cued() const { return cued_; }

  private:
    bool cued_ = false;
    float shownFor_ = 0.0f;
};
