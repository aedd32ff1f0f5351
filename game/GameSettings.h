// The game's setting keys, game::setting::k<Key>: declared with their build defaults in
// game/GameSettings.cmake, read through engine::Settings::global() like the engine's.
#pragma once

#include "GameSettingKeys.h"  // generated
#include "platform/core/Settings.h"
