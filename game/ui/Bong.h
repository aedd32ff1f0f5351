// One fading image of the loading spinner's trail; it is gone after a second.
#pragma once

#include "platform/core/Component.h"

class Bong : public engine::Component {
  public:
    static constexpr float kLife = 1.0f;
    void awake() override;
    void update() override;
};
