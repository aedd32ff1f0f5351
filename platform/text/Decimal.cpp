/*
 * Exact decimal numbers, held as a signed mantissa and a count of decimals (the scale): 150 with
 * scale 2 is 1.50. Arithmetic works on unsigned 256-bit magnitudes with the sign kept apart, and
 * normalize brings each result back to at most 28 digits and 28 decimals, rounding half to even.
 * Values enter through fromParts, which enforces those limits. Parsing refuses text that exceeds
 * them rather than rounding it. Trailing zeros are kept throughout, so the scale is part of what a
 * value shows.
 */
#include "platform/text/Decimal.h"

#include <array>
#include <charconv>

#include "platform/base/Error.h"

namespace engine::text {

namespace {

// __extension__ keeps pedantic builds from warning about the non-standard 128-bit type.
__extension__ typedef unsigned __int128 UInt128;
using Int128 = Decimal::Int128;

// An unsigned magnitude wide enough for exact intermediates: two aligned 28-digit
// mantissas (up to 10^56) or their product (up to 10^56) fit well in 256 bits.
struct Wide {
    std::array<std::uint64_t, 4> w{};  // little-endian limbs

    static Wide of(UInt128 v) {
        Wide r;
        r.w[0] = static_cast<std::uint64_t>(v);
        r.w[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }
    bool fitsU128() const { return w[2] == 0 && w[3] == 0; }
    // Drops the upper two limbs, so the caller must know the value is small enough; normalize
    // checks it against kLimit first.
    UInt128 low() const { return static_cast<UInt128>(w[1]) << 64 | w[0]; }
    bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool isOdd() const { return (w[0] & 1) != 0; }

    // Limb product plus carry stays below 2^128, so p cannot wrap. On overflow it throws with the
    // limbs already changed.
    void mulSmall(std::uint64_t m) {
        UInt128 carry = 0;
        for (auto& limb : w) {
            UInt128 p = static_cast<UInt128>(limb) * m + carry;
            limb = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
        if (carry != 0) throw Error("decimal: intermediate overflow");
    }
    // Long division from the top limb down: the quotient replaces the value and the remainder is
    // returned. rem stays below d, so each partial quotient fits one limb. d must not be zero.
    std::uint64_t divSmall(std::uint64_t d) {
        UInt128 rem = 0;
        for (int i = 3; i >= 0; --i) {
            UInt128 cur = rem << 64 | w[static_cast<std::size_t>(i)];
            w[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<std::uint64_t>(rem);
    }
    void add(const Wide& b) {
        UInt128 carry = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            UInt128 s = static_cast<UInt128>(w[i]) + b.w[i] + carry;
            w[i] = static_cast<std::uint64_t>(s);
            carry = s >> 64;
        }
        if (carry != 0) throw Error("decimal: intermediate overflow");
    }
    void sub(const Wide& b) {  // requires *this >= b
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            UInt128 d = static_cast<UInt128>(w[i]) - b.w[i] - borrow;
            w[i] = static_cast<std::uint64_t>(d);
            // A negative difference wraps around in 128 bits and sets the upper half, which
            // signals the borrow.
            borrow = (d >> 64) != 0 ? 1 : 0;
        }
    }
    // Schoolbook product that keeps the low 256 bits. Two mantissas below 10^28 multiply to less
    // than 10^56, so nothing is lost for them.
    static Wide mul(const Wide& a, const Wide& b) {
        Wide r;
        for (std::size_t i = 0; i < 4; ++i) {
            UInt128 carry = 0;
            for (std::size_t j = 0; i + j < 4; ++j) {
                // Even with all limbs at their maximum, product, old limb and carry add up to
                // exactly 2^128 - 1.
                UInt128 p = static_cast<UInt128>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
                r.w[i + j] = static_cast<std::uint64_t>(p);
                carry = p >> 64;
            }
        }
        return r;
    }
    friend int cmp(const Wide& a, const Wide& b) {
        for (int i = 3; i >= 0; --i) {
            auto k = static_cast<std::size_t>(i);
            if (a.w[k] != b.w[k]) return a.w[k] < b.w[k] ? -1 : 1;
        }
        return 0;
    }
    void mulPow10(int n) {
        while (n >= 19) {
            // 10^19 is the largest power of ten that fits in a limb. For n = 28 this multiplies by
            // 10^19 once and the rest below by 10^9.
            mulSmall(10'000'000'000'000'000'000ull);
            n -= 19;
        }
        std::uint64_t p = 1;
        while (n-- > 0) p *= 10;
        if (p != 1) mulSmall(p);
    }
};

// Fits 128 bits up to n = 38.
UInt128 pow10(int n) {
    UInt128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

const UInt128 kLimit = pow10(Decimal::kMaxDigits);  // mantissas stay below this

UInt128 magnitude(Int128 v) {
    // Negating in unsigned arithmetic stays defined even for the smallest Int128, whose positive
    // counterpart does not fit the signed type.
    return v < 0 ? static_cast<UInt128>(0) - static_cast<UInt128>(v) : static_cast<UInt128>(v);
}

// Brings an exact intermediate into range: drops fraction digits with round half to
// even while there are more than 28 digits or decimals.
Decimal normalize(bool negative, Wide mag, int scale) {
    const Wide limit = Wide::of(kLimit);
    int dropped = 0;
    std::uint64_t roundDigit = 0;
    // Tells whether a nonzero digit was dropped below the current round digit. Dropping "501" ends
    // with round digit 5 and sticky set, so it rounds up; "500" is an exact tie and goes to the
    // even neighbour.
    bool sticky = false;
    // Stops at scale 0: integer digits are not given up for range, and a value still too large
    // then throws below.
    while (scale > 0 && (scale > Decimal::kMaxScale || cmp(mag, limit) >= 0)) {
        sticky = sticky || roundDigit != 0;
        roundDigit = mag.divSmall(10);
        --scale;
        ++dropped;
    }
    if (dropped > 0 && (roundDigit > 5 || (roundDigit == 5 && (sticky || mag.isOdd())))) mag.add(Wide::of(1));
    if (cmp(mag, limit) >= 0 && scale > 0) {  // rounding carried into a new digit: 99..9.5 -> 100..0
        // The carry can only have produced exactly 10^28, so this division loses nothing.
        mag.divSmall(10);
        --scale;
    }
    if (cmp(mag, limit) >= 0) throw Error("decimal: value too large (more than 28 digits)");
    Int128 m = static_cast<Int128>(mag.low());
    // Zero has no sign in an integer mantissa, so a negative flag on a zero magnitude does no
    // harm.
    return Decimal::fromParts(negative ? -m : m, scale);
}

// Raises the mantissa to a common scale: 1.5 at scale 3 becomes 1500. scale must not be below the
// value's own, as mulPow10 does nothing for a negative count.
Wide aligned(const Decimal& d, int scale) {
    Wide w = Wide::of(magnitude(d.mantissa()));
    w.mulPow10(scale - d.scale());
    return w;
}

std::string digitsOf(UInt128 v) {
    if (v == 0) return "0";
    std::string s;
    while (v != 0) {
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return s;
}

bool startsWith(std::string_view s, std::size_t at, std::string_view what) {
    // An empty symbol must not match, or the parser would accept it without moving forward.
    return !what.empty() && s.substr(at, what.size()) == what;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Trailing zeros are not reduced: 50 with scale 2 stays 0.50.
Decimal Decimal::fromParts(Int128 mantissa, int scale) {
    if (scale < 0 || scale > kMaxScale) throw Error("decimal: scale " + std::to_string(scale) + " outside 0..28");
    if (magnitude(mantissa) >= kLimit) throw Error("decimal: more than 28 digits");
    Decimal d;
    d.mantissa_ = mantissa;
    d.scale_ = scale;
    return d;
}

std::optional<Decimal> Decimal::tryParse(std::string_view text, const NumberSymbols& symbols) {
    std::size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    text = text.substr(0, end);

    bool negative = false;
    // The culture's own sign comes first, as it may be several bytes long; the plain ASCII signs
    // are accepted in every culture.
    if (startsWith(text, i, symbols.minus)) {
        negative = true, i += symbols.minus.size();
    } else if (i < text.size() && text[i] == '-') {
        negative = true, ++i;
    } else if (startsWith(text, i, symbols.plus)) {
        i += symbols.plus.size();
    } else if (i < text.size() && text[i] == '+') {
        ++i;
    }

    UInt128 mantissa = 0;
    int significant = 0, scale = 0, digits = 0;
    bool inFraction = false;
    bool lastWasDigit = false;
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            // Leading zeros do not use up the 28 digits. The limit is tested before the
            // multiplication, so the mantissa cannot overflow.
            if (mantissa != 0 || c != '0') ++significant;
            if (significant > kMaxDigits) return std::nullopt;
            mantissa = mantissa * 10 + static_cast<UInt128>(c - '0');
            // Trailing zeros count as decimals, so a 29th decimal is refused even when it is 0.
            if (inFraction && ++scale > kMaxScale) return std::nullopt;
            ++digits;
            lastWasDigit = true;
            ++i;
        } else if (!inFraction && startsWith(text, i, symbols.decimal)) {
            // Tested before the group separator, so a symbol that serves as both is read as the
            // decimal one. No groups are accepted after it.
            inFraction = true;
            lastWasDigit = false;
            i += symbols.decimal.size();
        } else if (!inFraction && lastWasDigit && startsWith(text, i, symbols.group)) {
            // A separator must stand between digits, but group sizes are not checked: with "," as
            // group, "1,2,3" reads as 123.
            lastWasDigit = false;
            i += symbols.group.size();
            if (i >= text.size() || text[i] < '0' || text[i] > '9')
                return std::nullopt;  // a group needs digits after it
        } else {
            return std::nullopt;
        }
    }
    // One digit on either side of the separator is enough: ".5" and "5." are both accepted here.
    if (digits == 0) return std::nullopt;
    Int128 m = static_cast<Int128>(mantissa);
    return fromParts(negative ? -m : m, scale);
}

Decimal Decimal::parse(std::string_view text, const NumberSymbols& symbols) {
    if (auto d = tryParse(text, symbols)) return *d;
    throw Error("not a decimal number: \"" + std::string(text.substr(0, 64)) + "\"");
}

// The stored form does not depend on a culture and is stricter than tryParse: no blanks, plus sign
// or groups, and a digit on both sides of the separator. "," is a decimal separator too, so
// "1,234" reads as 1.234.
std::optional<Decimal> Decimal::tryParseStored(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && text[0] == '-') negative = true, ++i;
    UInt128 mantissa = 0;
    int significant = 0, scale = 0;
    bool inFraction = false, digitBefore = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (mantissa != 0 || c != '0') ++significant;
            if (significant > kMaxDigits) return std::nullopt;
            mantissa = mantissa * 10 + static_cast<UInt128>(c - '0');
            if (inFraction && ++scale > kMaxScale) return std::nullopt;
            digitBefore = true;
        } else if ((c == '.' || c == ',') && !inFraction && digitBefore) {
            inFraction = true;
            digitBefore = false;  // the separator needs a digit after it, too
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text, a lone "-" and a trailing separator such as "5.".
    if (!digitBefore) return std::nullopt;
    Int128 m = static_cast<Int128>(mantissa);
    return fromParts(negative ? -m : m, scale);
}

Decimal Decimal::parseStored(std::string_view text) {
    if (auto d = tryParseStored(text)) return *d;
    // The text is a player's stored data: the error says what is wrong, not what it holds.
    throw Error("not a stored amount (digits with one \".\" or \",\", " + std::to_string(text.size()) + " characters)");
}

std::string Decimal::toString(const NumberSymbols& symbols) const {
    std::string digits = digitsOf(magnitude(mantissa_));
    // Pads so that a digit stands before the separator: mantissa 5 with scale 2 becomes "005",
    // then "0.05".
    if (static_cast<int>(digits.size()) <= scale_)
        digits.insert(0, static_cast<std::size_t>(scale_) + 1 - digits.size(), '0');
    std::string out = mantissa_ < 0 ? symbols.minus : std::string();
    std::size_t intLen = digits.size() - static_cast<std::size_t>(scale_);
    out.append(digits, 0, intLen);
    if (scale_ > 0) {
        out += symbols.decimal;
        out.append(digits, intLen, std::string::npos);
    }
    return out;
}

// Rounds half away from zero, unlike normalize: 2.5 gives 3 and -2.5 gives -3. A value that
// already has no more than the asked places returns unchanged, without added zeros.
Decimal Decimal::rounded(int places) const {
    if (places < 0 || places > kMaxScale) throw Error("decimal: cannot round to " + std::to_string(places) + " places");
    if (places >= scale_) return *this;
    bool negative = mantissa_ < 0;
    Wide mag = Wide::of(magnitude(mantissa_));
    std::uint64_t roundDigit = 0;
    // Only the last digit dropped decides: 2.49 to 0 places drops 9, then 4, and stays 2.
    for (int s = scale_; s > places; --s) roundDigit = mag.divSmall(10);
    if (roundDigit >= 5) mag.add(Wide::of(1));
    return normalize(negative, mag, places);
}

// Going through text lets from_chars pick the nearest double in one rounding; dividing the
// mantissa by a power of ten could round more than once.
double Decimal::toDouble() const {
    std::string s = toString();
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

float Decimal::toFloat() const {
    std::string s = toString();
    float v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

Decimal Decimal::operator-() const { return fromParts(-mantissa_, scale_); }

Decimal operator+(const Decimal& a, const Decimal& b) {
    // The result keeps the larger scale: 1.50 + 0.5 is 150 + 50 at scale 2, which shows as 2.00.
    int scale = std::max(a.scale_, b.scale_);
    Wide x = aligned(a, scale), y = aligned(b, scale);
    bool xNeg = a.mantissa_ < 0, yNeg = b.mantissa_ < 0;
    if (xNeg == yNeg) {
        x.add(y);
        return normalize(xNeg, x, scale);
    }
    // With unlike signs the smaller magnitude is taken from the larger, as sub requires, and the
    // larger one gives the sign.
    if (cmp(x, y) >= 0) {
        x.sub(y);
        return normalize(xNeg, x, scale);
    }
    y.sub(x);
    return normalize(yNeg, y, scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    Wide p = Wide::mul(Wide::of(magnitude(a.mantissa_)), Wide::of(magnitude(b.mantissa_)));
    bool negative = (a.mantissa_ < 0) != (b.mantissa_ < 0) && !p.isZero();
    // Scales add up: 1.5 * 0.5 is 15 * 5 = 75 at scale 2, or 0.75. The sum can reach 56, which
    // normalize rounds back to 28 decimals.
    return normalize(negative, p, a.scale_ + b.scale_);
}

// Compares by value, not by form: 0.5 and 0.50 are equal.
int Decimal::compare(const Decimal& a, const Decimal& b) {
    bool aNeg = a.mantissa_ < 0, bNeg = b.mantissa_ < 0;
    if (aNeg != bNeg) return aNeg ? -1 : 1;
    int scale = std::max(a.scale_, b.scale_);
    int c = cmp(aligned(a, scale), aligned(b, scale));
    // Of two negative values the one with the larger magnitude is the smaller.
    return aNeg ? -c : c;
}

}  // namespace engine::text
