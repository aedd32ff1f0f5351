// The menu scene: the menu panel, the world map of level cards, the pre-level shop,
// the quit question and the loading cover.
#pragma once

#include "platform/core/Engine.h"

namespace MapScene {
// Booster prices in gold and the extra seconds.
inline constexpr int kDoublePrice = 100;
inline constexpr int kTimePrice = 150;
inline constexpr int kExtraSeconds = 10;
void build(engine::Engine& e);
}  // namespace MapScene
