/*
 * Keeps the player's progress in the preference store: gold goes through EncryptedPrefs as decimal
 * text, the rest is held as plain integers. Reading gold therefore means decrypting and then
 * parsing, and AddGold is a read, a sum and a save. The savers of scores, stars and the best level
 * compare with the stored number first, so a lower result does not replace a higher one.
 */
#include "game/records/PlayerPrefsControll.h"

#include <charconv>

#include "game/records/EncryptedPrefs.h"
#include "game/records/GoldTable.h"
#include "game/records/PrefKeys.h"
#include "platform/base/Error.h"
#include "platform/store/Prefs.h"

namespace {

using engine::Prefs;

// An integer in plain decimal digits, an optional sign and white space around it.
int parseInteger(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    std::size_t e = text.find_last_not_of(" \t\r\n");
    if (b != std::string::npos) {
        const char* first = text.data() + b;
        const char* last = text.data() + e + 1;
        // std::from_chars takes a minus but no plus, so "+7" is stepped on to "7"; "+-7" and a
        // lone "+" keep the plus and fail.
        if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
        int value = 0;
        auto [ptr, ec] = std::from_chars(first, last, value);
        // Requiring ptr to reach last rejects "12a"; a number too large for int fails through ec.
        if (ec == std::errc() && ptr == last) return value;
    }
    throw engine::Error("not an integer: \"" + text.substr(0, 32) + "\"");
}

}  // namespace

void PlayerPrefsControll::TheFirst() {
    if (!Prefs::hasKey(PrefKeys::kTheFirst)) Prefs::setInt(PrefKeys::kTheFirst, 1);
}

void PlayerPrefsControll::SaveGold(int gold) {
    EncryptedPrefs::write(GOLD, std::to_string(gold));
    Prefs::save();
}

int PlayerPrefsControll::GetGold() {
    if (!Prefs::hasKey(GOLD)) return 0;
    int gold = 0;
    // Parsing inside the callback lets a text that decrypts but is no integer send the read on to
    // the older keys.
    EncryptedPrefs::read(GOLD, [&](const std::string& plain) { gold = parseInteger(plain); });
    return gold;
}

// With no gold stored, AddGold(10) saves and returns 5 + 10 = 15.
int PlayerPrefsControll::AddGold(int gold) {
    // Gold earned before the first stats reply counts on top of the starting gold
    // that reply would have stored.
    const int now = (Prefs::hasKey(GOLD) ? GetGold() : GoldTable::kStartingGold) + gold;
    SaveGold(now);
    return now;
}

void PlayerPrefsControll::SaveLevel(int level) {
    Prefs::setInt(LEVEL + std::to_string(level), level);
    Prefs::save();
}

bool PlayerPrefsControll::LevelSuccess(int level) { return level == 0 || Prefs::hasKey(LEVEL + std::to_string(level)); }

void PlayerPrefsControll::SaveHigh(int level, int score) {
    const std::string key = HIGH + std::to_string(level);
    // The hasKey test lets a first score of 0 still create the key.
    if (!(Prefs::hasKey(key) && Prefs::getInt(key) >= score)) Prefs::setInt(key, score);
    Prefs::save();
}

int PlayerPrefsControll::GetHigh(int level) { return Prefs::getInt(HIGH + std::to_string(level)); }

void PlayerPrefsControll::SaveStars(int level, int stars) {
    // A level without stars reads as 0, so saving 0 stars for it writes nothing.
    if (GetStars(level) >= stars) return;
    Prefs::setInt(PrefKeys::stars(level), stars);
    Prefs::save();
}

int PlayerPrefsControll::GetStars(int level) { return Prefs::getInt(PrefKeys::stars(level)); }

void PlayerPrefsControll::SetBest(int best) {
    if (Prefs::hasKey(BEST) && Prefs::getInt(BEST) >= best) return;
    Prefs::setInt(BEST, best);
    Prefs::save();
}

int PlayerPrefsControll::GetBest() { return Prefs::getInt(BEST); }

bool PlayerPrefsControll::GuidanceSeen() { return Prefs::getInt(PrefKeys::kGuidanceSeen) != 0; }

void PlayerPrefsControll::SaveGuidanceSeen() {
    Prefs::setInt(PrefKeys::kGuidanceSeen, 1);
    Prefs::save();
}
