// Small text helpers of the service: form and query decoding, ids and times.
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

// 24 lower-case hex digits from the system's random source.
std::string randomId();
// Random text for secrets: count letters and digits.
std::string randomToken(std::size_t count);

std::int64_t nowMillis();
// "2024-05-01T12:30:00.000Z"
std::string isoTime(std::int64_t millis);

}  // namespace server
