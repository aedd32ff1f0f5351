// Anything drawn with a colour (a sprite renderer, a UI image or text), so the
// animator can change colour and alpha without knowing which it is.
#pragma once

#include "platform/core/Math.h"

namespace engine {

class Tintable {
  public:
    virtual ~Tintable() = default;
    virtual Color tint() const = 0;
    virtual void setTint(Color c) = 0;
};

}  // namespace engine
