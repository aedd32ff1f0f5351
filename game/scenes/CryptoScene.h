// The crypto panel (build index 4): the balance on the selected network and the
// gold, the web withdrawal, the in-game withdrawal screen, the options and back to
// the menu.
#pragma once

#include "platform/core/Engine.h"

namespace CryptoScene {
inline constexpr int kIndex = 4;
inline constexpr const char* kName = "Crypto";
void build(engine::Engine& e);
}  // namespace CryptoScene
