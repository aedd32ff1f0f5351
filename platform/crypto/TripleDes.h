// Triple DES with a 16-byte key (keying option 2: K1 = bytes 0..7, K2 = bytes 8..15,
// K3 = K1; encrypt-decrypt-encrypt), ECB mode, PKCS#7 padding to 8-byte blocks.
// Kept only because stored values were written this way; not for new secrets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::crypto {

class TripleDes {
  public:
    using Key = std::array<std::uint8_t, 16>;

    // Pads and encrypts: 8 * (floor(size / 8) + 1) cipher bytes.
    static std::string encrypt(const Key& key, std::string_view plain);
    // Decrypts, checks and strips the padding. Throws engine::Error when the byte
    // count is not a positive multiple of 8 or the padding check fails.
    static std::string decrypt(const Key& key, std::string_view cipher);
};

}  // namespace engine::crypto
