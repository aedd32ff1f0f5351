// Small text helpers of the service: form and query decoding, JSON writing, ids and times.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Decodes "application/x-www-form-urlencoded" text ('+' is a blank). Returns nothing for a
// broken percent escape, a field named twice, or text that is not UTF-8 once decoded.
std::optional<std::map<std::string, std::string>> parseForm(std::string_view body);
std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank);
// RFC 3986 data-string escaping: everything but letters, digits and "-._~".
std::string percentEncode(std::string_view text);
bool isValidUtf8(std::string_view text);
// Number of code points of valid UTF-8.
std::size_t utf8Length(std::string_view text);

// A JSON string literal, quotes included.
std::string jsonString(std::string_view text);

// 24 lower-case hex digits from the system's random source.
std::string randomId();
// Random text for secrets: count letters and digits.
std::string randomToken(std::size_t count);

std::int64_t nowMillis();
// "2024-05-01T12:30:00.000Z"
std::string isoTime(std::int64_t millis);

}  // namespace server
