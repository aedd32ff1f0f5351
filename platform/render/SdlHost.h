// The desktop event source: SDL2 events in, the finished frame out.
#pragma once

#include "platform/core/Engine.h"
#include "platform/render/Display.h"

namespace engine {

class SdlHost : public FrameHost {
  public:
    // While it lives, Changes::wakeFromAnyThread breaks its wait with an event.
    explicit SdlHost(Display& display);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Pointer positions are queued in window pixels; Escape and the phone's back
    // key become the back key; focus and background changes become focus changes.
    // The editing keys, typed text and the IME's composition go to the text events.
    // Before reading events it carries the input's text-input request to SDL: start
    // or stop text input (the on-screen keyboard, the IME) and place the IME's
    // window by the field.
    void pollEvents(Engine& engine) override;
    void present(Engine& engine) override;
    void waitEvents(Engine& engine, double seconds) override;
    bool eventsWaiting(Engine& engine) override;

    Display& display() const { return display_; }
    // The keyboard kind last asked for. SDL 2 has no way to pass it to the
    // on-screen keyboard, so on this host it only reaches the log.
    TextContent keyboardContent() const { return keyboardContent_; }

  private:
    void syncTextInput(const Input& in, float sx, float sy);
    Display& display_;
    bool textInputOn_ = false;
    TextContent keyboardContent_ = TextContent::kPlain;
    int rect_[4] = {0, 0, 0, 0};
};

}  // namespace engine
