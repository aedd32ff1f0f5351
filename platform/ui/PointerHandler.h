// A control that takes presses: button, toggle, scroll bar, scroll view. When a
// press lands on a control (or on a graphic inside it), the UI takes the pointer
// for that frame, so the board does not also see the tap.
#pragma once

#include "platform/core/Math.h"

namespace engine {

struct UiPointer {
    Vec2 position;  // canvas units, y up
    Vec2 delta;     // since the last event
    Vec2 pressPosition;
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual bool acceptsPointer() const { return true; }
    virtual void pointerDown(const UiPointer&) {}
    virtual void pointerDrag(const UiPointer&) {}
    // inside: released over the control that took the press.
    virtual void pointerUp(const UiPointer&, bool /*inside*/) {}
    // The press turned into a drag that a scroll view took over.
    virtual void pointerCancel() {}
    // Scroll views take drags away from the controls inside them.
    virtual bool takesDrags() const { return false; }
    // Mouse wheel notches over the control; true when used.
    virtual bool wheel(float /*notches*/) { return false; }
};

}  // namespace engine
