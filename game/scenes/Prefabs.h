// The object templates of the board, as the editor would hold them: the six piece
// templates under "Prefabs/KEO" and the four explosion effects under "EF/".
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace engine {
class Sprite;
}

namespace Prefabs {

// Loads the candy and effect sprites from the asset folder and registers the
// templates. Safe to call again: what is registered already is kept.
void registerBoard(engine::Engine& e);

// The sprite of a candy kind by its name ("Dau", ...); an unknown kind is an error.
std::shared_ptr<engine::Sprite> candySprite(engine::Engine& e, const std::string& kind);

}  // namespace Prefabs
