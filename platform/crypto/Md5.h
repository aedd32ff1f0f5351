// MD5 digests. Only used to turn a key text into 16 key bytes for the stored-value
// cipher; nothing here relies on MD5 being collision resistant.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine::crypto {

class Md5 {
  public:
    using Digest = std::array<std::uint8_t, 16>;

    // The digest of the bytes as they are. Throws engine::Error if the library fails.
    static Digest digest(std::string_view bytes);
};

}  // namespace engine::crypto
