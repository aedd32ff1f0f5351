/*
 * Turns bytes into Base64 text and back, three bytes to four characters at a time. Both directions
 * share one alphabet: encoding indexes it directly, while decoding uses a reverse table built from
 * it at compile time. Decoding counts characters and fill as it goes, and checks the totals before
 * it trims the output.
 */
#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

#include "platform/base/Error.h"

namespace engine::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kWhite = -2;
constexpr std::int8_t kFill = -3;
constexpr std::int8_t kBad = -1;

// Each byte value maps to its 6-bit value or to a negative marker, so markers can't collide with
// 0..63. Indexing goes through unsigned char because a plain char may be negative.
constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = kBad;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    t[' '] = kWhite;
    t['\t'] = kWhite;
    t['\r'] = kWhite;
    t['\n'] = kWhite;
    t['='] = kFill;
    return t;
}

constexpr std::array<std::int8_t, 256> kTable = makeTable();

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The missing bytes count as zero bits: "M" (77) gives 19 and 16, so "TQ==".
        std::uint32_t v = at(i) << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t v = at(i) << 16 | at(i + 1) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::string Base64::decode(std::string_view text) {
    // One pass; the output is only returned once the whole text has passed every check.
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t quad = 0;
    std::size_t inQuad = 0, significant = 0, fills = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::int8_t v = kTable[static_cast<unsigned char>(text[i])];
        if (v == kWhite) continue;
        if (v == kBad) throw Error("Base64: invalid character at position " + std::to_string(i));
        ++significant;
        if (v == kFill) {
            ++fills;
            // The marker is negative and would set the high bits of quad; zero only holds the
            // place.
            v = 0;
        } else if (fills > 0) {
            throw Error("Base64: '=' before the end of the text");
        }
        quad = quad << 6 | static_cast<std::uint32_t>(v);
        if (++inQuad == 4) {
            out += static_cast<char>(quad >> 16 & 0xFF);
            out += static_cast<char>(quad >> 8 & 0xFF);
            out += static_cast<char>(quad & 0xFF);
            quad = 0;
            inQuad = 0;
        }
    }
    if (significant % 4 != 0) {
        throw Error("Base64: length " + std::to_string(significant) + " is not a multiple of 4");
    }
    // Both checks must come before the resize, where a lone "=" (0 bytes out, 1 fill) or "====" (3
    // out, 4 fills) would wrap the unsigned size. "TQ==" decodes to three bytes and loses two,
    // leaving "M".
    if (fills > 2) throw Error("Base64: more than two '=' at the end");
    out.resize(out.size() - fills);  // the fill stands for bytes that are not there
    return out;
}

}  // namespace engine::crypto
