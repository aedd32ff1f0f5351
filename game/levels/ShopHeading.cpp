/*
 * Fills the two texts from GameData whenever the component is enabled, so the chosen level must be
 * in GameData before the shop is shown.
 */
#include "game/levels/ShopHeading.h"

#include <string>

#include "game/state/GameData.h"
#include "game/ui/I18n.h"
#include "platform/ui/Text.h"

void ShopHeading::onEnable() {
    if (title) title->setText(I18n::Fields()["level"] + " " + std::to_string(GameData::Level));
    if (!mission) return;
    if (GameData::MissionType == GameData::MISSIONTYPE::SCORE) {
        mission->setText(I18n::Fields()["target"] + ": " + std::to_string(GameData::TargetScore));
    } else {
        mission->setText(I18n::Fields()["collect_candies"]);
    }
}
