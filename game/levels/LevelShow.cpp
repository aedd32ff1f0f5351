/*
 * Draws a level card in two steps and hands goal pictures to the board. awake settles from the
 * saved records whether the card is open and hides the mission elements; start then writes the
 * number, brings back the elements this mission uses and adds the high score. awake has to run
 * first, because it finds the LevelControll that start reads and its hiding would undo what start
 * shows. setGoalPictures stands apart from the card and works on GameData alone.
 */
#include "game/levels/LevelShow.h"

#include "game/levels/LevelControll.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/ui/I18n.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
void hide(engine::Component* c) {
    if (c) c->gameObject().setActive(false);
}
void show(engine::Component* c) {
    if (c) c->gameObject().setActive(true);
}
}  // namespace

void LevelShow::awake() {
    levelcontroll = gameObject().getComponent<LevelControll>();
    // Test builds leave every card as the scene made it, so any level can be tried.
    if (GameData::TestGame || !levelcontroll) return;
    // A card depends on the level before it: card 5 is open when level 4 counts as a success, and
    // card 1 asks about level 0.
    const bool open = PlayerPrefsControll::LevelSuccess(levelcontroll->Level - 1);
    if (play) play->setSprite(open ? playOn : playOff);
    if (auto* button = gameObject().getComponent<engine::Button>()) button->setInteractable(open);
    hide(txtTarget);
    hide(keo0);
    hide(keo1);
    hide(keo2);
}

void LevelShow::start() {
    if (!levelcontroll) return;
    const LevelControll& level = *levelcontroll;
    if (txtLevel) {
        txtLevel->setText(std::to_string(level.Level));
        if (auto* r = txtLevel->gameObject().getComponent<engine::RectTransform>()) {
            r->setAnchoredPosition({-9.0f, 15.0f});
        } else {
            txtLevel->transform().setLocalPosition({-9.0f, 15.0f, 0.0f});
        }
    }
    if (level.MissionType == GameData::MISSIONTYPE::SCORE) {
        if (txtTarget) {
            show(txtTarget);
            txtTarget->setText(I18n::Fields()["target"] + ":\n" + std::to_string(level.TargetScore));
        }
    } else if (level.Collection && level.Collection->size() == 2) {
        // Two goals go to keo1 and keo2, a single goal to keo0. With any other number of goals no
        // image is brought back.
        showGoal(keo1, (*level.Collection)[0]);
        showGoal(keo2, (*level.Collection)[1]);
    } else if (level.Collection && level.Collection->size() == 1) {
        showGoal(keo0, (*level.Collection)[0]);
    }
    // A high score of 0 leaves the "High" text as the scene wrote it.
    const int high = PlayerPrefsControll::GetHigh(level.Level);
    if (high != 0) {
        for (engine::Text* t : gameObject().getComponentsInChildren<engine::Text>(false)) {
            if (t->gameObject().name() == "High") t->setText(std::to_string(high));
        }
    }
}

void LevelShow::showGoal(engine::Image* image, const GameData::Collection& goal) {
    if (!image) return;
    show(image);
    image->setSprite(GetSprite(goal));
    if (auto* count = image->gameObject().getComponentInChildren<engine::Text>(true)) {
        count->setText(std::to_string(goal.Count));
    }
}

void LevelShow::setGoalPictures(const GoalPicture& picture) {
    if (GameData::MissionType != GameData::MISSIONTYPE::COLLECTION || !GameData::KeoCollection) return;
    const auto& goals = *GameData::KeoCollection;
    if (goals.empty()) return;
    GameData::Keo1 = picture(goals[0]);
    // With one goal Keo2 keeps its former value, so a reader has to go by the number of goals.
    if (goals.size() == 2) GameData::Keo2 = picture(goals[1]);
}

std::shared_ptr<engine::Sprite> LevelShow::GetSprite(const GameData::Collection& collection) const {
    // The cast is needed because spriteOf gives out a writable field; here the field is only read.
    const auto* field = const_cast<LevelShow*>(this)->spriteOf(collection.KeoCollection);
    return field ? *field : nullptr;
}

std::shared_ptr<engine::Sprite>* LevelShow::spriteOf(GameData::KEOCOLLECTION kind) {
    switch (kind) {
        case GameData::KEOCOLLECTION::DAU:
            return &dau;
        case GameData::KEOCOLLECTION::DUA:
            return &dua;
        case GameData::KEOCOLLECTION::OT:
            return &ot;
        case GameData::KEOCOLLECTION::TAO:
            return &tao;
        case GameData::KEOCOLLECTION::HANH:
            return &hanh;
        case GameData::KEOCOLLECTION::NGO:
            return &ngo;
    }
    return nullptr;
}
