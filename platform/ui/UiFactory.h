// Shorthands for building UI trees in scene builders: each makes a child object
// with a rectangle pinned at an anchor point (0..1 of the parent, y up) and the
// one widget. Positions and sizes are canvas units.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

namespace engine::ui {

// A canvas covering the reference screen.
SceneObject& canvas(Engine& e, std::string name, int sortingOrder = 0);
// An empty element.
SceneObject& rect(Engine& e, SceneObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);
// An element stretched over its parent with insets left, bottom, right, top.
SceneObject& stretched(Engine& e, SceneObject& parent, std::string name, float l = 0, float b = 0, float r = 0,
                       float t = 0);
Image& image(Engine& e, SceneObject& parent, std::string name, std::shared_ptr<Sprite> sprite, Vec2 anchor,
             Vec2 position, Vec2 size);
Text& text(Engine& e, SceneObject& parent, std::string name, std::string content, float fontSize, Vec2 anchor,
           Vec2 position, Vec2 size, TextAnchor alignment = TextAnchor::kMiddleCenter);
// An image that is a button, with a centred label when caption is not empty.
Button& button(Engine& e, SceneObject& parent, std::string name, std::shared_ptr<Sprite> sprite, Vec2 anchor,
               Vec2 position, Vec2 size, std::string caption = {}, float fontSize = 34.0f);
// A one-line text field on a background image (nullptr: a plain white box): a
// clipping "Viewport" inset by padding, holding the "Placeholder" label (the text
// colour at half strength) and the "Text" label with its "Caret".
TextField& textField(Engine& e, SceneObject& parent, std::string name, std::shared_ptr<Sprite> background, Vec2 anchor,
                     Vec2 position, Vec2 size, float fontSize = 34.0f, float padding = 20.0f);

}  // namespace engine::ui
