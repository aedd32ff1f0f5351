// The format of encrypted stored values: UTF-8 text, Triple DES (16-byte key = MD5 of
// the key text's UTF-8 bytes, ECB, PKCS#7), Base64. Shared by the game and the
// service, which checks balance snapshots with it.
#pragma once

#include <optional>
#include <string>

namespace engine::crypto {

class ValueCipher {
  public:
    // Base64 of the cipher bytes. Throws engine::Error for a missing text or key.
    static std::string encrypt(const std::optional<std::string>& text, const std::optional<std::string>& key);
    // The plain text; ill-formed UTF-8 comes back with U+FFFD in its place. Throws
    // engine::Error for a missing text or key, a text that is not Base64, a wrong byte
    // count or a failed padding check (nearly always a wrong key); never returns an
    // empty or partial text in place of a result.
    static std::string decrypt(const std::optional<std::string>& text, const std::optional<std::string>& key);
};

}  // namespace engine::crypto
