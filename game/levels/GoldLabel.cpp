/*
 * Writes the stored gold into its label, if one is set.
 */
#include "game/levels/GoldLabel.h"

#include <string>

#include "game/records/PlayerPrefsControll.h"
#include "platform/ui/Text.h"

void GoldLabel::update() {
    if (text) text->setText(std::to_string(PlayerPrefsControll::GetGold()));
}
