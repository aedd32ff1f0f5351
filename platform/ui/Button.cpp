/*
 * Pointer events only move the held flag; update turns that flag and the interactable flag into a
 * tint and a sprite, and a release inside runs the handlers. awake has to come before the first
 * update that swaps sprites, because it keeps the sprite update later puts back.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace engine {

std::size_t Button::addHandler(Handler h) {
    handlers_.emplace_back(nextId_, std::move(h));
    return nextId_++;
}

void Button::removeHandler(std::size_t id) {
    std::erase_if(handlers_, [id](const auto& p) { return p.first == id; });
}

void Button::clearHandlers() { handlers_.clear(); }

void Button::press() {
    // A handler may add or remove handlers (or destroy the button): run a copy.
    auto copy = handlers_;
    for (auto& [id, h] : copy) Engine::guarded(h);
}

Graphic* Button::targetGraphic() const { return target_ ? target_ : gameObject().getComponent<Graphic>(); }

void Button::setStateSprites(std::shared_ptr<Sprite> pressed, std::shared_ptr<Sprite> disabled) {
    pressedSprite_ = std::move(pressed);
    disabledSprite_ = std::move(disabled);
}

void Button::awake() {
    if (auto* img = dynamic_cast<Image*>(targetGraphic())) normalSprite_ = img->sprite();
}

void Button::update() {
    Graphic* g = targetGraphic();
    if (!g) return;
    g->setStateTint(!interactable_ ? disabledTint : (held_ ? pressedTint : Color::white()));
    // Without a state sprite the image's own sprite is never touched, only its tint.
    if (auto* img = dynamic_cast<Image*>(g); img && (pressedSprite_ || disabledSprite_)) {
        if (!interactable_ && disabledSprite_)
            img->setSprite(disabledSprite_);
        else if (held_ && pressedSprite_)
            img->setSprite(pressedSprite_);
        else if (normalSprite_)
            img->setSprite(normalSprite_);
    }
}

// A press that begins while disabled is never held, so enabling the button before the release does
// not fire it.
void Button::pointerDown(const UiPointer&) { held_ = interactable_; }

void Button::pointerUp(const UiPointer&, bool inside) {
    const bool fire = held_ && inside && interactable_;
    // Cleared before the handlers run, since one of them may destroy the button.
    held_ = false;
    if (fire) press();
}

}  // namespace engine
