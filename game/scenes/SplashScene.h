// The first scene: the one-time store wipe, the singletons every later scene asks
// for, and the logo's fade before the menu opens.
#pragma once

#include "platform/core/Engine.h"

namespace SplashScene {
void build(engine::Engine& e);
}  // namespace SplashScene
