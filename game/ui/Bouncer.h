// A gently pulsing UI element (the Play button): it shrinks by a unit every second
// frame to three quarters of its size and grows back. Making one also fixes the
// frame rate at 60 without vertical sync, for the whole application, and lets its
// scene's frames without input step at 30 fps: the pulse is counted in sixtieths of
// a second, so it keeps its pace.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class RectTransform;
}

class Bouncer : public engine::Component {
  public:
    engine::RectTransform* objectToBounce = nullptr;
    float width = 0, height = 0;
    float mininumWidth = 0, mininumHeight = 0;
    float maxinumWidth = 0, maxinumHeight = 0;
    int framesCounter = 0;
    bool reduciendo = false;
    static constexpr int kAmbientFrameRate = 30;

    void awake() override;
    void update() override;

  private:
    void tick();
    float ticks_ = 0.0f;
};
