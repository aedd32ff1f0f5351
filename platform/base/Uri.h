// URI handling: escaping of data strings and parsing of absolute http/https
// addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Percent-encodes every byte of the UTF-8 text except the unreserved characters
// (letters, digits, "-", ".", "_", "~"), upper-case hex: "a b/ü" -> "a%20b%2F%C3%BC".
std::string escapeDataString(std::string_view text);

// Undoes percent-encoding; a "%" not followed by two hex digits is kept as it is.
std::string unescapeDataString(std::string_view text);

// Undoes percent-encoding strictly, for text from outside: nothing when a "%" is not
// followed by two hex digits. With plusIsBlank, "+" is a blank, as in a form.
std::optional<std::string> tryUnescapeDataString(std::string_view text, bool plusIsBlank = false);

// Fields of a form, sent in this order.
using HttpForm = std::vector<std::pair<std::string, std::string>>;

// "application/x-www-form-urlencoded" body: name=value pairs joined by "&", both
// escaped as data strings.
std::string encodeForm(const HttpForm& fields);

// The fields of such a body, in the order written ("+" a blank, a field without "="
// has an empty value, empty pairs skipped); nothing when an escape is broken.
std::optional<HttpForm> decodeForm(std::string_view body);

// An absolute http or https address, split up. The parts keep their escaping.
struct AbsoluteUri {
    std::string scheme;    // "http" or "https", lower case
    std::string userInfo;  // before "@", rarely present
    std::string host;      // lower case; an IPv6 literal without its brackets
    int port = 0;          // the explicit port, or 80 / 443 for the scheme
    bool explicitPort = false;
    std::string path;      // "/" when the address has none
    std::string query;     // after "?", without it
    std::string fragment;  // after "#", without it
};

// Parses an absolute http/https address; nothing for anything else (a relative
// address, another scheme, an empty host, a bad port, blanks or control bytes).
std::optional<AbsoluteUri> parseAbsoluteUri(std::string_view text);

}  // namespace engine
