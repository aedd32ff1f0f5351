// The first level's one line of guidance, in the band over the board with an arrow
// down at the candies. It comes once per installation, when the board first takes
// taps, and goes at the player's first press, a move of the board's cursor or the
// first points, or when the level ends; a pause only covers it. It takes no presses
// itself, so the tap that dismisses it still plays.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class RectTransform;
class SceneObject;
}  // namespace engine

class BoardCursor;

class FirstRunHint : public engine::Component {
  public:
    // The level that shows it.
    static constexpr int kLevel = 1;
    // The arrow's bob, still with less motion: its height and its period.
    static constexpr float kBobPixels = 10.0f;
    static constexpr float kBobSeconds = 1.2f;

    // Set by the scene: what shows (the line and the arrow), the arrow, the board's cursor.
    engine::SceneObject* bubble = nullptr;
    engine::RectTransform* arrow = nullptr;
    BoardCursor* cursor = nullptr;

    void start() override;
    void update() override;
    bool showing() const { return phase_ == Phase::Showing; }

  private:
    enum class Phase { Waiting, Showing, Done };
    void finish();
    Phase phase_ = Phase::Waiting;
    engine::Vec2 arrowHome_{};
    int cursorRow_ = 0, cursorColumn_ = 0;  // where the board's cursor was when it showed
    float shownFor_ = 0.0f;
};
