// The board scene, as the editor would lay it out.
#pragma once

#include "platform/core/Engine.h"

namespace MainGameScene {
void build(engine::Engine& e);
// The end-of-level panel under the canvas, active: the scene leaves it inactive until
// the level clock runs out.
engine::SceneObject& buildPanelGameOver(engine::Engine& e, engine::SceneObject& canvas);
}  // namespace MainGameScene
