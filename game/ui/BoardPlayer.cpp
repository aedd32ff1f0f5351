#include "game/ui/BoardPlayer.h"

#include "game/backend/StatsLoader.h"
#include "game/records/InstallationSecret.h"
#include "platform/core/Settings.h"

namespace BoardPlayer {

std::string defaultName(const std::string& installationId) {
    const std::size_t keep = installationId.size() < 4 ? installationId.size() : 4;
    return "Player " + installationId.substr(installationId.size() - keep);
}

engine::BackendGameServices::Identity identity() {
    engine::BackendGameServices::Identity who;
    who.playerId = StatsLoader::installationId();
    who.displayName = engine::Settings::global().get(engine::setting::kPlayerName);
    if (who.displayName.empty()) who.displayName = defaultName(who.playerId);
    // The secret is made on its first use; an installation without an identifier yet has no use for it.
    if (!who.playerId.empty()) who.secret = InstallationSecret::get();
    return who;
}

}  // namespace BoardPlayer
