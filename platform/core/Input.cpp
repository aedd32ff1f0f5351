/*
 * Turns events queued between frames into the state that one frame reads. Keys, text and
 * compositions share one queue, which keeps their order; beginFrame makes it the current list, and
 * what a reader takes or erases from that list is gone for the rest of the frame. The request for
 * text input is separate: beginFrame leaves it alone, so it stands until stopTextInput.
 */
#include "platform/core/Input.h"

namespace engine {

void Input::queueKey(Key key, unsigned modifiers) {
    TextEvent e;
    e.kind = TextEvent::Kind::kKey;
    e.key = key;
    e.modifiers = modifiers;
    textQueue_.push_back(std::move(e));
}

void Input::queueText(std::string utf8) {
    TextEvent e;
    e.kind = TextEvent::Kind::kText;
    e.text = std::move(utf8);
    textQueue_.push_back(std::move(e));
}

void Input::queueComposition(std::string utf8, int cursor, int length) {
    TextEvent e;
    e.kind = TextEvent::Kind::kComposition;
    e.text = std::move(utf8);
    e.cursor = cursor;
    e.length = length;
    textQueue_.push_back(std::move(e));
}

std::vector<TextEvent> Input::takeTextEvents() {
    std::vector<TextEvent> out;
    out.swap(textEvents_);
    return out;
}

void Input::eraseTextEvent(std::size_t index) {
    // Later events move down one place, so a loop that erases must look at the same index again.
    if (index < textEvents_.size()) textEvents_.erase(textEvents_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Input::startTextInput(TextContent content, Vec2 screenPosition, Vec2 screenSize) {
    textInputActive_ = true;
    textInputContent_ = content;
    textInputPosition_ = screenPosition;
    textInputSize_ = screenSize;
}

void Input::beginFrame() {
    // pointerHeld_ and pointerPosition_ are not reset, as they last until an event changes them.
    pointerDown_ = false;
    pointerTaken_ = false;
    pointerUp_ = false;
    backDown_ = false;
    backTaken_ = false;
    wheel_ = 0.0f;
    for (const Event& e : queue_) {
        switch (e.kind) {
            case EventKind::Down:
                pointerDown_ = true;
                pointerHeld_ = true;
                pointerPosition_ = e.position;
                break;
            case EventKind::Up:
                pointerUp_ = true;
                pointerHeld_ = false;
                pointerPosition_ = e.position;
                break;
            case EventKind::Move:
                pointerPosition_ = e.position;
                break;
            case EventKind::Wheel:
                wheel_ += e.amount;
                break;
            case EventKind::Back:
                backDown_ = true;
                break;
        }
    }
    queue_.clear();
    // Clearing first matters: the swap would otherwise put the old events back in the queue for
    // the next frame.
    textEvents_.clear();
    textEvents_.swap(textQueue_);
}

}  // namespace engine
