/*
 * One index walks the text from sign to integer digits, fraction and exponent, and the scan
 * succeeds only when it stops exactly at the end. "-12.5e3" leaves the digits "125" and the
 * exponent 3 - 1 = 2.
 */
#include "platform/text/ScientificNumber.h"

namespace engine::text {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<ScientificNumber> ScientificNumber::scan(std::string_view text) {
    ScientificNumber n;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        n.negative = true;
        ++i;
    }
    while (i < text.size() && isDigit(text[i])) n.digits += text[i++];
    std::int64_t fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            n.digits += text[i++];
            ++fractionDigits;
        }
    }
    if (n.digits.empty()) return std::nullopt;
    std::int64_t written = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        bool any = false;
        while (i < text.size() && isDigit(text[i])) {
            // From 100000 on, further digits are still consumed but no longer added, so the value
            // peaks at 999999 and a very long exponent cannot overflow.
            if (written < 100000) written = written * 10 + (text[i] - '0');
            ++i;
            any = true;
        }
        if (!any) return std::nullopt;
        if (negative) written = -written;
    }
    if (i != text.size()) return std::nullopt;
    n.exponent = written - fractionDigits;
    return n;
}

}  // namespace engine::text
