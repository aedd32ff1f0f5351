// The gold display: its caption, and the gold count once the network list is there.
#pragma once

#include <string>

#include "platform/core/Component.h"

class CoinsWallet : public engine::Component {
  public:
    void update() override;

    const std::string& shownCaption() const { return shownCaption_; }
    // "" until the network list has arrived.
    const std::string& shownGold() const { return shownGold_; }

  private:
    std::string shownCaption_;
    std::string shownGold_;
};
