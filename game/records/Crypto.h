// The stored-value cipher as the game calls it: Triple DES under the MD5 of the key
// text, Base64 outside. Callers pass the key in force (CipherKey::inForce()).
#pragma once

#include <optional>
#include <string>

#include "platform/core/Component.h"

class Crypto : public engine::Component {
  public:
    // Throws engine::Error for a missing text or key.
    static std::string encryptData(const std::optional<std::string>& text, const std::optional<std::string>& key);
    // Throws engine::Error for a missing text or key, text that is not Base64, or a
    // failed padding check (nearly always a wrong key).
    static std::string decryptData(const std::optional<std::string>& text, const std::optional<std::string>& key);
};
