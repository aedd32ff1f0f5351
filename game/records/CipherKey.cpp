#include "game/records/CipherKey.h"

#include "platform/core/Settings.h"

namespace {
constexpr const char* kDefaultFallbackKey = "KV_PLOW_BRICK_ZEN_YAXH";
}

std::string CipherKey::inForce() { return bound_ ? *bound_ : fallback(); }

std::string CipherKey::fallback() {
    std::string key = engine::Settings::global().get(engine::setting::kFallbackKey);
    return key.empty() ? kDefaultFallbackKey : key;
}
