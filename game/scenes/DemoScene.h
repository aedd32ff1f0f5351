// A look at the engine layer before the game's own scenes exist: all six candies
// on a board, each burst effect, and every kind of widget. Reached with
// `fizzmarrow --scene demo`.
#pragma once

namespace engine {
class Engine;
}

namespace game {

void buildDemoScene(engine::Engine& e);
// A stand-in first scene: the logo on the menu background.
void buildDemoSplash(engine::Engine& e);

}  // namespace game
