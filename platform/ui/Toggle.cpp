/*
 * Keeps a switch's state and its two optional faces in step: setIsOn(), setCheck() and
 * setOffFace() finish their change with show(), and a release flips the state through setIsOn().
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

void Toggle::setIsOn(bool on, bool notify) {
    if (on == on_) return;
    on_ = on;
    show();
    if (!notify) return;
    // The loop runs over a copy, so a handler may add or clear handlers without invalidating it.
    auto copy = handlers_;
    for (auto& entry : copy) Engine::guarded([&] { entry.second(on); });
}

std::size_t Toggle::addHandler(Handler h) {
    handlers_.emplace_back(nextId_, std::move(h));
    return nextId_++;
}

void Toggle::setCheck(SceneObject* check) {
    check_ = ObjectHandle(check);
    show();
}

void Toggle::setOffFace(SceneObject* face) {
    offFace_ = ObjectHandle(face);
    show();
}

void Toggle::show() {
    if (SceneObject* c = check_.get()) c->setActive(on_);
    if (SceneObject* f = offFace_.get()) f->setActive(!on_);
}

void Toggle::pointerUp(const UiPointer&, bool inside) {
    const bool fire = held_ && inside && interactable_;
    held_ = false;
    if (fire) setIsOn(!on_);
}

}  // namespace engine
