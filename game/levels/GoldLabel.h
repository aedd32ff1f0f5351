// The gold the player holds, shown in the pre-level shop and kept in step every
// frame, so a booster bought there shows its price taken at once.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class Text;
}

class GoldLabel : public engine::Component {
  public:
    engine::Text* text = nullptr;
    void update() override;
};
