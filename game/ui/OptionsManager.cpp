/*
 * Keeps the options screen in step with the preference store: a choice is written first, and the
 * buttons and labels are then redrawn from what is stored. The difficulty buttons and the time
 * switch are set in start, but the network list has to wait until ChainDirectory has data, so
 * update polls for it and builds the list once. A click on a network button comes back through
 * selectNewChain, which stores the symbol, empties the container and builds the buttons again.
 */
#include "game/ui/OptionsManager.h"

#include "game/records/ChainDirectory.h"
#include "game/records/ChainLogo.h"
#include "game/records/Coordinator.h"
#include "game/records/DifficultyManager.h"
#include "game/records/PrefKeys.h"
#include "platform/base/Ascii.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

using engine::Prefs;

namespace {

constexpr const char* kPanelNormal = "panel_normal";
constexpr const char* kPanelSelected = "panelnormalselected";
constexpr const char* kChainNormal = "Btn_OtherButton_Hexagon01_Blue";
constexpr const char* kChainSelected = "Btn_OtherButton_Hexagon01_Red";

// The whole texture, pivot at the centre; none when the resource is missing.
std::shared_ptr<engine::Sprite> spriteOf(engine::Engine& e, const char* textureResource) {
    auto texture = e.resources().get<engine::Texture>(textureResource);
    if (!texture) return nullptr;
    return std::make_shared<engine::Sprite>(textureResource, texture);
}

void setLabel(engine::Engine& e, const char* name, const std::string& text) {
    engine::SceneObject* o = e.find(name);
    if (o == nullptr) return;
    if (auto* t = o->getComponent<engine::Text>()) t->setText(text);
}

}  // namespace

void OptionsManager::start() {
    refreshButtons();
    // A player who never touched the switch has no key, which counts as off; just a stored 1 turns
    // it on.
    const bool on = Prefs::hasKey(PrefKeys::kTimeDisabled) && Prefs::getInt(PrefKeys::kTimeDisabled) == 1;
    if (toggleOption) toggleOption->setIsOn(on, false);
}

void OptionsManager::update() {
    if (engine().input().backDown()) {
        engine().input().takeBack();
        goBack();
        // Leaving ends the frame's work here, so no network list is built for a screen that is
        // being left.
        return;
    }
    ChainDirectory* directory = ChainDirectory::currentOrNull();
    // The directory may be absent or still empty for any number of frames, so this test repeats
    // until it has networks; after that the flag stops the polling.
    if (avalaibleChainsSet || directory == nullptr || !directory->hasChains()) return;
    // The lookup also picks and stores the default network on a first run.
    if (const ChainAvalaible* chain = directory->findBySymbolActiveChain(Prefs::getString(PrefKeys::kSelectedChain))) {
        // The selected network is stored and labelled before the list is built, because
        // createListChainsAvalaible reads the stored symbol to decide which button is red.
        updateSelectedNewChain(ChainAvalaible(*chain));
    }
    avalaibleChainsSet = true;
    createListChainsAvalaible();
}

void OptionsManager::setDifficulty(const std::string& dificulty) {
    DifficultyManager::saveDificulty(dificulty);
    // refreshButtons reads the difficulty back from DifficultyManager, so it has to come after the
    // save.
    refreshButtons();
}

void OptionsManager::onChangeTimeSetter(bool value) { Prefs::setInt(PrefKeys::kTimeDisabled, value ? 1 : 0); }

void OptionsManager::refreshButtons() {
    std::vector<engine::SceneObject*> buttons = engine().findAllWithTag(kDifficultyTag);
    engine::SceneObject* chosen = findButtonReferenced(DifficultyManager::getDificulty(), buttons);
    // When no button bears the stored difficulty's name, every button keeps the face it has,
    // rather than all of them being shown as not chosen.
    if (chosen == nullptr) return;
    // All buttons are reset first, the chosen one among them, and it is marked afterwards; the
    // other order would wipe out the mark.
    reiniciarLosDemasBotones(buttons);
    showOn(*chosen, kPanelSelected);
}

engine::SceneObject* OptionsManager::findButtonReferenced(const std::string& nameButton,
                                                          const std::vector<engine::SceneObject*>& allbutons) {
    // The comparison is exact, case included, and the first button that matches wins. Null entries
    // are skipped, and null is returned when nothing matches.
    for (engine::SceneObject* b : allbutons) {
        if (b != nullptr && b->name() == nameButton) return b;
    }
    return nullptr;
}

void OptionsManager::reiniciarLosDemasBotones(const std::vector<engine::SceneObject*>& arrayBotones) {
    for (engine::SceneObject* b : arrayBotones) {
        if (b != nullptr) showOn(*b, kPanelNormal);
    }
}

void OptionsManager::showOn(engine::SceneObject& button, const char* textureResource) {
    // Each call makes a new sprite. If the texture is missing, the image is given a null sprite
    // and does not keep its former one.
    if (auto* image = button.getComponent<engine::Image>()) image->setSprite(spriteOf(engine(), textureResource));
}

void OptionsManager::updateSelectedNewChain(const ChainAvalaible& newSymbol) {
    Prefs::setString(PrefKeys::kSelectedChain, newSymbol.symbol);
    // "Litecoin (LTC)"; a unit named as its symbol is said once.
    setLabel(engine(), "SelectedCoin",
             newSymbol.unitName.empty() || newSymbol.unitName == newSymbol.symbol
                 ? newSymbol.symbol
                 : newSymbol.unitName + " (" + newSymbol.symbol + ")");
    // The stored text exactly, with the network's places: through a float, a larger
    // balance would show digits it does not have.
    try {
        // A record whose decimals are zero or negative is shown with 6 places; one with 8 is shown
        // with 8.
        const int places = newSymbol.decimals > 0 ? newSymbol.decimals : 6;
        setLabel(engine(), "Amount",
                 engine::text::Culture::current().formatFixed(Coordinator::getCryptoAmount(newSymbol.symbol), places) +
                     " " + (newSymbol.unitName.empty() ? newSymbol.symbol : newSymbol.unitName));
    } catch (const std::exception& e) {
        // A balance that cannot be read or formatted costs just the amount: the label keeps its
        // earlier text, while the new symbol is already stored and the name label already changed.
        engine::Log::error("the balance of " + newSymbol.symbol + " cannot be shown: " + e.what());
    }
}

void OptionsManager::createListChainsAvalaible() {
    const ChainDirectory* directory = ChainDirectory::currentOrNull();
    engine::SceneObject* container = containerListItems.get();
    if (directory == nullptr || directory->list() == nullptr || container == nullptr || prefabListItem.empty()) return;
    // Both sides are lowercased for the comparison, so a stored "ltc" still marks the network
    // "LTC".
    const std::string selected = engine::asciiLower(Prefs::getString(PrefKeys::kSelectedChain));
    // A copy: a click may come after the list has been replaced.
    const std::vector<ChainAvalaible> chains = *directory->list();
    for (const ChainAvalaible& chain : chains) {
        engine::SceneObject& item = engine().instantiate(prefabListItem, {}, 0.0f, container);
        item.transform().setLocalScale({1, 1, 1});
        item.addComponent<ChainButton>().chain = chain;
        if (auto* button = item.getComponent<engine::Button>()) {
            engine::ObjectHandle self = gameObject().handle();
            // The handler holds a handle and its own copy of the record, not this or a reference
            // into the loop. If the manager's object is gone by the time of the click, get returns
            // null and nothing happens.
            button->addHandler([self, chain] {
                if (engine::SceneObject* o = self.get()) {
                    if (auto* manager = o->getComponent<OptionsManager>()) manager->selectNewChain(chain);
                }
            });
        }
        if (engine::SceneObject* icon = item.findChild(kChainItemIcon)) {
            if (auto* image = icon->getComponent<engine::Image>()) {
                image->setSprite(ChainLogo::sprite(engine(), ChainLogo::path(chain.symbol)));
            }
            if (auto* rect = icon->getComponent<engine::RectTransform>()) rect->setSizeDelta({100, 100});
        }
        showOn(item, engine::asciiLower(chain.symbol) == selected ? kChainSelected : kChainNormal);
    }
}

// Every child of the container is destroyed, whatever put it there, so the container must hold
// nothing but network buttons.
void OptionsManager::resetListChains() {
    engine::SceneObject* container = containerListItems.get();
    if (container == nullptr) return;
    for (engine::SceneObject* child : container->children()) engine().destroy(*child);
}

void OptionsManager::selectNewChain(const ChainAvalaible& newSymbol) {
    // The order matters: the new symbol must be stored before the rebuild for the red face to move
    // to it, and the old buttons must go first because createListChainsAvalaible just appends.
    updateSelectedNewChain(newSymbol);
    resetListChains();
    createListChainsAvalaible();
}

void OptionsManager::goBack() { engine().loadScene(backScene); }
