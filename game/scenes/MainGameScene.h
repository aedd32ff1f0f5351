// The board scene "MainGame" (build index 2), as the editor would lay it out.
#pragma once

#include "platform/core/Engine.h"

namespace MainGameScene {
inline constexpr int kIndex = 2;
inline constexpr const char* kName = "MainGame";
void build(engine::Engine& e);
}  // namespace MainGameScene
