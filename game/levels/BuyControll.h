// One booster button of the pre-level shop: double points or extra seconds, paid
// in gold. A booster bought and not yet used cannot be bought again.
#pragma once

#include <memory>

#include "platform/core/Component.h"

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
    engine::Button* myBut = nullptr;

    void awake() override;
    void update() override;
    void OnClick();
    engine::Routine clearInfo();

  private:
    void turnOff();
};
