#include "game/records/CipherKey.h"

#include "BuildSettings.h"  // generated
#include "game/GameSettings.h"

std::string CipherKey::inForce() {
    const std::string* bound = currentOrNull();
    return bound ? *bound : fallback();
}

// An empty setting would encrypt under no key at all: the build's default stands in.
std::string CipherKey::fallback() {
    std::string key = engine::Settings::global().get(game::setting::kFallbackKey);
    return key.empty() ? engine::build::kFallbackKey : key;
}
