// Choices the command line makes for the scenes of this run.
#pragma once

#include <string>

namespace SceneOptions {
// A bot plays the board (headless end-to-end runs and the level-curve check).
inline bool autoplay = false;
// Where an autoplayed level writes its screenshots (empty: none).
inline std::string shots;
}  // namespace SceneOptions
