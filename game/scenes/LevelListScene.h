// A plain list of the levels, the way back from the board until the level map is built.
#pragma once

#include "platform/core/Engine.h"

namespace LevelListScene {
inline constexpr int kIndex = 1;
inline constexpr const char* kName = "Map";
void build(engine::Engine& e);
}  // namespace LevelListScene
