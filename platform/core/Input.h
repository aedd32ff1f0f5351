// Pointer and back-key input of one frame. The platform host (or a test) queues
// events; the engine applies them at the start of the next frame.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Input {
public:
    // The primary pointer (mouse button or first touch) went down this frame and no
    // UI control took the press.
    bool pointerDown() const { return pointerDown_ && !pointerTaken_; }
    // Went down this frame, whether or not the UI took it.
    bool pointerDownRaw() const { return pointerDown_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerUp() const { return pointerUp_; }
    // Screen pixels, origin at the top left of the window.
    Vec2 pointerPosition() const { return pointerPosition_; }
    float wheel() const { return wheel_; }
    // Escape on the desktop, the back key on a phone.
    bool backDown() const { return backDown_ && !backTaken_; }

    // The UI took this frame's press, so the world does not see it.
    void takePointer() { pointerTaken_ = true; }
    // This frame's back press has been handled; later readers do not see it again
    // (the pause overlay resumes, so the board must not pause once more).
    void takeBack() { backTaken_ = true; }

    // Queued for the next frame.
    void queuePointerDown(Vec2 screen) { queue_.push_back({EventKind::Down, screen, 0}); }
    void queuePointerUp(Vec2 screen) { queue_.push_back({EventKind::Up, screen, 0}); }
    void queuePointerMove(Vec2 screen) { queue_.push_back({EventKind::Move, screen, 0}); }
    void queueWheel(float amount) { queue_.push_back({EventKind::Wheel, {}, amount}); }
    void queueBack() { queue_.push_back({EventKind::Back, {}, 0}); }
    // A down and an up at one place, both in the next frame.
    void queueTap(Vec2 screen) {
        queuePointerDown(screen);
        queuePointerUp(screen);
    }

    // Applies the queued events as this frame's input.
    void beginFrame();

private:
    enum class EventKind { Down, Up, Move, Wheel, Back };
    struct Event {
        EventKind kind;
        Vec2 position;
        float amount;
    };
    std::vector<Event> queue_;
    bool pointerDown_ = false;
    bool pointerTaken_ = false;
    bool pointerHeld_ = false;
    bool pointerUp_ = false;
    bool backDown_ = false;
    bool backTaken_ = false;
    float wheel_ = 0.0f;
    Vec2 pointerPosition_{};
};

}  // namespace engine
