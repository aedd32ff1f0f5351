// Clips the drawing (and the presses) of an element's descendants to its
// rectangle: the viewport of a scroll view.
#pragma once

#include "platform/core/Component.h"

namespace engine {

class RectMask2D : public Component {
  public:
    RectMask2D() { disableUpdate(); }
};

}  // namespace engine
