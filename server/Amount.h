// Exact arithmetic on plain decimal texts ("12", "0.50"): the only forms in which the
// service accepts and keeps amounts, so that nothing passes through binary floating point.
//
// Why text and not the engine's decimal type: a request's amount may be up to 64
// characters long, all of them digits, and the engine's decimal holds 28 significant
// digits and 28 places; such an amount would be refused or rounded before it was ever
// compared with a balance. Comparing and shifting digit strings is exact at any length,
// and a stored text goes back into a reply as the very JSON number it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

// Digits, optionally one "." followed by digits; nothing else (no sign, exponent, blank).
bool isPlainDecimal(std::string_view text);
// Digits after the point.
int fractionDigits(std::string_view plainDecimal);
bool isZero(std::string_view plainDecimal);
// Digits from the first that is not zero to the last of the shortest form ("0.0012" has 2,
// "1200" has 4); 0 for zero.
int significantDigits(std::string_view plainDecimal);
// -1, 0 or 1. Both must be plain decimals.
int compareAmounts(std::string_view a, std::string_view b);
// a × 10^places, as a plain decimal in its shortest form ("0.00000005", 8 -> "5").
std::string shiftAmount(std::string_view plainDecimal, int places);
// The shortest plain form: no leading zeros before the point, no trailing zeros after it.
std::string normalizeAmount(std::string_view plainDecimal);
// A stored balance as the game writes it: its own culture's decimal separator ("," or
// "."), no group separators. Nothing for any other text.
std::optional<std::string> parseStoredBalance(std::string_view text);

}  // namespace server
