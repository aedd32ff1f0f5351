/*
 * Keeps a scroll position and a visible share, both clamped to 0..1, and turns them into the
 * handle's anchors. Presses and drags run the other way: the pointer's height becomes a value,
 * which goes through the same setter that moves the handle and calls the handlers.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void ScrollBar::setValue(float v, bool notify) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value_) return;
    value_ = v;
    placeHandle();
    if (!notify) return;
    // The handlers run from a copy, so one that adds another handler cannot disturb the loop. The
    // value is already stored, so setting it again to the same number returns early.
    auto copy = handlers_;
    for (auto& entry : copy) Engine::guarded([&] { entry.second(v); });
}

void ScrollBar::setSize(float s) {
    size_ = std::clamp(s, 0.0f, 1.0f);
    placeHandle();
}

std::size_t ScrollBar::addHandler(Handler h) {
    handlers_.emplace_back(nextId_, std::move(h));
    return nextId_++;
}

void ScrollBar::placeHandle() {
    if (!handle_) return;
    const float travel = 1.0f - size_;
    const float bottom = travel * value_;
    handle_->setAnchors({0.0f, bottom}, {1.0f, bottom + size_});
    handle_->setSizeDelta({0, 0});
    handle_->setAnchoredPosition({0, 0});
}

float ScrollBar::valueAt(float y) const {
    auto* r = gameObject().getComponent<RectTransform>();
    if (!r) return value_;
    const RectF c = r->canvasRect();
    const float travel = c.h * (1.0f - size_);
    if (travel <= 0) return value_;
    return (y - c.y - grab_) / travel;
}

void ScrollBar::pointerDown(const UiPointer& p) {
    if (!interactable_) return;
    auto* r = gameObject().getComponent<RectTransform>();
    if (!r) return;
    const RectF c = r->canvasRect();
    // With the bottom at 100, height 200, size 0.2 and value 0.5, the handle spans 180 to 220. A
    // press at 190 gives a grip of 10, and (190 - 100 - 10) / 160 is 0.5 again, so nothing jumps.
    const float handleBottom = c.y + c.h * (1.0f - size_) * value_, handleH = c.h * size_;
    // Grabbing the handle keeps the grip; a press beside it centres the handle there.
    grab_ = (p.position.y >= handleBottom && p.position.y <= handleBottom + handleH) ? p.position.y - handleBottom
                                                                                     : handleH * 0.5f;
    setValue(valueAt(p.position.y));
}

void ScrollBar::pointerDrag(const UiPointer& p) {
    if (interactable_) setValue(valueAt(p.position.y));
}

}  // namespace engine
