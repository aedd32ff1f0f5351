// A drawn UI element (image, text). Its colour is the game's to set; controls
// multiply a state tint of their own on top (pressed, disabled), so they never
// overwrite the colour the scene gave.
#pragma once

#include <cstdint>

#include "platform/core/Changes.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Display.h"
#include "platform/render/Tintable.h"

struct SDL_Renderer;

namespace engine {

class RectTransform;

// What a graphic needs to draw itself.
struct UiDrawContext {
    SDL_Renderer* renderer = nullptr;
    Display* display = nullptr;
    // Window pixels per canvas unit for this element, its scale included.
    float pixelScale = 1.0f;
    // The alpha of enclosing groups.
    float alpha = 1.0f;
};

class Graphic : public Component, public Tintable {
  public:
    Graphic() { disableUpdate(); }

    Color color() const { return color_; }
    void setColor(Color c) { Changes::set(color_, c); }
    Color tint() const override { return color_; }
    void setTint(Color c) override { Changes::set(color_, c); }
    // Multiplied onto the colour when drawn; set by the control that owns the graphic.
    Color stateTint() const { return stateTint_; }
    void setStateTint(Color c) { Changes::set(stateTint_, c); }
    Color drawnColor() const {
        return {color_.r * stateTint_.r, color_.g * stateTint_.g, color_.b * stateTint_.b, color_.a * stateTint_.a};
    }

    // Whether a press over this graphic is looked at by the UI (it still reaches the
    // board unless a control takes it).
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // rect is in window pixels, x, y the upper-left corner.
    virtual void draw(const UiDrawContext& context, RectF rect) = 0;

  protected:
    Color color_ = Color::white();
    Color stateTint_ = Color::white();
    bool raycastTarget_ = true;
};

}  // namespace engine
