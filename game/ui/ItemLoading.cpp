/*
 * Moves an object round a fixed centre by a constant angle per update and leaves copies of its
 * picture behind at intervals. awake chooses the coordinate space and sets the centre, update
 * turns the position about that centre and counts down to the next copy, and makeTrail builds the
 * copy in the same space. The centre, the space flag and the sprite come from awake, so it has to
 * run before the first update.
 */
#include "game/ui/ItemLoading.h"

#include <cmath>

#include "game/ui/Bong.h"
#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}

void ItemLoading::awake() {
    // On the UI the spinner lives in its parent's space (a container scaled up so
    // that these small units read as a few dozen canvas units).
    onUi_ = gameObject().getComponent<engine::RectTransform>() != nullptr;
    const engine::Vec3 at = onUi_ ? transform().localPosition() : transform().position();
    // The start is the top of the circle: placed at (0, 0), the object turns about (0, -0.2).
    target = {at.x, at.y - kRadius, at.z};
    timer = kTrailEvery;
    if (auto* r = gameObject().getComponent<engine::SpriteRenderer>()) sprite = r->sprite();
    // Read second, so the Image's sprite wins when the object has both components.
    if (auto* i = gameObject().getComponent<engine::Image>()) sprite = i->sprite();
}

void ItemLoading::update() {
    // Around the axis pointing into the screen's back: clockwise as seen, per frame.
    const float a = -kDegreesPerFrame * kPi / 180.0f;
    const engine::Vec3 at = onUi_ ? transform().localPosition() : transform().position();
    const float dx = at.x - target.x, dy = at.y - target.y;
    // Rotates the offset from the centre. From the top of the circle (dx 0, dy 0.2) a step of -5
    // degrees gives about (0.017, 0.199), a move to the right.
    const engine::Vec3 moved{target.x + dx * std::cos(a) - dy * std::sin(a),
                             target.y + dx * std::sin(a) + dy * std::cos(a), at.z};
    if (onUi_) {
        transform().setLocalPosition(moved);
    } else {
        transform().setPosition(moved);
    }
    // Same step and direction as the orbit, so the picture keeps the same side towards the centre.
    transform().setLocalRotation(transform().localRotation() - kDegreesPerFrame);
    // The frame that takes the timer to zero or below still returns; the copy is made on the next
    // update.
    if (timer > 0) {
        timer -= engine().time().deltaTime();
        return;
    }
    timer = kTrailEvery;
    makeTrail();
}

void ItemLoading::makeTrail() {
    auto& e = engine();
    if (!onUi_) {
        auto& trail = e.createObject("Bong");
        trail.transform().setPosition(transform().position());
        trail.transform().setLocalScale(transform().localScale());
        auto* own = gameObject().getComponent<engine::SpriteRenderer>();
        // One sorting step below the object itself, so the copy is drawn behind it.
        trail.addComponent<engine::SpriteRenderer>(sprite, own ? own->sortingOrder() - 1 : -1);
        trail.addComponent<Bong>();
        return;
    }
    engine::SceneObject* parent = trailParent.get();
    if (!parent) parent = gameObject().parent();
    auto& trail = e.createObject("Bong", parent);
    auto& rect = trail.addComponent<engine::RectTransform>();
    if (auto* own = gameObject().getComponent<engine::RectTransform>()) {
        rect.setAnchors(own->anchorMin(), own->anchorMax());
        rect.setSizeDelta(own->sizeDelta());
    }
    trail.transform().setLocalPosition(transform().localPosition());
    trail.transform().setLocalScale(transform().localScale());
    auto& image = trail.addComponent<engine::Image>(sprite);
    if (auto* own = gameObject().getComponent<engine::Image>()) image.setColor(own->color());
    image.setRaycastTarget(false);
    trail.addComponent<Bong>();
}
