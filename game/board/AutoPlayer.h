// The player bot of headless runs: every half second it taps a group of three or
// more, through the pointer, exactly as a person's tap arrives, or (byKeys) by the
// keyboard alone: the arrow keys to its group, then Space. Like a casual player
// it takes whichever group it sees, not the best one on the board.
#pragma once

#include <optional>
#include <vector>

#include "game/board/GameControll.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"

class AutoPlayer : public engine::Component {
  public:
    float interval = 0.5f;
    int taps = 0;
    bool byKeys = false;

    void update() override;

    // The cell of a piece of the largest group of at least three, if the board has one.
    struct Cell {
        int row;
        int column;
        int size;
    };
    static std::optional<Cell> bestGroup(const GameControll& board);
    // Every group of at least three, one cell of each.
    static std::vector<Cell> groups(const GameControll& board);

    // The keys that take the board's cursor from one cell to another and tap there.
    static std::vector<engine::Key> keysBetween(int fromRow, int fromColumn, int toRow, int toColumn);

  private:
    float wait_ = 0.0f;
};
