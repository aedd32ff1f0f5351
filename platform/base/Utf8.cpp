#include "platform/base/Utf8.h"

#include <cstdint>

namespace engine::text {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at i, or 0 when it is ill-formed; in
// that case *subpart gets the length of the maximal ill-formed subpart (at least 1).
std::size_t sequenceAt(std::string_view s, std::size_t i, std::size_t* subpart) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t c = b(i);
    if (c < 0x80) return 1;
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c == 0xE0) {
        need = 2, lo = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
        need = 2;
    } else if (c == 0xED) {
        need = 2, hi = 0x9F;  // no surrogates
    } else if (c == 0xF0) {
        need = 3, lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
        need = 3;
    } else if (c == 0xF4) {
        need = 3, hi = 0x8F;  // nothing past U+10FFFF
    } else {
        *subpart = 1;
        return 0;
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= s.size()) break;
        std::uint8_t t = b(i + k);
        bool ok = k == 1 ? (t >= lo && t <= hi) : (t >= 0x80 && t <= 0xBF);
        if (!ok) break;
    }
    if (k > need) return need + 1;
    *subpart = k;
    return 0;
}

}  // namespace

bool Utf8::isValid(std::string_view bytes) {
    std::size_t i = 0, sub = 0;
    while (i < bytes.size()) {
        std::size_t n = sequenceAt(bytes, i, &sub);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Utf8::sanitize(std::string_view bytes) {
    if (isValid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    std::size_t i = 0, sub = 0;
    while (i < bytes.size()) {
        std::size_t n = sequenceAt(bytes, i, &sub);
        if (n == 0) {
            out += kReplacement;
            i += sub;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace engine::text
