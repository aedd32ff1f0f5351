/*
 * Turns a map card into a way into its level. awake() names the card's object after its level and
 * hangs a reward label under it when the selected network is known. A click passes the card's
 * definition through choose(), which fills GameData for the board scene, and Play() then opens the
 * shop panel.
 */
#include "game/levels/LevelControll.h"

#include "game/levels/LevelShow.h"
#include "game/records/ChainDirectory.h"
#include "game/records/ChainLogo.h"
#include "game/records/Coordinator.h"
#include "game/records/DifficultyManager.h"
#include "game/records/PrefKeys.h"
#include "game/sound/SoundController.h"
#include "platform/core/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {
void click() {
    if (SoundController::Intance) SoundController::Intance->Play(SoundController::CLIP::CLICK);
}
}  // namespace

void LevelControll::awake() {
    const std::string name = "Level" + std::to_string(Level);
    gameObject().setName(name);
    if (auto* button = gameObject().getComponent<engine::Button>()) button->addHandler([this] { OnClick(); });
    // The lookup comes after setName(), so level 7 searches for "Level7" and can find this very
    // object; the object itself is the fallback.
    engine::SceneObject* card = engine().find(name);
    if (!card) card = &gameObject();
    // Without the network list (or without the chosen network in it) the card has
    // nothing to promise; it stays a plain, playable card.
    const ChainAvalaible* chain = ChainDirectory::find(engine::Prefs::getString(PrefKeys::kSelectedChain));
    if (!chain || prefabRewards.empty()) return;
    Coordinator coordinator;
    const float amount = DifficultyManager::multiplyIntFactoryByLevelRewarding(coordinator.getReward(Level));
    const engine::Vec3 at{card->transform().position().x, -55.0f, card->transform().position().z};
    engine::SceneObject& label = engine().instantiate(prefabRewards, at, 0.0f, card);
    // The label hangs under the card at those numbers, whatever the card's parents do.
    label.transform().setLocalPosition({label.transform().localPosition().x, -55.0f, at.z});
    // Kept as a handle rather than a pointer, and set before the children are filled in, so
    // rewardLabel() has the label even if its template lacks the amount or the logo.
    reward_ = label.handle();
    if (engine::SceneObject* a = label.findChild(kRewardsAmount)) {
        if (auto* t = a->getComponent<engine::Text>()) {
            t->setText("Rewards: +" + Coordinator::parseBasedOnDecimals(amount, chain->decimals));
        }
    }
    if (engine::SceneObject* l = label.findChild(kRewardsLogo)) {
        if (auto* image = l->getComponent<engine::Image>()) {
            image->setSprite(ChainLogo::sprite(engine(), ChainLogo::path(chain->symbol)));
        }
    }
}

void LevelControll::OnClick() {
    click();
    LevelShow::GoalPicture picture;
    // A card without a LevelShow passes an empty picture, and choose() then leaves the goal
    // pictures untouched.
    if (auto* show = gameObject().getComponent<LevelShow>()) {
        picture = [show](const GameData::Collection& goal) { return show->GetSprite(goal); };
    }
    choose(definition(), picture);
    Play();
}

LevelDefinition LevelControll::definition() const {
    // The values follow the field order of LevelDefinition. The goal list is shared with the card,
    // not copied, so a change to it shows in both.
    return LevelDefinition{Level, MissionType, TargetScore, Collection, TimePlay};
}

void LevelControll::choose(const LevelDefinition& level, const LevelShow::GoalPicture& picture) {
    // The level goes into GameData first, because setGoalPictures() works from the level found
    // there.
    level.applyToGameData();
    if (picture) LevelShow::setGoalPictures(picture);
}

void LevelControll::Play() {
    click();
    if (engine::SceneObject* shop = panelShop.get()) shop->setActive(true);
}
