// What our own ad card and banner promote: the player's next levels.
#pragma once

#include <vector>

#include "platform/services/HouseAdService.h"

struct LevelDefinition;

class HouseAdContent {
  public:
    // The next three levels after GameData's level in the level table; fewer at its
    // end, none when the table cannot be had.
    static std::vector<const LevelDefinition*> upcoming();
    // The next three levels after GameData's level, from the level table (level
    // numbers alone when the table cannot be had).
    static engine::HouseAdService::CardContent nextLevels();
};
