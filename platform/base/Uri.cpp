/*
 * Converts text to and from percent-escapes, reads and writes form bodies, and splits absolute
 * http and https addresses into their parts. The functions keep no state between calls and work on
 * bytes, not on characters of an encoding. Both decoders take their digits from one hex helper but
 * differ on a malformed escape: one copies it through, the other refuses the text. The form reader
 * uses the strict one and the form writer uses the escaper, while the address parser leaves user
 * info, path, query and fragment escaped as they came.
 */
#include "platform/base/Uri.h"

#include "platform/base/Ascii.h"

namespace engine {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Gives -1 for a character that is no hex digit, so callers must test the result before combining
// two digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string escapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three bytes is the longest output for one input byte, so the string does not grow again in
    // the loop.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside kHex; 0xE9
        // has to arrive as 14 and 9 to give "%E9".
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Lenient: a '%' without two hex digits after it stays as it is, and '+' is never a blank. Output
// is not decoded a second time, so "%2541" gives "%41".
std::string unescapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Strict: one bad or cut-off escape, such as "%4" at the end, voids the whole result. An escaped
// plus, "%2B", stays a plus even when plusIsBlank.
std::optional<std::string> tryUnescapeDataString(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c == '+' && plusIsBlank ? ' ' : c;
        }
    }
    return out;
}

std::optional<HttpForm> decodeForm(std::string_view body) {
    HttpForm fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // Splitting comes before decoding, so an escaped '&' or '=' stays part of the data.
            // The first '=' divides: "a=b=c" is a with "b=c", and "a" alone has an empty value.
            const std::size_t eq = pair.find('=');
            auto name = tryUnescapeDataString(pair.substr(0, eq), true);
            auto value =
                tryUnescapeDataString(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
            if (!name || !value) return std::nullopt;
            fields.emplace_back(std::move(*name), std::move(*value));
        }
        // After the last piece this is one past the size, which ends the loop.
        start = end + 1;
    }
    return fields;
}

std::string encodeForm(const HttpForm& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even a field with empty name and value writes '=', so out is empty only before the first
        // field.
        if (!out.empty()) out += '&';
        out += escapeDataString(name);
        out += '=';
        out += escapeDataString(value);
    }
    return out;
}

std::optional<AbsoluteUri> parseAbsoluteUri(std::string_view text) {
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // Refuses blanks, control characters and DEL anywhere in the text; bytes from 0x80 up
        // pass.
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    AbsoluteUri uri;
    uri.scheme = asciiLower(text.substr(0, colon));
    if (uri.scheme != "http" && uri.scheme != "https") return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);

    auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);

    // The last '@' ends the user info, so an earlier one belongs to it.
    auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        uri.userInfo = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        // Position 1 means "[]", an empty host. The brackets are dropped from the stored host, and
        // their colons are not taken for a port's.
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        uri.host = asciiLower(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
            uri.explicitPort = true;
        }
    } else {
        auto portColon = authority.rfind(':');
        if (portColon != std::string_view::npos) {
            portText = authority.substr(portColon + 1);
            authority = authority.substr(0, portColon);
            uri.explicitPort = true;
        }
        uri.host = asciiLower(authority);
        if (uri.host.find_first_of("[]") != std::string::npos) return std::nullopt;
    }
    if (uri.host.empty()) return std::nullopt;
    if (uri.explicitPort) {
        // Five digits at most keep the sum below within an int; a colon with no port after it is
        // refused.
        if (portText.empty() || portText.size() > 5) return std::nullopt;
        int port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
        uri.port = port;
    } else {
        uri.port = uri.scheme == "https" ? 443 : 80;
    }

    // The fragment goes first, since a '?' after '#' is part of it: "/a#b?c" has path "/a",
    // fragment "b?c" and no query.
    auto hash = tail.find('#');
    if (hash != std::string_view::npos) {
        uri.fragment = std::string(tail.substr(hash + 1));
        tail = tail.substr(0, hash);
    }
    auto question = tail.find('?');
    if (question != std::string_view::npos) {
        uri.query = std::string(tail.substr(question + 1));
        tail = tail.substr(0, question);
    }
    uri.path = tail.empty() ? "/" : std::string(tail);
    return uri;
}

}  // namespace engine
