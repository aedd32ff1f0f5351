// ASCII case, whatever the process's locale: the letters A to Z and nothing else, as
// resource paths, network symbols and web addresses need it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace engine
