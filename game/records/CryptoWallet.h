// The balance display: the selected network's logo and its balance with the symbol,
// refreshed every frame. Changes nothing while the network has no record.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class CryptoWallet : public engine::Component {
  public:
    // The display's two parts, children of its own object.
    static constexpr const char* kIcon = "Icon_Amount";
    static constexpr const char* kValue = "Text_Value_Amount";

    void update() override;
    // Bound to a control in the scene.
    void loadLevel(int number);

    // What the display shows now ("" until the first successful step).
    const std::string& shownText() const { return shownText_; }
    const std::string& shownSprite() const { return shownSprite_; }

  private:
    engine::ObjectHandle icon_;
    engine::ObjectHandle value_;
    std::string shownText_;
    std::string shownSprite_;
};
