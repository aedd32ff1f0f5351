// The menu scene: the menu panel, the world map of level cards, the pre-level shop,
// the quit question and the loading cover.
#pragma once

#include "game/records/GoldTable.h"
#include "platform/core/Engine.h"

namespace MapScene {
// Booster prices in gold and the extra seconds.
inline constexpr int kDoublePrice = GoldTable::kDoublePointsPrice;
inline constexpr int kTimePrice = GoldTable::kExtraTimePrice;
inline constexpr int kExtraSeconds = GoldTable::kExtraSeconds;
void build(engine::Engine& e);
}  // namespace MapScene
