// The pause overlay: full while paused; resume, restart the level, sound on or off,
// or leave for the level map.
#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace engine {
class Image;
class Button;
class Sprite;
}  // namespace engine

class Pause : public engine::Component {
  public:
    engine::Image* image = nullptr;
    engine::Button* resume = nullptr;
    engine::Button* menu = nullptr;
    engine::Button* restart = nullptr;
    engine::Button* sound = nullptr;
    // The sound button's icon shows whether sound is on; the scene sets both faces.
    engine::Image* soundIcon = nullptr;
    std::shared_ptr<engine::Sprite> soundOn, soundOff;

    void awake() override;
    void update() override;
    void Resume();
    void Menu();
    // The same level from its start, as the end panel's replay does.
    void Restart();
    void Sound();

  private:
    void showSoundFace();
};
