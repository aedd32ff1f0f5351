// The board's keyboard cursor: the arrow keys move it over the cells (it starts
// at the centre and stops at the edges), Space or Enter taps the piece under it
// as a pointer tap on that piece would. It shows while the keyboard is used and
// hides while the pointer is. The keyboard focus leaves it the keys while no
// panel covers the board; the back key pauses as always.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/KeyboardWorld.h"

class GameControll;

namespace engine {
class SpriteRenderer;
}

class BoardCursor final : public engine::KeyboardWorld {
  public:
    int row = 4;
    int column = 3;

    void awake() override;
    void update() override;
    engine::Vec2 keyboardPoint() const override;
    bool shown() const { return shown_; }

  private:
    GameControll* board() const;
    engine::Vec3 cellPosition(const GameControll& board) const;
    void place(const GameControll& board);

    engine::SpriteRenderer* look_ = nullptr;
    bool shown_ = false;
    engine::Vec2 lastPointer_{};
};
