// A part of the world that the keyboard plays (the board): while the pointer could
// reach it (no panel over it), it is a stop of the keyboard focus, and while the
// focus rests on it the arrow keys, Space and Enter are left in the frame's events
// for it to read. Made by deriving from it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class KeyboardWorld : public Component {
  public:
    KeyboardWorld();
    ~KeyboardWorld() override;
    // A window pixel inside the world's area on the screen.
    virtual Vec2 keyboardPoint() const = 0;
};

}  // namespace engine
