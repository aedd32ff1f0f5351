#include "game/records/ChainLogo.h"

#include <set>

#include "platform/base/Ascii.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"

namespace ChainLogo {

std::string path(const std::string& symbol) { return "CryptoLogo/" + engine::asciiLower(symbol); }

std::string walletPath(const std::string& symbol) { return "QuelloryResources/" + engine::asciiLower(symbol); }

std::shared_ptr<engine::Sprite> sprite(engine::Engine& e, const std::string& resourcePath) {
    auto found = e.resources().get<engine::Sprite>(resourcePath);
    if (!found) {
        // A network the service lists before the game has its art: said once, not
        // every frame the wallet is drawn.
        static std::set<std::string> told;
        if (told.insert(resourcePath).second) engine::Log::warning("no network logo at " + resourcePath);
    }
    return found;
}

}  // namespace ChainLogo
