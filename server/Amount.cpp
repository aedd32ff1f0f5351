/*
 * Compares, shifts and normalizes decimal amounts as digit strings. Most of the work rests on
 * split(), which cuts a text at its point and drops the zeros that do not count, so equal values
 * give equal parts. Apart from isPlainDecimal() and parseStoredBalance(), which do the checking,
 * the functions expect text that has already passed as a plain decimal.
 */
#include "server/Amount.h"

#include <algorithm>

namespace server {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Parts {
    std::string whole;     // no leading zeros ("" for zero)
    std::string fraction;  // no trailing zeros
};

Parts split(std::string_view text) {
    std::size_t dot = text.find('.');
    std::string whole(text.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1));
    // For all zeros the search finds nothing and returns npos; the minimum turns that into the
    // full length, and the whole part becomes empty. "007.50" gives "7" and "5".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    return {whole, fraction};
}

}  // namespace

bool isPlainDecimal(std::string_view text) {
    // A digit at both ends rules out ".5" and "5." before the loop.
    if (text.empty() || !isDigit(text.front()) || !isDigit(text.back())) return false;
    bool dot = false;
    for (char c : text) {
        if (c == '.') {
            if (dot) return false;
            dot = true;
        } else if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// Counts the digits as written, trailing zeros included: "0.50" has 2.
int fractionDigits(std::string_view plainDecimal) {
    std::size_t dot = plainDecimal.find('.');
    return dot == std::string_view::npos ? 0 : static_cast<int>(plainDecimal.size() - dot - 1);
}

bool isZero(std::string_view plainDecimal) {
    return std::all_of(plainDecimal.begin(), plainDecimal.end(), [](char c) { return c == '0' || c == '.'; });
}

int significantDigits(std::string_view plainDecimal) {
    Parts p = split(plainDecimal);
    std::string digits = p.whole + p.fraction;
    // With an empty whole part the fraction's own leading zeros come first and must go as well.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return static_cast<int>(digits.size());
}

int compareAmounts(std::string_view a, std::string_view b) {
    Parts x = split(a), y = split(b);
    // Without leading zeros, the longer whole part is the larger number; at equal length, text
    // order is number order.
    if (x.whole.size() != y.whole.size()) return x.whole.size() < y.whole.size() ? -1 : 1;
    if (int c = x.whole.compare(y.whole); c != 0) return c < 0 ? -1 : 1;
    std::size_t n = std::max(x.fraction.size(), y.fraction.size());
    // Padding to one length makes text order hold for fractions too: 0.5 against 0.45 compares
    // "50" with "45".
    x.fraction.resize(n, '0');
    y.fraction.resize(n, '0');
    int c = x.fraction.compare(y.fraction);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string normalizeAmount(std::string_view plainDecimal) {
    Parts p = split(plainDecimal);
    std::string out = p.whole.empty() ? "0" : p.whole;
    if (!p.fraction.empty()) out += "." + p.fraction;
    return out;
}

std::string shiftAmount(std::string_view plainDecimal, int places) {
    Parts p = split(plainDecimal);
    std::string digits = p.whole + p.fraction;
    // The value is digits × 10^exponent.
    long exponent = places - static_cast<long>(p.fraction.size());
    if (exponent >= 0) {
        if (digits.find_first_not_of('0') == std::string::npos) return "0";
        return normalizeAmount(digits + std::string(static_cast<std::size_t>(exponent), '0'));
    }
    auto fractionLength = static_cast<std::size_t>(-exponent);
    // Pads so that one digit is left before the point. "12.5" shifted by -3 has the digits "125"
    // and exponent -4; two zeros make "00125", which is cut into "0.0125".
    if (digits.size() <= fractionLength) digits.insert(0, fractionLength - digits.size() + 1, '0');
    std::size_t point = digits.size() - fractionLength;
    return normalizeAmount(digits.substr(0, point) + '.' + digits.substr(point));
}

std::optional<std::string> parseStoredBalance(std::string_view text) {
    std::string plain(text);
    std::size_t comma = plain.find(',');
    if (comma != std::string::npos) {
        // A comma is read as the decimal point, so "1,234" means 1.234. Both signs together would
        // mean grouping and are refused; a second comma fails the check below.
        if (plain.find('.') != std::string::npos) return std::nullopt;
        plain[comma] = '.';
    }
    if (!isPlainDecimal(plain)) return std::nullopt;
    return plain;
}

}  // namespace server
