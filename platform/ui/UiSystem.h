// The UI of an engine on a display: lays out and draws every canvas after the
// world, and gives the pointer to the UI first. A press that lands on a control
// (button, toggle, scroll bar, scroll view, or a graphic inside one) or on any
// graphic that catches presses (Graphic::raycastTarget, on by default for images,
// off for texts) is taken with Input::takePointer(), so Input::pointerDown() stays
// false for the board. Decorative full-screen images over a board must switch
// raycastTarget off. While a text field is focused, the back key ends its editing
// and is taken, so the scene does not see it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Display.h"
#include "platform/ui/PointerHandler.h"

namespace engine {

class Canvas;

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(Display& display) : display_(display) {}
    void afterEvents(Engine& engine) override;
    void render(Engine& engine) override;

    // The control under a window pixel, as a press there would find it (nullptr: none).
    SceneObject* controlAt(Engine& engine, Vec2 screen);
    // The engine's active canvases in drawing order.
    static std::vector<Canvas*> canvases(Engine& engine);

  private:
    struct Hit {
        SceneObject* object = nullptr;
        PointerHandler* handler = nullptr;
    };
    Hit hitTest(Engine& engine, Vec2 screen, bool wantsWheel);
    Vec2 toCanvas(Vec2 screen) const;
    PointerHandler* liveHandler() const;

    Display& display_;
    ObjectHandle pressedObject_;
    PointerHandler* pressed_ = nullptr;
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
    bool dragging_ = false;
};

}  // namespace engine
