// The crypto panel: the balance on the selected network and the
// gold, the web withdrawal, the in-game withdrawal screen, the options and back to
// the menu.
#pragma once

#include "platform/core/Engine.h"

namespace CryptoScene {
void build(engine::Engine& e);
}  // namespace CryptoScene
