// A small counter display.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class Text;
}

class ItemManager : public engine::Component {
  public:
    int units = 1;
    // May stay null: nothing is shown then, but consume still counts down.
    engine::Text* unitsItem = nullptr;

    void update() override;
    void consume();
};
