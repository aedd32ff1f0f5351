// Amounts are parsed from stored and typed texts: parsing must never crash, and what
// it accepts must print and parse back to itself. Arithmetic on what it accepts
// must stay consistent (or refuse with an error). The stored-amount reader must
// read every amount's stored text back exactly, with "." or "," alike, and agree
// with a culture's reader on texts without that culture's group separator.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/text/Culture.h"
#include "platform/text/Decimal.h"

using engine::text::Decimal;
using engine::text::NumberSymbols;

namespace {

const NumberSymbols& comma() {
    static const NumberSymbols s = [] {
        NumberSymbols n;
        n.decimal = ",";
        n.group = "\xE2\x80\xAF";
        n.minus = "\xE2\x88\x92";
        return n;
    }();
    return s;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void roundTrip(const Decimal& d, const NumberSymbols& s) {
    std::string text = d.toString(s);
    auto back = Decimal::tryParse(text, s);
    check(back.has_value());
    check(*back == d && back->scale() == d.scale() && back->toString(s) == text);
}

// What setCryptoAmount writes, and the same with a decimal comma as earlier builds
// wrote it under such a culture.
void storedRoundTrip(const Decimal& d) {
    std::string text = d.toString();
    for (int pass = 0; pass < 2; ++pass) {
        auto back = Decimal::tryParseStored(text);
        check(back.has_value());
        check(*back == d && back->scale() == d.scale() && back->toString() == d.toString());
        if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('|');
    std::string first = input.substr(0, cut);
    std::string second = cut == std::string::npos ? std::string("1") : input.substr(cut + 1);

    if (auto stored = Decimal::tryParseStored(first)) {
        storedRoundTrip(*stored);
        if (first.find(',') == std::string::npos) {
            auto typed = Decimal::tryParse(first);
            check(typed && *typed == *stored && typed->scale() == stored->scale());
        }
        if (first.find('.') == std::string::npos) {
            auto typed = Decimal::tryParse(first, comma());
            check(typed && *typed == *stored && typed->scale() == stored->scale());
        }
    }

    for (const NumberSymbols* s : {&NumberSymbols::invariant(), &comma()}) {
        auto a = Decimal::tryParse(first, *s);
        auto b = Decimal::tryParse(second, *s);
        if (a) {
            roundTrip(*a, *s);
            storedRoundTrip(*a);
        }
        if (!a || !b) continue;
        try {
            Decimal sum = *a + *b;
            check(sum == *b + *a);
            check(sum.scale() <= Decimal::kMaxScale);
            roundTrip(sum, *s);
        } catch (const std::exception&) {
        }
        try {
            Decimal product = *a * *b;
            check(product == *b * *a);
            roundTrip(product, *s);
        } catch (const std::exception&) {
        }
        check((*a - *a).isZero());
        check((*a < *b) == (*b > *a));
        check((*a == *b) == ((*a <=> *b) == 0));
        for (int places : {0, 2, 8, 28}) roundTrip(a->rounded(places), *s);
        (void)engine::text::Culture::invariant().formatGrouped(*a, 5);
    }
    return 0;
}
