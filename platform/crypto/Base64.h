// Standard Base64 (the RFC 4648 alphabet with '+' and '/', '=' fill, no line breaks).
#pragma once

#include <string>
#include <string_view>

namespace engine::crypto {

class Base64 {
  public:
    static std::string encode(std::string_view bytes);
    // Skips spaces, tabs and line breaks. Any other character outside the alphabet,
    // a length that is not a multiple of 4 once white space is skipped, or a '='
    // anywhere but in the last one or two places throws engine::Error.
    static std::string decode(std::string_view text);
};

}  // namespace engine::crypto
