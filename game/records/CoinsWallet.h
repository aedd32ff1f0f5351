// The gold display: its caption, and the gold count once the network list is there.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class CoinsWallet : public engine::Component {
  public:
    // The display's two texts, children of its own object.
    static constexpr const char* kCaption = "Text_Stat_Amount_Gold";
    static constexpr const char* kValue = "Text_Value_Amount_Gold";

    void update() override;

    const std::string& shownCaption() const { return shownCaption_; }
    // "" until the network list has arrived.
    const std::string& shownGold() const { return shownGold_; }

  private:
    engine::ObjectHandle caption_;
    engine::ObjectHandle value_;
    std::string shownCaption_;
    std::string shownGold_;
};
