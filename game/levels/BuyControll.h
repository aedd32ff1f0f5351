// One booster button of the pre-level shop: double points or extra seconds, paid
// in gold. A booster bought and not yet used cannot be bought again. The line under
// it says what the booster does, and for a moment what stands in the way of a buy.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

class BuyControll : public engine::Component {
  public:
    bool isX2 = false;
    int time = 0;
    engine::Image* buy = nullptr;
    std::shared_ptr<engine::Sprite> buyOn, buyOff;
    int price = 0;
    engine::Text* txtPrice = nullptr;
    engine::Text* info = nullptr;
    // What the booster does, in info between messages, and the colours of the two.
    std::string description;
    engine::Color descriptionColour = engine::Color::white();
    engine::Color messageColour = engine::Color::white();
    engine::Button* myBut = nullptr;

    void awake() override;
    void update() override;
    void OnClick();
    engine::Routine clearInfo();

  private:
    void turnOff();
    void describe();
};
