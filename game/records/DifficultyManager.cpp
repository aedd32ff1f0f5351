/*
 * Keeps the difficulty as free text in the preferences and derives the reward factor from it.
 * Saving does not check the text, so the defaults are applied on reading.
 */
#include "game/records/DifficultyManager.h"

#include "game/records/PrefKeys.h"
#include "platform/store/Prefs.h"

void DifficultyManager::saveDificulty(const std::string& dificulty) {
    engine::Prefs::setString(PrefKeys::kDifficulty, dificulty);
}

std::string DifficultyManager::getDificulty() {
    std::string d = engine::Prefs::getString(PrefKeys::kDifficulty);
    return d.empty() ? MEDIUM : d;
}

float DifficultyManager::multiplyIntFactoryByLevelRewarding(float value) {
    // A value of 8 becomes 12 on "HARD", stays 8 on "EASY" and becomes 10 otherwise.
    const std::string d = getDificulty();
    if (d == HARD) return value * 1.5f;
    if (d == EASY) return value;
    return value * 1.25f;
}
