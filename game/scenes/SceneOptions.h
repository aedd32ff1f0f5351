// Choices the command line makes for the scenes of this run.
#pragma once

#include <string>

namespace SceneOptions {
// A bot plays the board (headless end-to-end runs and the level-curve check).
inline bool autoplay = false;
// The bot plays by keyboard: it moves the board's cursor to its group and presses Space.
inline bool autoplayKeys = false;
// Where an autoplayed level writes its screenshots (empty: none).
inline std::string shots;
// Gold the player starts with in a test run (-1: none given).
inline int gold = -1;
// An autoplayed level does not end the run at its end panel (a script goes on).
inline bool keepGoing = false;
}  // namespace SceneOptions
