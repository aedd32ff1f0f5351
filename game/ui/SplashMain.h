// The splash: the logo fades in, stays, fades out, and the main menu opens.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class Image;
}

class SplashMain : public engine::Component {
  public:
    engine::Image* splashTexture = nullptr;
    float animationTime = 1.0f;
    float stayTime = 2.0f;
    float stateTime = 0.0f;
    int state = 0;
    engine::Color color{1, 1, 1, 0};

    void start() override;
    void update() override;

  private:
    bool skipped_ = false;
};
