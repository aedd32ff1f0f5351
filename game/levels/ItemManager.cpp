/*
 * Shows a count that consume lowers, stopping at zero.
 */
#include "game/levels/ItemManager.h"

#include <string>

#include "platform/ui/Text.h"

void ItemManager::update() {
    if (unitsItem) unitsItem->setText(std::to_string(units));
}

void ItemManager::consume() {
    if (units > 0) --units;
}
