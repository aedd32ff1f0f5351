// The pre-level shop's heading: the level just chosen and its mission, written each
// time the shop opens, since one shop serves every level card of the map.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class Text;
}

class ShopHeading : public engine::Component {
  public:
    engine::Text* title = nullptr;
    engine::Text* mission = nullptr;
    void onEnable() override;
};
