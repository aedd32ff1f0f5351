/*
 * Keeps the press handlers and turns a pointer's down and up into one press, while update() pushes
 * the matching tint to the target graphic.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace engine {

// Ids only count up and are not reused after a removal, so an old id cannot remove a later
// handler.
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

void Button::update() {
    Graphic* g = targetGraphic();
    if (!g) return;
    g->setStateTint(!interactable_ ? disabledTint : (held_ ? pressedTint : Color::white()));
}

void Button::pointerDown(const UiPointer&) { held_ = interactable_; }

void Button::pointerUp(const UiPointer&, bool inside) {
    // Decided before held_ is cleared, and held_ is cleared before press(), because a handler may
    // destroy this button.
    const bool fire = held_ && inside && interactable_;
    held_ = false;
    if (fire) press();
}

}  // namespace engine
