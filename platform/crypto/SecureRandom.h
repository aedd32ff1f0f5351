// Random bytes from the operating system's secure source, for what must not be
// guessed (installation secrets, identifier suffixes). Not for game play: the
// board's candies use the engine's seeded random range.
#pragma once

#include <cstddef>
#include <string>

namespace engine::crypto {

class SecureRandom {
  public:
    // n random bytes; throws engine::Error when the source fails.
    static std::string bytes(std::size_t n);
    // n random bytes written as 2n lower-case hexadecimal digits.
    static std::string hex(std::size_t n);
    // n uniformly random decimal digits ('0'..'9', leading zeros allowed).
    static std::string digits(std::size_t n);
};

}  // namespace engine::crypto
