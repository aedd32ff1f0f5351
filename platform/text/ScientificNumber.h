// A number in the notation JSON writes ("-12.5e3": a sign, digits with an optional
// fraction, an optional exponent), taken apart exactly: value = ±digits × 10^exponent.
// The readers of whole numbers and of decimals each decide from it what fits them,
// without a double's rounding in between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

struct ScientificNumber {
    bool negative = false;
    // Every digit written, the fraction's included, leading and trailing zeros kept.
    std::string digits;
    // The written exponent less the count of fraction digits. A written exponent is
    // read up to about a million, far beyond what any reader accepts.
    std::int64_t exponent = 0;

    // Nothing when the whole text is not such a number (no digit at all, an exponent
    // without digits, anything after it). Leading zeros and a bare "." before or after
    // the digits pass: the JSON parser has refused those before this reads them.
    static std::optional<ScientificNumber> scan(std::string_view text);
};

}  // namespace engine::text
