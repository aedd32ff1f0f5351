// An exact decimal number: a signed integer mantissa of at most 28 digits and a scale
// of 0 to 28 (value = mantissa / 10^scale). The scale is kept, so 0.50 stays 0.50
// through parsing and printing; sums keep the larger scale and products add the
// scales. Equality and order compare values (0.50 == 0.5).
//
// When a result needs more than 28 digits, digits are dropped from the fraction with
// round-half-to-even; a result whose integer part alone needs more than 28 digits
// throws engine::Error.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/NumberSymbols.h"

namespace engine::text {

class Decimal {
  public:
    __extension__ typedef __int128 Int128;
    static constexpr int kMaxScale = 28;
    static constexpr int kMaxDigits = 28;

    constexpr Decimal() = default;
    explicit Decimal(std::int64_t value) : mantissa_(value) {}
    // Throws engine::Error when the mantissa has more than 28 digits or the scale is
    // outside 0..28.
    static Decimal fromParts(Int128 mantissa, int scale);

    // Text of the form [sign]digits[separator digits], with group separators allowed
    // between the digits of the integer part and white space around it. Nothing when
    // the text is not such a number or has more than 28 digits or 28 decimals.
    static std::optional<Decimal> tryParse(std::string_view text,
                                           const NumberSymbols& symbols = NumberSymbols::invariant());
    // As tryParse; throws engine::Error naming the text.
    static Decimal parse(std::string_view text, const NumberSymbols& symbols = NumberSymbols::invariant());

    // The reader of stored amounts, which must mean the same on every device whatever
    // its culture: ASCII digits with at most one "." or "," between digits as the
    // decimal separator and an optional leading "-"; no group separators, signs of a
    // culture, blanks or anything else. toString() writes what it reads, and so did
    // every culture's fixed-point text of earlier builds (those carried no groups).
    // Nothing when the text is not such a number or has more than 28 digits or 28
    // decimals.
    static std::optional<Decimal> tryParseStored(std::string_view text);
    // As tryParseStored; throws engine::Error, which does not quote the text.
    static Decimal parseStored(std::string_view text);

    // Every digit of the scale, no group separators: "-0.50", "12345.12345678".
    std::string toString(const NumberSymbols& symbols = NumberSymbols::invariant()) const;

    // The value rounded half away from zero (the way amounts are shown) to at most
    // `places` decimals (0..28); a value with no more decimals comes back unchanged.
    Decimal rounded(int places) const;

    Int128 mantissa() const { return mantissa_; }
    int scale() const { return scale_; }
    bool isZero() const { return mantissa_ == 0; }
    bool isNegative() const { return mantissa_ < 0; }
    // The nearest double / float.
    double toDouble() const;
    float toFloat() const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
    Decimal& operator-=(const Decimal& b) { return *this = *this - b; }

    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

  private:
    static int compare(const Decimal& a, const Decimal& b);

    Int128 mantissa_ = 0;
    int scale_ = 0;
};

}  // namespace engine::text
