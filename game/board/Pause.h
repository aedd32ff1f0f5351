// The pause overlay: full while paused; resume, or leave for the level map.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class Image;
class Button;
}  // namespace engine

class Pause : public engine::Component {
  public:
    engine::Image* image = nullptr;
    engine::Button* resume = nullptr;
    engine::Button* menu = nullptr;

    void awake() override;
    void update() override;
    void Resume();
    void Menu();
};
