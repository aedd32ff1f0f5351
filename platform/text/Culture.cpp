/*
 * Reads typed amounts and writes numbers by the rules of one culture, and holds the culture in
 * force for the process. Parsing cuts the text into digit runs and marks, decides from the
 * grouping which mark is the decimal one, and hands a plain "1234.5" to Decimal. Writing goes the
 * other way: a plain text with "-" and "." is made first, then localize puts in the culture's
 * signs, separators and groups. Both directions take the group sizes from symbols_ with the same
 * fallbacks, so they agree on where a separator belongs.
 */
#include "platform/text/Culture.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/base/Error.h"

namespace engine::text {

namespace {

constexpr int kMaxDecimals = 1000;

// A function-local static is built on first call, so other static initializers can ask for the
// culture whatever order they run in.
std::unique_ptr<Culture>& currentSlot() {
    static std::unique_ptr<Culture> slot;
    return slot;
}

}  // namespace

// The reference points into the slot, so it holds only until the next setCurrent. If the
// constructor throws, the slot stays empty and the next call tries the environment again.
const Culture& Culture::current() {
    auto& slot = currentSlot();
    if (!slot) slot = std::make_unique<Culture>(environmentLocale());
    return *slot;
}

// The new culture is built before the old one is dropped: a name the constructor rejects throws
// and leaves the current culture in force.
void Culture::setCurrent(std::string_view localeName) { currentSlot() = std::make_unique<Culture>(localeName); }

std::string Culture::environmentLocale() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to the empty text counts as unset: LC_ALL="" with LANG="de_DE.UTF-8"
        // gives "de_DE.UTF-8".
        if (v != nullptr && *v != '\0') return v;
    }
    return "";
}

namespace {

// The blanks a culture groups with, and those a keyboard types for them.
constexpr std::string_view kSpaceMarks[] = {" ", "\xC2\xA0", "\xE2\x80\xAF"};

bool isSpaceMark(std::string_view mark) {
    for (std::string_view s : kSpaceMarks) {
        if (mark == s) return true;
    }
    return false;
}

// An empty prefix never matches; otherwise a culture without a plus sign or group separator would
// match at every position. at must not lie beyond the end of text, or substr throws.
bool startsWithAt(std::string_view text, std::size_t at, std::string_view prefix) {
    return !prefix.empty() && text.substr(at, prefix.size()) == prefix;
}

void trimBlanks(std::string_view& text) {
    // Blanks of different kinds can be mixed, as in a tab before a no-break space, so passes
    // repeat until one removes nothing.
    for (bool again = true; again;) {
        again = false;
        for (std::string_view s : kSpaceMarks) {
            if (text.starts_with(s)) text.remove_prefix(s.size()), again = true;
            if (text.ends_with(s)) text.remove_suffix(s.size()), again = true;
        }
        for (char c : {'\t', '\r', '\n'}) {
            if (!text.empty() && text.front() == c) text.remove_prefix(1), again = true;
            if (!text.empty() && text.back() == c) text.remove_suffix(1), again = true;
        }
    }
}

}  // namespace

// Strips blanks and one sign, splits the rest into runs and marks, then chooses a reading by the
// number and kind of the marks. In German "1.234" is 1234, but "1.23" is 1.23 because two digits
// make no group.
std::optional<Decimal> Culture::tryParseDecimal(std::string_view text) const {
    trimBlanks(text);
    bool negative = false;
    for (std::string_view sign : {std::string_view(symbols_.minus), std::string_view("-")}) {
        // The test on negative lets only one minus go: in "--5" the second one stays in the text
        // and is refused below as neither digit nor mark.
        if (!negative && startsWithAt(text, 0, sign)) negative = true, text.remove_prefix(sign.size());
    }
    if (!negative) {
        for (std::string_view sign : {std::string_view(symbols_.plus), std::string_view("+")}) {
            if (startsWithAt(text, 0, sign)) {
                text.remove_prefix(sign.size());
                break;
            }
        }
    }

    // The text as runs of digits between marks; a mark is the culture's group or
    // decimal separator, a "." or "," of another culture, or a blank where this
    // culture groups with one.
    enum class Kind { kGroup, kDecimal, kOther };
    struct Mark {
        Kind kind;
        std::string_view text;
    };
    const bool groupsWithBlank = isSpaceMark(symbols_.group);
    // Starts with one empty run and gains one with each mark, so there is always one run more than
    // marks. A run may stay empty, as before the mark in ".5".
    std::vector<std::string_view> runs{{}};
    std::vector<Mark> marks;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] >= '0' && text[i] <= '9') {
            ++i;
            runs.back() = text.substr(runStart, i - runStart);
            continue;
        }
        std::size_t length = 0;
        Kind kind = Kind::kOther;
        // The culture's own separators are tested before the bare "." and ",", so in German "."
        // becomes a group mark and not kOther.
        if (startsWithAt(text, i, symbols_.group)) {
            length = symbols_.group.size(), kind = Kind::kGroup;
        } else if (startsWithAt(text, i, symbols_.decimal)) {
            length = symbols_.decimal.size(), kind = Kind::kDecimal;
        } else if (text[i] == '.' || text[i] == ',') {
            length = 1;
        } else if (groupsWithBlank) {
            // In a culture that groups with one blank, the others count as the same separator: a
            // plain space typed for a no-break space still groups.
            for (std::string_view s : kSpaceMarks) {
                if (startsWithAt(text, i, s)) length = s.size(), kind = Kind::kGroup;
            }
        }
        // Letters, inner signs and exponents end here, so "1e-3" gives nothing instead of 1.
        if (length == 0) return std::nullopt;
        marks.push_back({kind, text.substr(i, length)});
        i += length;
        runStart = i;
        runs.emplace_back();
    }

    // Do the first `count` runs make an integer grouped as this culture groups?
    const int primary = symbols_.primaryGrouping > 0 ? symbols_.primaryGrouping : 3;
    const int secondary = symbols_.secondaryGrouping > 0 ? symbols_.secondaryGrouping : primary;
    // Checks sizes from left to right: the first run has 1 to secondary digits and no leading
    // zero, the middle ones exactly secondary, the last exactly primary. With sizes 3 and 2,
    // "12,34,567" passes and "1,234,567" does not.
    auto grouped = [&](std::size_t count) {
        if (count < 2) return false;
        const std::string_view first = runs[0];
        if (first.empty() || first.size() > static_cast<std::size_t>(secondary) || first[0] == '0') return false;
        for (std::size_t k = 1; k + 1 < count; ++k) {
            if (runs[k].size() != static_cast<std::size_t>(secondary)) return false;
        }
        return runs[count - 1].size() == static_cast<std::size_t>(primary);
    };

    std::string integer, fraction;
    auto join = [&](std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) integer += runs[k];
    };
    if (marks.empty()) {
        join(1);
    } else if (marks.size() == 1 && marks[0].kind == Kind::kGroup && grouped(2)) {
        join(2);
    } else if (marks.size() == 1) {
        // One mark that cannot be a group separator here is the decimal mark,
        // unless it is a blank: nobody types a blank for a decimal point.
        if (isSpaceMark(marks[0].text)) return std::nullopt;
        // "0.5" in German arrives here: its "." is a group mark, but grouped(2) refuses the
        // leading zero, so "0" and "5" become integer and fraction.
        join(1);
        fraction = runs[1];
    } else {
        // With several marks, only the last may be something other than a group separator.
        // "1,000.5" in German stops here, since its first mark is the decimal one.
        for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
            if (marks[k].kind != Kind::kGroup) return std::nullopt;
        }
        if (marks.back().kind == Kind::kGroup && grouped(runs.size())) {
            join(runs.size());
        } else if (marks.back().kind == Kind::kDecimal && grouped(runs.size() - 1)) {
            // The last run is the fraction and is left out of the grouping check: "1.000,5" in
            // German checks "1" and "000", then gives "1000.5".
            join(runs.size() - 1);
            fraction = runs.back();
        } else {
            return std::nullopt;
        }
    }
    // A lone mark or sign has no digits and is refused, while "5." and ".5" pass and become "5"
    // and "0.5".
    if (integer.empty() && fraction.empty()) return std::nullopt;
    std::string plain = negative ? "-" : "";
    plain += integer.empty() ? "0" : integer;
    if (!fraction.empty()) plain += "." + fraction;
    return Decimal::tryParseStored(plain);
}

Decimal Culture::parseDecimal(std::string_view text) const {
    if (auto d = tryParseDecimal(text)) return *d;
    // tryParseDecimal trims its own copy of the view, so the message quotes the text as it was
    // passed, cut to 64 bytes.
    throw Error("not a decimal number: \"" + std::string(text.substr(0, 64)) + "\"");
}

std::string Culture::groupInteger(std::string_view digits) const {
    int primary = symbols_.primaryGrouping > 0 ? symbols_.primaryGrouping : 3;
    int secondary = symbols_.secondaryGrouping > 0 ? symbols_.secondaryGrouping : primary;
    std::string out;
    auto n = static_cast<int>(digits.size());
    // Group boundaries counted from the right: the primary group first, then the others.
    int next = primary;
    std::vector<int> cuts;
    // The strict comparison keeps a separator from landing before the first digit. For "1234567"
    // with sizes 3 and 2 the cuts are 4 and 2; read backwards below, they give 12, 34 and 567.
    while (next < n) {
        cuts.push_back(n - next);
        next += secondary;
    }
    std::size_t from = 0;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        out.append(digits.substr(from, static_cast<std::size_t>(*it) - from));
        out += symbols_.group;
        from = static_cast<std::size_t>(*it);
    }
    out.append(digits.substr(from));
    return out;
}

// plain is "[-]digits[.digits]"; gives it the culture's signs, separators and groups.
// Zero never carries a sign, whatever side of zero it was rounded from.
std::string Culture::localize(std::string_view plain, bool grouped) const {
    bool negative = !plain.empty() && plain[0] == '-';
    if (negative) plain.remove_prefix(1);
    // A text of only zeros and a point, such as "-0.00" from rounding -0.001 to two places, loses
    // its minus here.
    if (plain.find_first_not_of("0.") == std::string_view::npos) negative = false;
    std::size_t dot = plain.find('.');
    std::string_view integer = plain.substr(0, dot);
    std::string out = negative ? symbols_.minus : std::string();
    out += grouped ? groupInteger(integer) : std::string(integer);
    if (dot != std::string_view::npos) {
        out += symbols_.decimal;
        out.append(plain.substr(dot + 1));
    }
    return out;
}

std::string Culture::formatFixed(double value, int decimals) const {
    if (decimals < 0 || decimals > kMaxDecimals) throw Error("cannot write " + std::to_string(decimals) + " decimals");
    if (value != value) return "NaN";
    if (value == std::numeric_limits<double>::infinity()) return "\xE2\x88\x9E";
    if (value == -std::numeric_limits<double>::infinity()) return symbols_.minus + "\xE2\x88\x9E";
    // The largest double has 309 digits before the point, so 330 bytes beyond the decimals also
    // leave room for the sign and the point.
    std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
    return localize(buf, false);
}

std::string Culture::formatGrouped(double value, int decimals) const {
    // Infinities and NaN have no digits to group, and going through this culture's formatFixed
    // gives negative infinity its own minus sign.
    if (!std::isfinite(value)) return formatFixed(value, decimals);
    return localize(Culture::invariant().formatFixed(value, decimals), true);
}

std::string Culture::formatFixed(const Decimal& value, int decimals) const {
    if (decimals < 0 || decimals > kMaxDecimals) throw Error("cannot write " + std::to_string(decimals) + " decimals");
    // Rounding is asked for no more than kMaxScale places; places beyond that are filled with
    // zeros below.
    Decimal shown = value.rounded(std::min(decimals, Decimal::kMaxScale));
    std::string plain = shown.toString();
    int have = shown.scale();
    if (have < decimals) {
        // A whole number has no point yet: 7 with two decimals becomes "7." and then "7.00".
        if (have == 0) plain += '.';
        plain.append(static_cast<std::size_t>(decimals - have), '0');
    }
    return localize(plain, false);
}

std::string Culture::formatGrouped(const Decimal& value, int decimals) const {
    // localize looks for "-" and ".", so the number is first written by the invariant culture and
    // not with this culture's symbols.
    std::string fixed = Culture::invariant().formatFixed(value, decimals);
    return localize(fixed, true);
}

}  // namespace engine::text
