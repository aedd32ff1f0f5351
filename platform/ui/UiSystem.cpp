/*
 * Routes the pointer to the UI and draws the engine's active canvases. Drawing walks the canvases
 * and their nodes from back to front and hit testing walks them from front to back, both on a
 * fresh layout, so a press goes to what is seen on top. The pressed handler, its object and the
 * press position are kept from the press to the release. Drags and the release reach the handler
 * through liveHandler(), because its object can go away while the pointer is held.
 */
#include "platform/ui/UiSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UiLayout.h"

namespace engine {

namespace {

std::vector<Canvas*> canvasesOf(Engine& engine) {
    std::vector<Canvas*> out;
    for (Canvas* c : Registry<Canvas>::all()) {
        if (&c->engine() == &engine && c->isActiveAndEnabled()) out.push_back(c);
    }
    // Equal sorting orders fall back to the canvas sequence, so overlapping canvases keep one
    // order from frame to frame.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder() != b->sortingOrder() ? a->sortingOrder() < b->sortingOrder()
                                                      : a->sequence() < b->sequence();
    });
    return out;
}

template <typename T>
T* componentOf(SceneObject& o) {
    for (const auto& c : o.components()) {
        // The cast can also cross to an interface such as PointerHandler, which a component has
        // beside its base class.
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

// Drags of this many canvas units turn a press into a scroll.
constexpr float kDragThreshold = 12.0f;

}  // namespace

Vec2 UiSystem::toCanvas(Vec2 screen) const {
    const Vec2 r = display_.screenToReference(screen);
    // Canvas positions count upwards from the bottom edge, screen ones downwards from the top:
    // reference y 0 becomes kReferenceHeight.
    return {r.x, Display::kReferenceHeight - r.y};
}

UiSystem::Hit UiSystem::hitTest(Engine& engine, Vec2 screen, bool wantsWheel) {
    auto canvases = canvasesOf(engine);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto nodes = UiLayout::layOut(**it, display_);
        for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
            // A node scrolled out of its view still has a screen rectangle; the clip test keeps
            // its hidden part from being hit.
            if (!n->screen.contains(screen) || !n->clip.contains(screen)) continue;
            auto* g = componentOf<Graphic>(*n->object);
            auto* h = componentOf<PointerHandler>(*n->object);
            if (!(g && g->raycastTarget()) && !h) continue;
            // The nearest control at or above the element takes the press.
            for (SceneObject* o = n->object; o; o = o->parent()) {
                for (const auto& c : o->components()) {
                    auto* ph = dynamic_cast<PointerHandler*>(c.get());
                    // A control that does not accept the pointer now is passed over, and the
                    // search goes on to its ancestors.
                    if (!ph || !c->isActiveAndEnabled() || !ph->acceptsPointer()) continue;
                    if (wantsWheel && !ph->takesDrags()) continue;
                    return {o, ph};
                }
            }
            // A press stops at the topmost catching element even when no control takes it. A wheel
            // turn goes on to the nodes beneath until it finds a handler that takes drags.
            if (!wantsWheel) return {n->object, nullptr};
        }
    }
    return {};
}

std::vector<Canvas*> UiSystem::canvases(Engine& engine) { return canvasesOf(engine); }

SceneObject* UiSystem::controlAt(Engine& engine, Vec2 screen) { return hitTest(engine, screen, false).object; }

PointerHandler* UiSystem::liveHandler() const {
    SceneObject* o = pressedObject_.get();
    if (!o || !pressed_) return nullptr;
    // The stored pointer is only compared, not followed, until a component of the living object
    // matches it; the component may have been removed while its object stayed.
    for (const auto& c : o->components()) {
        if (dynamic_cast<PointerHandler*>(c.get()) == pressed_) return pressed_;
    }
    return nullptr;
}

void UiSystem::afterEvents(Engine& engine) {
    Input& in = engine.input();
    // The back key first ends editing, as it first hides a phone's keyboard: the
    // scene does not also go back with a half-typed form.
    if (in.backDown()) {
        for (TextField* f : Registry<TextField>::all()) {
            if (&f->engine() == &engine && f->isFocused()) {
                f->endEditing();
                in.takeBack();
            }
        }
    }
    const Vec2 screen = in.pointerPosition();
    const Vec2 pos = toCanvas(screen);
    if (in.pointerDownRaw()) {
        Hit hit = hitTest(engine, screen, false);
        pressed_ = hit.handler;
        // The object is kept only together with a handler; a press on a plain panel leaves both
        // empty, so no drag or release follows.
        pressedObject_ = ObjectHandle(hit.handler ? hit.object : nullptr);
        dragging_ = false;
        pressPosition_ = lastPosition_ = pos;
        // Controls take the press, and so does any graphic that catches presses (a
        // panel over the board): nothing shown over the board lets a press through.
        if (hit.object) in.takePointer();
        if (pressed_) pressed_->pointerDown({pos, {0, 0}, pos});
    } else if (PointerHandler* h = liveHandler(); h && in.pointerHeld() && !(pos == lastPosition_)) {
        // The delta runs from the last position handled, while moved runs from the press, so slow
        // movement still adds up to the threshold.
        const Vec2 delta = pos - lastPosition_;
        const Vec2 moved = pos - pressPosition_;
        if (!dragging_ && !h->takesDrags() && std::hypot(moved.x, moved.y) > kDragThreshold) {
            // A drag that starts on a button inside a list scrolls the list.
            for (SceneObject* o = pressedObject_->parent(); o; o = o->parent()) {
                bool found = false;
                for (const auto& c : o->components()) {
                    auto* ph = dynamic_cast<PointerHandler*>(c.get());
                    if (ph && c->isActiveAndEnabled() && ph->takesDrags()) {
                        // The button is told to cancel before the list takes over, so it gets no
                        // pointerUp() from this press. The list gets no pointerDown(), only drags
                        // that carry the original press position.
                        h->pointerCancel();
                        pressed_ = h = ph;
                        pressedObject_ = ObjectHandle(o);
                        found = true;
                        break;
                    }
                }
                if (found) break;
            }
            // Set even when no ancestor takes drags, so the search runs once a press and the first
            // handler goes on getting the drags.
            dragging_ = true;
        }
        h->pointerDrag({pos, delta, pressPosition_});
        lastPosition_ = pos;
    }
    if (in.pointerUp()) {
        if (PointerHandler* h = liveHandler()) {
            auto* rt = pressedObject_->getComponent<RectTransform>();
            // Tested in window pixels, unlike the canvas positions passed on. An object without a
            // RectTransform counts as released inside.
            const bool inside = !rt || rt->screenRect().contains(screen);
            h->pointerUp({pos, pos - lastPosition_, pressPosition_}, inside);
        }
        // Cleared even when the handler is gone, so that nothing of this press reaches the next.
        pressed_ = nullptr;
        pressedObject_ = ObjectHandle();
    }
    if (in.wheel() != 0.0f) {
        Hit hit = hitTest(engine, screen, true);
        if (hit.handler) hit.handler->wheel(in.wheel());
    }
}

void UiSystem::render(Engine& engine) {
    SDL_Renderer* r = display_.renderer();
    UiDrawContext ctx;
    ctx.renderer = r;
    ctx.display = &display_;
    // No drawn node can equal this clip, as empty clips are skipped, so the first one sets its
    // own.
    RectF currentClip{-1, -1, -1, -1};
    for (Canvas* canvas : canvasesOf(engine)) {
        for (const UiNode& n : UiLayout::layOut(*canvas, display_)) {
            auto* g = componentOf<Graphic>(*n.object);
            if (!g) continue;
            if (n.clip.w <= 0 || n.clip.h <= 0) continue;
            if (!(n.clip == currentClip)) {
                currentClip = n.clip;
                SDL_Rect c{static_cast<int>(std::floor(n.clip.x)), static_cast<int>(std::floor(n.clip.y)),
                           static_cast<int>(std::ceil(n.clip.w)), static_cast<int>(std::ceil(n.clip.h))};
                Draw::setClip(r, &c);
            }
            ctx.pixelScale = n.pixelScale;
            g->draw(ctx, n.screen);
        }
    }
    // The clip is renderer state and would otherwise cut off whatever is drawn next.
    Draw::setClip(r, nullptr);
}

}  // namespace engine
