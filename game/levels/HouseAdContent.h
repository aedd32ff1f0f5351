// What our own ad card and banner promote: the player's next levels.
#pragma once

#include "platform/services/HouseAdService.h"

class HouseAdContent {
  public:
    // The next three levels after GameData's level, from the level table (level
    // numbers alone when the table cannot be had).
    static engine::HouseAdService::CardContent nextLevels();
};
