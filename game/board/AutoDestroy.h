// Removes an explosion effect a moment after it appears.
#pragma once

#include "platform/core/Component.h"

class AutoDestroy : public engine::Component {
  public:
    // Seconds before the effect goes; 0 means the default of 0.3 s.
    float timeDes = 0.0f;

    void awake() override;
};
