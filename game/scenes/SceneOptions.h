// Choices the command line makes for the scenes of this run.
#pragma once

namespace SceneOptions {
// A bot plays the board (headless end-to-end runs and the level-curve check).
inline bool autoplay = false;
}  // namespace SceneOptions
