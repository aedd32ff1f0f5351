// The few things the board asks of the drawing and UI layers, in one place: the
// kind and size of a piece, its drawing order and animation, the labels and images
// of the board's widgets, and the pointer's hit test.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace engine {
class Text;
class Image;
class Button;
class Sprite;
}  // namespace engine

namespace BoardLook {

// The name of the sprite of the first sprite renderer on the object or its children.
std::string spriteName(engine::SceneObject& piece);
// Half the size of the object's own 2D collider, with its scale applied.
engine::Vec3 colliderExtents(engine::SceneObject& piece);
void setSortingOrder(engine::SceneObject& piece, int order);
void playState(engine::SceneObject& piece, const std::string& state);

engine::Text* textOf(engine::SceneObject& o);
void setText(engine::Text& text, const std::string& value);
// The text on the object or among its children.
void setChildText(engine::SceneObject& o, const std::string& value);
void setChildImage(engine::SceneObject& o, const std::shared_ptr<engine::Sprite>& sprite);
engine::Image* imageOf(engine::SceneObject& o);
void setFill(engine::Image& image, float amount);
void onClick(engine::Button& button, std::function<void()> handler);

// The object of the top-most collider under a screen point, or nullptr.
engine::SceneObject* pick(engine::Engine& e, engine::Vec2 screen);
// Where a world point appears on the screen, in window pixels.
engine::Vec2 worldToScreen(engine::Engine& e, engine::Vec3 world);

}  // namespace BoardLook
