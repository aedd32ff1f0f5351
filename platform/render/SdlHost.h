// The desktop event source: SDL2 events in, the finished frame out.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Display.h"

namespace engine {

class SdlHost : public FrameHost {
  public:
    explicit SdlHost(Display& display) : display_(display) {}

    // Pointer positions are queued in window pixels; Escape and the phone's back
    // key become the back key; focus and background changes become focus changes.
    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;

    Display& display() const { return display_; }

  private:
    Display& display_;
};

}  // namespace engine
