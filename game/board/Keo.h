// A piece on the board: its cell, its kind and the flags that drive its motion.
#pragma once

#include <cstdint>
#include <string>

#include "game/state/GameData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Keo final : public engine::Component {
  public:
    int Row = 0;
    int Column = 0;
    std::string type;
    // The same kind as a number, equal for two pieces exactly when their types are:
    // the searches that run on every clear compare these, not the names.
    int kindId() const { return kind_ >= 0 ? kind_ : kindNumber(type); }
    bool addtoList = false;
    bool big = false;
    bool isCombo = false;
    bool isCheck = false;
    bool scale = false;
    bool reset = false;
    GameData::KEOCOLLECTION NameCollection = GameData::KEOCOLLECTION::DAU;

    // Gives the piece its kind (its sprite's name) and the number that goes with it.
    void setType(std::string name);
    // The number of a kind's name, the same for the whole run.
    static int kindNumber(const std::string& name);

    void update() override;
    // A cleared piece bursts with its sound and effect; any other removal is silent.
    void onDestroy() override;
    // The same as it goes into the board's pool of idle pieces.
    void leave();
    // How many pieces were destroyed so far in the run.
    static std::uint64_t departures() { return departures_; }

    // Where the piece of cell (Row, Column) rests, from its collider's size.
    engine::Vec3 homePosition() const;
    // Half the width and height of a cell, as the piece's collider gives them.
    engine::Vec3 extents() const;
    // One step toward a target at the board's fall speed; lands exactly on it.
    void stepToward(engine::Vec3 target);

  private:
    // The collider's half size, kept while the scale it was taken at holds: the
    // templates share one size, and only animations change a piece's scale.
    int kind_ = -1;  // set with the type; before that the type's number is looked up
    mutable engine::Vec3 extents_;
    mutable engine::Vec3 extentsScale_;
    mutable bool extentsKnown_ = false;
    static inline std::uint64_t departures_ = 0;
    // With less motion: fades in at its cell, or out where it is once cleared.
    void fadeStep();
};
