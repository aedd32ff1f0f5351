// Pointer, back-key, key and text input of one frame. The platform host (or a test)
// queues events; the engine applies them at the start of the next frame. A focused
// text field asks here for text input (the on-screen keyboard, the IME), and the
// host carries that request to the platform.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

// The editing keys a text field reads, and the keys that move the keyboard focus
// (Up, Down and Space besides Left, Right, Tab and Enter); other keys are not
// queued. Escape is the back key (queueBack), not a key here.
enum class Key { kBackspace, kDelete, kLeft, kRight, kHome, kEnd, kTab, kEnter, kA, kC, kV, kX, kUp, kDown, kSpace };
enum KeyModifier : unsigned { kModNone = 0, kModShift = 1, kModCtrl = 2 };
// What a field takes, so the platform can offer the fitting on-screen keyboard.
enum class TextContent { kPlain, kEmail, kDecimal };

struct TextEvent {
    enum class Kind { kKey, kText, kComposition };
    Kind kind = Kind::kText;
    Key key = Key::kEnter;
    unsigned modifiers = kModNone;
    // kText: committed UTF-8 text. kComposition: the IME string still being typed
    // (empty: the composition ended).
    std::string text;
    // kComposition: the IME's caret inside the string in code points (-1: at its end),
    // and how many code points after it the IME has selected.
    int cursor = -1;
    int length = 0;
};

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

    void queueKey(Key key, unsigned modifiers = kModNone);
    void queueText(std::string utf8);
    void queueComposition(std::string utf8, int cursor = -1, int length = 0);
    // This frame's keys, text and compositions, in the order they came.
    const std::vector<TextEvent>& textEvents() const { return textEvents_; }
    // Hands this frame's text events over; later readers in the frame see none.
    std::vector<TextEvent> takeTextEvents();
    // Takes one of this frame's events (the keyboard focus takes the keys it uses).
    void eraseTextEvent(std::size_t index);

    // Text input wanted by a focused field, with the field's place in window pixels
    // (upper-left corner and size) so the IME's window can sit beside it.
    void startTextInput(TextContent content, Vec2 screenPosition, Vec2 screenSize);
    void stopTextInput() { textInputActive_ = false; }
    bool textInputActive() const { return textInputActive_; }
    TextContent textInputContent() const { return textInputContent_; }
    Vec2 textInputPosition() const { return textInputPosition_; }
    Vec2 textInputSize() const { return textInputSize_; }

    // Whether anything is queued for the next frame.
    bool hasQueued() const { return !queue_.empty() || !textQueue_.empty(); }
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
    std::vector<TextEvent> textQueue_;
    std::vector<TextEvent> textEvents_;
    bool textInputActive_ = false;
    TextContent textInputContent_ = TextContent::kPlain;
    Vec2 textInputPosition_{};
    Vec2 textInputSize_{};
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
