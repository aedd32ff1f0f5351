#include "game/backend/BoardPlayer.h"

#include "game/GameSettings.h"
#include "game/backend/StatsLoader.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/store/Prefs.h"

namespace BoardPlayer {

std::string defaultName(const std::string& installationId) {
    // Capping at the length keeps the subtraction from wrapping: "90817" gives "Player 0817", "12"
    // gives "Player 12".
    const std::size_t keep = installationId.size() < 4 ? installationId.size() : 4;
    return "Player " + installationId.substr(installationId.size() - keep);
}

std::string displayName() {
    std::string name = engine::Prefs::getString(PrefKeys::kLeaderboardName);
    // An empty string counts as no choice, so each source is tried only when the one before it is
    // empty.
    if (name.empty()) name = engine::Settings::global().get(game::setting::kPlayerName);
    if (name.empty()) name = defaultName(StatsLoader::installationId());
    return name;
}

void storeName(const std::string& name) {
    // A name of blanks alone is stored as empty, which sends displayName back to its fallbacks.
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    engine::Prefs::setString(PrefKeys::kLeaderboardName,
                             first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
    engine::Prefs::save();
}

engine::BackendGameServices::Identity identity() {
    engine::BackendGameServices::Identity who;
    who.playerId = StatsLoader::installationId();
    who.displayName = displayName();
    // The secret is made on its first use; an installation without an identifier yet has no use for it.
    if (who.playerId.empty()) return who;
    try {
        who.secret = InstallationSecret::get();
    } catch (const std::exception& e) {
        // No sign-in without it, and never a new one: the next press tries again.
        engine::Log::warning(std::string("The leaderboard's sign-in waits for the cipher key: ") + e.what());
    }
    return who;
}

}  // namespace BoardPlayer
