#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

#include "platform/core/Error.h"

namespace engine::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kWhite = -2;
constexpr std::int8_t kFill = -3;
constexpr std::int8_t kBad = -1;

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
    // First pass: the significant characters, with every fault found before any
    // byte is produced.
    std::string symbols;
    symbols.reserve(text.size());
    std::size_t fills = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::int8_t v = kTable[static_cast<unsigned char>(text[i])];
        if (v == kWhite) continue;
        if (v == kBad) throw Error("Base64: invalid character at position " + std::to_string(i));
        if (v == kFill) {
            ++fills;
        } else if (fills > 0) {
            throw Error("Base64: '=' before the end of the text");
        }
        symbols += text[i];
    }
    if (symbols.size() % 4 != 0) {
        throw Error("Base64: length " + std::to_string(symbols.size()) + " is not a multiple of 4");
    }
    if (fills > 2) throw Error("Base64: more than two '=' at the end");

    std::string out;
    out.reserve(symbols.size() / 4 * 3);
    for (std::size_t i = 0; i < symbols.size(); i += 4) {
        std::uint32_t v = 0;
        int fill = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::int8_t s = kTable[static_cast<unsigned char>(symbols[i + k])];
            if (s == kFill) {
                ++fill;
                s = 0;
            }
            v = v << 6 | static_cast<std::uint32_t>(s);
        }
        out += static_cast<char>(v >> 16 & 0xFF);
        if (fill < 2) out += static_cast<char>(v >> 8 & 0xFF);
        if (fill < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

}  // namespace engine::crypto
