#include "platform/render/Camera.h"

#include "platform/base/Error.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Registry.h"

namespace engine {

Camera::Camera() {
    Registry<Camera>::add(this);
    disableUpdate();
}

Camera::~Camera() { Registry<Camera>::remove(this); }

Camera* Camera::main() {
    Camera* first = nullptr;
    Engine* e = Engine::currentOrNull();
    for (Camera* c : Registry<Camera>::all()) {
        if (!c->isActiveAndEnabled() || (e && &c->engine() != e)) continue;
        if (c->gameObject().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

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

void Camera::frameBoard(Camera& camera) {
    // Pieces are 1 world unit wide at scale 1, so a cell is 0.38 + 0.085 across.
    constexpr float kCell = 0.38f, kPitch = kCell + 0.085f;
    constexpr float kLeft = -1.073f - kCell / 2, kRight = -1.073f + 6 * kPitch + kCell / 2;
    constexpr float kBottom = -1.376f - kCell / 2, kTop = -1.376f + 8 * kPitch + kCell / 2;
    // 720 reference pixels hold the board's width with a margin of about 10% a side.
    constexpr float kWorldWidth = (kRight - kLeft) * 1.2f;
    const float ortho = kWorldWidth * (Display::kReferenceHeight / Display::kReferenceWidth) / 2.0f;
    camera.setOrthographicSize(ortho);
    // The board's centre sits 4% of the screen height below the middle.
    const float centreY = (kBottom + kTop) / 2.0f + ortho * 2.0f * 0.04f;
    camera.transform().setLocalPosition({(kLeft + kRight) / 2.0f, centreY, -10.0f});
}

}  // namespace engine
