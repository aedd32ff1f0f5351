// One queued pop-up message and the look to show it with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/ui/PopUpType.h"

struct SliderData {
    std::string Message;
    std::shared_ptr<PopUpType> PopUpSetting;
    // The panel the message was handed to (its InfoHandler::serial()); 0 when no
    // panel was there, so the next panel to start shows it instead of dropping it.
    std::uint64_t QueuedFor = 0;
};
