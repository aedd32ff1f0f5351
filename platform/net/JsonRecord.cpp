/*
 * Turns the text of a JSON number or date-time into a typed value, and words the errors for text
 * that does not fit. The record templates call these functions once a value's kind is known and
 * pass any failure to fail, which throws. Both exact number readers work on a digit string and a
 * power of ten and never pass through a double, so no digit is lost to binary rounding. The
 * date-time parser moves one index through the text using small helpers, and accepts the text only
 * if nothing is left over.
 */
#include "platform/net/JsonRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/text/ScientificNumber.h"

namespace engine {

namespace json {

// An empty where means the top-level value, which has no member name to quote.
void fail(const std::string& where, const std::string& what) {
    throw Error(where.empty() ? "JSON: " + what : "JSON member " + where + ": " + what);
}

void expectKind(const JsonValue& v, JsonValue::Kind kind, const std::string& where) {
    if (v.kind() == kind) return;
    fail(where, "expected " + std::string(JsonValue::kindName(kind)) + ", found " +
                    std::string(JsonValue::kindName(v.kind())));
}

// Writes out only when it returns kFits; on any other result the caller's value is untouched.
IntegerFit integerFromText(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& out) {
    // The parser has checked the grammar already; here we only need to know whether
    // the value is a whole number in range.
    const std::optional<text::ScientificNumber> number = text::ScientificNumber::scan(text);
    if (!number) return IntegerFit::kNotANumber;
    const bool negative = number->negative;
    const std::string& digits = number->digits;

    // An all-zero number is settled first, whatever its exponent, so the searches below are sure
    // to find a non-zero digit.
    std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        out = 0;
        return IntegerFit::kFits;
    }
    // value = digits × 10^scale
    std::int64_t scale = number->exponent;
    // Trailing zeros move into the scale, so a number written with decimals can still count as
    // whole. Digits "1500" with exponent -2 become "15" with scale 0 and fit as 15; "1250" with
    // exponent -2 becomes "125" with scale -1, a fraction.
    std::size_t lastNonZero = digits.find_last_not_of('0');
    std::int64_t trailingZeros = static_cast<std::int64_t>(digits.size() - 1 - lastNonZero);
    std::string significant = digits.substr(firstNonZero, lastNonZero - firstNonZero + 1);
    scale += trailingZeros;
    if (scale < 0) return IntegerFit::kFraction;
    // The largest int64 has 19 digits. Testing this first also limits the zero-appending loop
    // below, which a huge exponent would otherwise keep running.
    if (static_cast<std::int64_t>(significant.size()) + scale > 19) return IntegerFit::kOutOfRange;
    // Accumulate as a negative number so that the minimum of int64 fits too.
    std::int64_t value = 0;
    auto step = [&](int digit) {
        // The test comes before the multiplication because signed overflow is undefined. At
        // -922337203685477580 a digit 8 passes and gives exactly the int64 minimum, while a 9 is
        // refused.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return false;
        value = value * 10 - digit;
        return true;
    };
    for (char c : significant) {
        if (!step(c - '0')) return IntegerFit::kOutOfRange;
    }
    for (std::int64_t z = 0; z < scale; ++z) {
        if (!step(0)) return IntegerFit::kOutOfRange;
    }
    if (!negative) {
        // The int64 minimum has no positive counterpart, so negating it would overflow.
        if (value == std::numeric_limits<std::int64_t>::min()) return IntegerFit::kOutOfRange;
        value = -value;
    }
    if (value < minimum || value > maximum) return IntegerFit::kOutOfRange;
    out = value;
    return IntegerFit::kFits;
}

std::optional<engine::text::Decimal> decimalFromText(std::string_view text) {
    using engine::text::Decimal;
    std::optional<text::ScientificNumber> number = text::ScientificNumber::scan(text);
    if (!number) return std::nullopt;
    const bool negative = number->negative;
    std::string digits = std::move(number->digits);
    // From here scale counts decimals, the opposite sign of the exponent: digits "150" with
    // exponent -2 have scale 2.
    std::int64_t scale = -number->exponent;

    std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? std::string() : digits.substr(first);
    // Zero keeps its number of decimals, held to 0..28, so digits "000" with exponent -2 give a
    // zero of scale 2.
    if (digits.empty()) return Decimal::fromParts(0, static_cast<int>(std::clamp<std::int64_t>(scale, 0, 28)));
    if (scale < 0) {
        // A negative scale means zeros to append to the whole number. The length is checked before
        // appending, so a huge exponent is refused without building a huge string.
        if (static_cast<std::int64_t>(digits.size()) - scale > Decimal::kMaxDigits) return std::nullopt;
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    // Too many digits or decimals: drop the last ones, rounding half to even.
    std::int64_t drop = std::max<std::int64_t>(scale - Decimal::kMaxScale,
                                               static_cast<std::int64_t>(digits.size()) - Decimal::kMaxDigits);
    if (drop > 0) {
        // Only decimals may be dropped. Reaching past them would remove digits of the whole part
        // and change the size of the number.
        if (drop > scale) return std::nullopt;
        // With more places to drop than digits, the value is below a tenth of the last place kept,
        // so it rounds to zero. A single digit "5" at scale 30 ends this way.
        if (drop > static_cast<std::int64_t>(digits.size())) {
            digits.assign(1, '0');
            scale -= drop;
        } else {
            std::string kept = digits.substr(0, digits.size() - static_cast<std::size_t>(drop));
            std::string_view gone(digits.data() + kept.size(), static_cast<std::size_t>(drop));
            bool roundUp = false;
            // The first dropped digit decides unless it is a 5. A 5 followed by a non-zero digit
            // goes up; an exact half goes to the even neighbour, so 12|5 stays 12 and 13|5 becomes
            // 14.
            if (gone[0] > '5') {
                roundUp = true;
            } else if (gone[0] == '5') {
                bool rest = gone.substr(1).find_first_not_of('0') != std::string_view::npos;
                int lastKept = kept.empty() ? 0 : kept.back() - '0';
                roundUp = rest || (lastKept % 2 == 1);
            }
            if (kept.empty()) kept.push_back('0');
            if (roundUp) {
                // The carry turns trailing nines into zeros and raises the digit before them:
                // "1299" becomes "1300". When all are nines, a leading 1 is added and "999"
                // becomes "1000".
                std::size_t k = kept.size();
                while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
                if (k == 0) {
                    kept.insert(std::size_t{0}, 1, '1');
                } else {
                    ++kept[k - 1];
                }
            }
            scale -= drop;
            digits = kept;
            if (static_cast<std::int64_t>(digits.size()) > Decimal::kMaxDigits) {
                // The carry made 10^28: one more (zero) digit goes, if it is a decimal.
                if (scale == 0) return std::nullopt;
                digits.pop_back();
                --scale;
            }
        }
    }
    // At most 28 digits are left at this point, which a 128-bit integer holds without overflow.
    Decimal::Int128 mantissa = 0;
    for (char c : digits) mantissa = mantissa * 10 + (c - '0');
    if (negative) mantissa = -mantissa;
    return Decimal::fromParts(mantissa, static_cast<int>(scale));
}

bool floatFromText(std::string_view text, double& out) {
    // from_chars ignores the locale, unlike strtod.
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up, so a number followed by other characters fails, as does one
    // too large for a double.
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

}  // namespace json

namespace {

// Reads exactly count digits. On failure neither i nor out changes.
bool takeDigits(std::string_view s, std::size_t& i, std::size_t count, int& out) {
    if (i + count > s.size()) return false;
    int v = 0;
    for (std::size_t k = 0; k < count; ++k) {
        char c = s[i + k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    i += count;
    out = v;
    return true;
}

bool take(std::string_view s, std::size_t& i, char c) {
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// The month must be 1 to 12, since it indexes the table. By the century rule 2000 is a leap year
// and 1900 is not.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<JsonDateTime> JsonDateTime::parse(std::string_view s) {
    JsonDateTime d;
    d.text = std::string(s);
    std::size_t i = 0;
    if (!takeDigits(s, i, 4, d.year) || !take(s, i, '-') || !takeDigits(s, i, 2, d.month) || !take(s, i, '-') ||
        !takeDigits(s, i, 2, d.day)) {
        return std::nullopt;
    }
    // The month is tested before daysInMonth is called, and the order of the conditions guarantees
    // that.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) {
        return std::nullopt;
    }
    // A date alone is complete; the time stays at midnight with no zone.
    if (i == s.size()) return d;
    if (!take(s, i, 'T') && !take(s, i, 't') && !take(s, i, ' ')) return std::nullopt;
    if (!takeDigits(s, i, 2, d.hour) || !take(s, i, ':') || !takeDigits(s, i, 2, d.minute)) return std::nullopt;
    if (take(s, i, ':') && !takeDigits(s, i, 2, d.second)) return std::nullopt;
    if (d.hour > 23 || d.minute > 59 || d.second > 59) return std::nullopt;
    if (take(s, i, '.')) {
        std::size_t start = i;
        int ms = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Digits after the third are read but cut off, not rounded: ".1239" gives 123.
            if (i - start < 3) ms = ms * 10 + (s[i] - '0');
            ++i;
        }
        if (i == start || i - start > 9) return std::nullopt;
        // Short fractions are scaled up to milliseconds: ".5" goes from 5 to 50 to 500.
        for (std::size_t k = i - start; k < 3; ++k) ms *= 10;
        d.millisecond = ms;
    }
    if (i == s.size()) return d;
    if (take(s, i, 'Z') || take(s, i, 'z')) {
        d.hasZone = true;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int sign = s[i++] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!takeDigits(s, i, 2, oh)) return std::nullopt;
        // The colon is optional, so "+05:30" and "+0530" both give 330 minutes; "-03:30" gives
        // -210.
        take(s, i, ':');
        if (!takeDigits(s, i, 2, om) || oh > 23 || om > 59) return std::nullopt;
        d.hasZone = true;
        d.offsetMinutes = sign * (oh * 60 + om);
    }
    if (i != s.size()) return std::nullopt;
    return d;
}

}  // namespace engine
