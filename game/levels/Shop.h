// The pre-level shop's Play button: a moment for the click to be heard, then the
// board loads behind the grey cover.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Button;
}

class Shop : public engine::Component {
  public:
    Shop() { disableUpdate(); }

    static constexpr float kPlayDelay = 1.4f;

    engine::Button* playButton = nullptr;
    engine::ObjectHandle panelGray;

    void start() override;
    void Play();
    engine::Routine play();
};
