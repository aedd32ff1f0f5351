// The options screen: the network won levels pay in, the
// difficulty, the time switch, less motion and the language.
#pragma once

#include "platform/core/Engine.h"

namespace OptionsScene {
void build(engine::Engine& e);
}  // namespace OptionsScene
