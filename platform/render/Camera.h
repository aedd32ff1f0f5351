// The orthographic world camera. The reference screen (720 x 1280) shows
// 2 x orthographicSize world units from top to bottom around the camera's
// position; the letterbox keeps that on every window.
#pragma once

#include "platform/core/Changes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Display.h"

namespace engine {

class Camera : public Component {
  public:
    Camera();
    ~Camera() override;

    // The first active camera tagged "MainCamera", else the first active camera.
    static Camera* main();

    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float s) { Changes::set(orthographicSize_, s > 0 ? s : 1.0f); }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color c) { Changes::set(background_, c); }

    // Pixels of the display per world unit.
    float pixelsPerUnit(const Display& display) const;
    // Window pixels to the world (z = 0) and back.
    Vec3 screenToWorldPoint(const Display& display, Vec2 screen) const;
    Vec2 worldToScreenPoint(const Display& display, Vec3 world) const;
    // On the current display.
    Vec3 screenToWorldPoint(Vec2 screen) const;

    // Points the camera so the world rectangle `world` (lower-left corner, y up)
    // shows inside `screen`, a rectangle of the reference screen (pixels, y down):
    // as large as fits and centred in it.
    void frame(const RectF& world, const RectF& screen);

  private:
    float orthographicSize_ = 3.2f;
    Color background_ = Color::hex(0x2b1740);
};

}  // namespace engine
