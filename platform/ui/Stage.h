// The engine layer's per-frame systems on one display, added in the order the
// frame needs them: the UI takes presses after the events; tweens move after the
// per-frame steps; the world is drawn, then the UI. Make one after the engine and
// the display, and let it go before them.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Tween.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/UiSystem.h"

namespace engine {

class Stage {
  public:
    Stage(Engine& engine, Display& display);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Display& display() const { return display_; }
    UiSystem& ui() { return ui_; }
    KeyboardFocus& keyboard() { return keyboard_; }
    TweenSystem& tweens() { return tweens_; }

  private:
    Engine& engine_;
    Display& display_;
    UiSystem ui_;
    KeyboardFocus keyboard_;
    TweenSystem tweens_;
    RenderSystem world_;
};

}  // namespace engine
