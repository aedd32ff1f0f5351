// What the end-of-level panel's share button calls: composes the message, then at
// the end of the frame writes the screen to "shared img.png" in the temporary cache
// folder and hands file, subject and message to the share sheet.
#pragma once

#include <optional>
#include <string>

#include "game/records/ChainAvalaible.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class ShareButton : public engine::Component {
  public:
    static constexpr const char* kFileName = "shared img.png";

    std::string shareMessage;

    // lastChain is the network that was paid out (none after a loss); a won level
    // without one throws engine::Error, as its message needs the coin's unit name.
    void ClickShareButton(bool hasWon, const std::optional<ChainAvalaible>& lastChain, float earnedMoney);
    engine::Routine TakeScreenshotAndShare();

    // The parts of the message, for the panel and the tests.
    static std::string composeMessage(bool hasWon, const std::optional<ChainAvalaible>& lastChain, float earnedMoney);
    // The store's app page: store base + "/store/apps/details?id=" + package identifier.
    static std::string storeLink();
    // The share file's path in the temporary cache folder.
    static std::string sharePath();
};
