// A piece on the board: its cell, its kind and the flags that drive its motion.
#pragma once

#include <string>

#include "game/state/GameData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Keo final : public engine::Component {
  public:
    int Row = 0;
    int Column = 0;
    std::string type;
    bool addtoList = false;
    bool big = false;
    bool isCombo = false;
    bool isCheck = false;
    bool scale = false;
    bool reset = false;
    GameData::KEOCOLLECTION NameCollection = GameData::KEOCOLLECTION::DAU;

    void update() override;
    // A cleared piece bursts with its sound and effect; any other removal is silent.
    void onDestroy() override;
    // The same as it goes into the board's pool of idle pieces.
    void leave();

    // Where the piece of cell (Row, Column) rests, from its collider's size.
    engine::Vec3 homePosition() const;
    // Half the width and height of a cell, as the piece's collider gives them.
    engine::Vec3 extents() const;
    // One step toward a target at the board's fall speed; lands exactly on it.
    void stepToward(engine::Vec3 target);

  private:
    // With less motion: fades in at its cell, or out where it is once cleared.
    void fadeStep();
};
