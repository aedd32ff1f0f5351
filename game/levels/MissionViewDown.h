// The down arrow beside the map's scroll bar: bright while there is more map below,
// greyed out once the bar stands at the bottom.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class Image;
class ScrollBar;
}  // namespace engine

class MissionViewDown : public engine::Component {
  public:
    engine::ScrollBar* scrollbar = nullptr;
    engine::Image* down = nullptr;

    void update() override;
};
