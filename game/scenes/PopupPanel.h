// The information pop-up panel of a scene, in one line: the facade with the
// three looks, and the panel that slides down from above the top edge to show
// each message. Any scene that shows messages builds one.
#pragma once

#include "platform/core/Engine.h"

class InfoHandler;

namespace PopupPanel {

// Where the panel's centre sits below the top edge when shown, and above it when hidden.
inline constexpr float kShownY = -130.0f;
inline constexpr float kHiddenY = 110.0f;

// On a canvas of its own, drawn over the scene's canvases.
InfoHandler& build(engine::Engine& e);
// Inside a canvas of the scene; build it after the canvas's other widgets so it
// draws over them.
InfoHandler& build(engine::Engine& e, engine::SceneObject& canvas);

// Puts the game's art on the process's three looks, once (a replaced icon stays).
void dressStyles(engine::Engine& e);

}  // namespace PopupPanel
