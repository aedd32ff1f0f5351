// The balance display: the selected network's logo and its balance with the symbol,
// refreshed every frame. Changes nothing while the network has no record.
#pragma once

#include <string>

#include "platform/core/Component.h"

class CryptoWallet : public engine::Component {
  public:
    void update() override;
    // Bound to a control in the scene.
    void loadLevel(int number);

    // What the display shows now ("" until the first successful step).
    const std::string& shownText() const { return shownText_; }
    const std::string& shownSprite() const { return shownSprite_; }

  private:
    std::string shownText_;
    std::string shownSprite_;
};
