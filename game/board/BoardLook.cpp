/*
 * Gives the board its calls into rendering, UI and hit testing, so board code works with scene
 * objects and plain values. Lookups that must yield a value throw an engine::Error when the
 * component is absent, while the setters that search an object and its children do nothing in that
 * case. pick and worldToScreen convert in opposite directions through the main camera.
 */
#include "game/board/BoardLook.h"

#include "platform/base/Error.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Collider2D.h"
#include "platform/render/Display.h"
#include "platform/render/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace BoardLook {

// GameControll::createPiece stores this name as the type of a new piece, so a missing sprite has
// to fail here instead of giving a piece without a kind.
std::string spriteName(engine::SceneObject& piece) {
    auto* r = piece.getComponentInChildren<engine::SpriteRenderer>(true);
    if (!r || !r->sprite()) throw engine::Error("piece \"" + piece.name() + "\" has no sprite");
    return r->sprite()->name();
}

engine::Vec3 colliderExtents(engine::SceneObject& piece) {
    // Pieces carry a box; asking for it by its own type skips the cast through the base.
    engine::Collider2D* c = piece.getComponent<engine::BoxCollider2D>();
    // A piece with another collider shape is still accepted, at the cost of a second lookup.
    if (!c) c = piece.getComponent<engine::Collider2D>();
    if (!c) throw engine::Error("piece \"" + piece.name() + "\" has no collider");
    return c->bounds().extents;
}

void setSortingOrder(engine::SceneObject& piece, int order) {
    if (auto* r = piece.getComponentInChildren<engine::SpriteRenderer>(true)) r->setSortingOrder(order);
}

void playState(engine::SceneObject& piece, const std::string& state) {
    if (auto* a = piece.getComponentInChildren<engine::Animator>(true)) a->play(state);
}

engine::Text* textOf(engine::SceneObject& o) { return o.getComponent<engine::Text>(); }

void setText(engine::Text& text, const std::string& value) { text.setText(value); }

void setChildText(engine::SceneObject& o, const std::string& value) {
    if (auto* t = o.getComponentInChildren<engine::Text>(true)) t->setText(value);
}

void setChildImage(engine::SceneObject& o, const std::shared_ptr<engine::Sprite>& sprite) {
    if (auto* i = o.getComponentInChildren<engine::Image>(true)) i->setSprite(sprite);
}

engine::Image* imageOf(engine::SceneObject& o) { return o.getComponent<engine::Image>(); }

void setFill(engine::Image& image, float amount) { image.setFillAmount(amount); }

void onClick(engine::Button& button, std::function<void()> handler) { button.addHandler(std::move(handler)); }

// Without a main camera the result is nullptr, the same as a miss, so callers need one check.
engine::SceneObject* pick(engine::Engine&, engine::Vec2 screen) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    engine::Vec3 world = camera->screenToWorldPoint(screen);
    // The world z is dropped, because the 2D hit test takes x and y alone.
    return engine::Physics2D::objectAt({world.x, world.y});
}

engine::Vec2 worldToScreen(engine::Engine&, engine::Vec3 world) {
    engine::Camera* camera = engine::Camera::main();
    engine::Display* display = engine::Display::current();
    // There is no point that could stand for a failure here, so this throws where pick returns
    // nullptr.
    if (!camera || !display) throw engine::Error("no camera or display to aim at");
    return camera->worldToScreenPoint(*display, world);
}

}  // namespace BoardLook
