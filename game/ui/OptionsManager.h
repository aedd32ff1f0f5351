// The options screen: one button per network the backend offers (the chosen one
// red, the others blue), the chosen network's name and the player's balance in it,
// the difficulty buttons kept in step with the stored difficulty, and the time
// switch. Every choice goes to the preference store at once; the screen keeps none.
#pragma once

#include <string>
#include <vector>

#include "game/records/ChainAvalaible.h"
#include "game/state/SceneIds.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Toggle;
}

class OptionsManager : public engine::Component {
  public:
    // Tag of every difficulty button; each is named as its difficulty value.
    static constexpr const char* kDifficultyTag = "DifficultyLevels";
    // Where a network button keeps the record it stands for.
    struct ChainButton : engine::Component {
        ChainAvalaible chain;
    };

    engine::Toggle* toggleOption = nullptr;
    // The network button's template under its resource path: a button with an image and
    // a child image, found by its name in each copy.
    static constexpr const char* kChainItemTemplate = "Prefabs/ChainItem";
    static constexpr const char* kChainItemIcon = "Icon";
    std::string prefabListItem;
    engine::ObjectHandle containerListItems;
    bool avalaibleChainsSet = false;

    void start() override;
    void update() override;

    // Bound to the difficulty buttons and the time switch.
    void setDifficulty(const std::string& dificulty);
    void onChangeTimeSetter(bool value);

    void refreshButtons();
    void createListChainsAvalaible();
    void resetListChains();
    void updateSelectedNewChain(const ChainAvalaible& newSymbol);
    void selectNewChain(const ChainAvalaible& newSymbol);
    static engine::SceneObject* findButtonReferenced(const std::string& nameButton,
                                                     const std::vector<engine::SceneObject*>& allbutons);
    void reiniciarLosDemasBotones(const std::vector<engine::SceneObject*>& arrayBotones);

    // The scene to go back to (the crypto panel, which opened this screen).
    int backScene = SceneIds::kCrypto.index;
    void goBack();

  private:
    void showOn(engine::SceneObject& button, const char* textureResource);
};
