/*
 * Maps between window pixels and world units for an orthographic view, and finds the camera to
 * draw with. Both conversions share one scale, pixelsPerUnit, and measure from the middle of the
 * viewport, which shows the camera's position. Window y grows downward and world y upward, hence
 * the opposite signs on the y terms.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Registry.h"

namespace engine {

Camera::Camera() {
    // The registry holds a raw pointer, so the destructor must take it out again.
    Registry<Camera>::add(this);
    disableUpdate();
}

Camera::~Camera() { Registry<Camera>::remove(this); }

Camera* Camera::main() {
    Camera* first = nullptr;
    Engine* e = Engine::currentOrNull();
    for (Camera* c : Registry<Camera>::all()) {
        // Cameras of another engine are passed over when there is a current one.
        if (!c->isActiveAndEnabled() || (e && &c->engine() != e)) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

// With a viewport 1280 high and size 3.2 this is 1280 / 6.4 = 200 pixels per unit.
float Camera::pixelsPerUnit(const Display& display) const { return display.viewport().h / (2.0f * orthographicSize_); }

Vec3 Camera::screenToWorldPoint(const Display& display, Vec2 screen) const {
    const RectF v = display.viewport();
    const float ppu = pixelsPerUnit(display);
    const Vec3 c = const_cast<Camera*>(this)->transform().position();
    return {c.x + (screen.x - (v.x + v.w * 0.5f)) / ppu, c.y - (screen.y - (v.y + v.h * 0.5f)) / ppu, 0.0f};
}

Vec2 Camera::worldToScreenPoint(const Display& display, Vec3 world) const {
    const RectF v = display.viewport();
    const float ppu = pixelsPerUnit(display);
    const Vec3 c = const_cast<Camera*>(this)->transform().position();
    return {v.x + v.w * 0.5f + (world.x - c.x) * ppu, v.y + v.h * 0.5f - (world.y - c.y) * ppu};
}

Vec3 Camera::screenToWorldPoint(Vec2 screen) const {
    Display* d = Display::current();
    if (!d) throw Error("no display for the camera");
    return screenToWorldPoint(*d, screen);
}

void Camera::frame(const RectF& world, const RectF& screen) {
    // Zero sizes would lead to divisions by zero below.
    if (world.w <= 0 || world.h <= 0 || screen.w <= 0 || screen.h <= 0) throw Error("an empty rectangle to frame");
    // Reference pixels per world unit.
    const float ppu = std::min(screen.w / world.w, screen.h / world.h);
    // The smaller ratio makes both sides fit. A 6 x 6 world on 720 x 1280 gives min(120, 213.3) =
    // 120, so the size is 1280 / 240 = 5.33.
    setOrthographicSize(Display::kReferenceHeight / (2.0f * ppu));
    // The camera sits on the reference screen's middle; the rectangle's centre goes to
    // the screen rectangle's centre.
    const float x = world.x + world.w / 2 - (screen.x + screen.w / 2 - Display::kReferenceWidth / 2) / ppu;
    // To show the rectangle lower on the screen the camera moves up: a centre 120 pixels below the
    // middle, at 120 pixels per unit, raises it by 1.
    const float y = world.y + world.h / 2 + (screen.y + screen.h / 2 - Display::kReferenceHeight / 2) / ppu;
    transform().setLocalPosition({x, y, -10.0f});
}

}  // namespace engine
