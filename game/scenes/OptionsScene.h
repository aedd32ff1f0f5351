// The options screen (build index 3): the network won levels pay in, the
// difficulty, the time switch, less motion and the language.
#pragma once

#include "platform/core/Engine.h"

namespace OptionsScene {
inline constexpr int kIndex = 3;
inline constexpr const char* kName = "Options";
// The template of one network button under its resource path.
inline constexpr const char* kChainItemTemplate = "Prefabs/ChainItem";
void build(engine::Engine& e);
}  // namespace OptionsScene
