#include "platform/core/Input.h"

namespace engine {

void Input::beginFrame() {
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
}

}  // namespace engine
