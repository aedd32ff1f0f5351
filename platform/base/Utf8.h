// UTF-8 checks and repair.
#pragma once

#include <string>
#include <string_view>

namespace engine::text {

class Utf8 {
  public:
    static bool isValid(std::string_view bytes);
    // The text with every ill-formed sequence replaced by U+FFFD, one replacement for
    // each maximal ill-formed subpart (the Unicode recommended practice). Valid text
    // comes back unchanged.
    static std::string sanitize(std::string_view bytes);
};

}  // namespace engine::text
