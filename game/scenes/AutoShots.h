// Screenshots of an autoplayed level at the moments worth looking at: the countdown,
// the first burst, the refill after it, the ad after the level (closed as soon as it
// lets itself be closed) and the end panel; then the run ends.
#pragma once

#include <string>

#include "platform/core/Component.h"

class AutoShots : public engine::Component {
  public:
    std::string folder;        // where the PNG files go; empty takes none
    bool quitAfterEnd = true;  // end the run a moment after the end panel is up

    void start() override;

  private:
    engine::Routine watch();
    engine::Routine shot(std::string name);
};
