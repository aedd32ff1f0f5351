/*
 * Checks and normalises the text that boards receive from outside: board identifiers, secrets,
 * display names and scores. The functions keep no state and report bad input through their result,
 * a false or an empty optional; secretHash alone throws, when the digest itself fails. Names take
 * the longest path: checked as UTF-8, split into code points, trimmed, tested, then cut from the
 * original bytes.
 */
#include "server/Leaderboard.h"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Utf8.h"
#include "server/Text.h"

namespace server {

namespace {

// The code points of valid UTF-8 text.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and nothing here checks that they exist, so
        // the text must have passed the UTF-8 check first. For C3 A9, extra is 1, the lead byte
        // leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

// What a name may not hold: controls, line and paragraph breaks, the invisible marks
// that turn text around or hide it, and noncharacters.
bool isPrintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c == 0x061C || c == 0x180E || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF) return false;
    if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F)) return false;
    if (c >= 0xFFF9 && c <= 0xFFFB) return false;
    if (c >= 0xE0000 && c <= 0xE007F) return false;  // tag characters
    return true;
}

std::size_t utf8Size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

bool isValidBoardId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

bool isValidSecret(std::string_view secret) {
    return secret.size() == 64 && std::all_of(secret.begin(), secret.end(),
                                              [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<std::string> cleanDisplayName(std::string_view name) {
    // Blanks around a name are trimmed, but not without end.
    constexpr std::size_t kRawLimit = 256;
    if (name.size() > kRawLimit || !engine::text::Utf8::isValid(name)) return std::nullopt;
    auto points = codePoints(name);
    std::size_t first = 0, last = points.size();
    while (first < last && isBlank(points[first])) ++first;
    while (last > first && isBlank(points[last - 1])) --last;
    // The limit counts code points, not bytes, so 24 letters of three bytes each still fit. A name
    // of nothing but blanks ends with last equal to first and is refused.
    if (last == first || last - first > kBoardNameLimit) return std::nullopt;
    std::size_t begin = 0;
    // Valid UTF-8 has one length per code point, so adding up sizes finds the byte offset: one
    // leading U+3000 moves begin to 3.
    for (std::size_t i = 0; i < first; ++i) begin += utf8Size(points[i]);
    std::size_t length = 0;
    for (std::size_t i = first; i < last; ++i) {
        // Tested after trimming: a tab at either end is dropped, while one inside the name refuses
        // it.
        if (!isPrintable(points[i])) return std::nullopt;
        length += utf8Size(points[i]);
    }
    return std::string(name.substr(begin, length));
}

std::optional<std::int64_t> parseBoardScore(std::string_view text, std::int64_t maximum) {
    // Eighteen digits stay below the largest 64-bit value, so the loop cannot overflow. "0"
    // passes, "007" does not.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > maximum) return std::nullopt;
    return value;
}

std::string secretHash(std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw engine::Error("SHA-256 failed");
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Differences gather in diff with no early exit, so the position of the first mismatch does
    // not show in the time taken.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace server
