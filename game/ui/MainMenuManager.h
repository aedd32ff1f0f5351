// Small services of the menu scene's buttons: the developer's store page and
// opening a scene by index. Being made asks the rate prompt whether to show.
#pragma once

#include "platform/core/Component.h"

class MainMenuManager : public engine::Component {
  public:
    MainMenuManager() { disableUpdate(); }
    void awake() override;
    void openShop();
    void loadLevel(int levelId);
};
