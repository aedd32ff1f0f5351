/*
 * Sells one booster for gold, with GameData holding what was bought: X2 for double points,
 * TimePlus for extra seconds. awake() offers the button or greys it out from those values,
 * OnClick() checks and takes the gold, and update() greys extra-time buttons once one of them has
 * been bought.
 */
#include "game/levels/BuyControll.h"

#include "game/records/PlayerPrefsControll.h"
#include "game/sound/SoundController.h"
#include "game/state/GameData.h"
#include "game/ui/I18n.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void BuyControll::awake() {
    describe();
    if (txtPrice) txtPrice->setText(std::to_string(price));
    myBut = gameObject().getComponent<engine::Button>();
    // Each kind looks only at its own value: with X2 set and TimePlus 0, the double-points button
    // is off and the extra-seconds one stays open. The early return also leaves a bought booster
    // without a click handler.
    if ((isX2 && GameData::X2) || (!isX2 && GameData::TimePlus > 0)) {
        turnOff();
        return;
    }
    if (myBut) {
        myBut->setInteractable(true);
        myBut->addHandler([this] { OnClick(); });
    }
    if (buy) buy->setSprite(buyOn);
}

void BuyControll::update() {
    // One extra-time booster a level: buying it turns off every extra-time button.
    if (!isX2 && GameData::TimePlus > 0) turnOff();
}

void BuyControll::turnOff() {
    if (myBut) myBut->setInteractable(false);
    if (buy) buy->setSprite(buyOff);
}

void BuyControll::OnClick() {
    if (SoundController::Intance) SoundController::Intance->Play(SoundController::CLIP::CLICK);
    const int gold = PlayerPrefsControll::GetGold();
    // Gold equal to the price is enough: 50 gold buys a booster of 50 and leaves 0.
    if (gold < price) {
        if (info) {
            info->setText(I18n::Fields()["you_dont_have_enough"]);
            info->setColor(messageColour);
        }
        startRoutine(clearInfo());
        return;
    }
    if (myBut) myBut->setInteractable(false);
    PlayerPrefsControll::SaveGold(gold - price);
    if (buy) buy->setSprite(buyOff);
    if (isX2) {
        GameData::X2 = true;
    } else {
        // The seconds double as the bought mark, so time must be above zero for awake() and
        // update() to see the purchase.
        GameData::TimePlus = time;
    }
}

engine::Routine BuyControll::clearInfo() {
    co_await engine::Wait::seconds(2.0f);
    describe();
}

void BuyControll::describe() {
    if (!info) return;
    info->setText(description);
    info->setColor(descriptionColour);
}
