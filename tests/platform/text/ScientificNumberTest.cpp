/*
 * Checks that the scanner splits a number's text into sign, digits and a power of ten without
 * working out a value, with one table for both accepted and refused texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/ScientificNumber.h"

namespace {

using engine::text::ScientificNumber;

// The defaults let a refused case give just its text and false.
struct Case {
    const char* text;
    bool read;
    bool negative = false;
    std::string digits = {};
    std::int64_t exponent = 0;
};

TEST(ScientificNumber, TakesTheNumberApartWithoutRounding) {
    // The exponent belongs to the last digit kept: "-12.5e3" has one decimal, so it is 125 with 3
    // - 1 = 2.
    const Case cases[] = {
        {"-12.5e3", true, true, "125", 2},
        {"0.000", true, false, "0000", -3},  // zeros kept: the reader of decimals keeps the scale
        {"120E-2", true, false, "120", -2},
        {"7e+1", true, false, "7", 1},
        {"5.", true, false, "5", 0},
        {".5", true, false, "5", -1},
        {"1e999999999999", true, false, "1", 999999},  // bounded, beyond every reader
        {"", false},
        {"-", false},
        {".", false},
        {"1e", false},
        {"1e+", false},
        {"1.2.3", false},
        {"12 ", false},
        {"+1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ScientificNumber> n = ScientificNumber::scan(c.text);
        ASSERT_EQ(n.has_value(), c.read);
        // A refused text has no parts to compare.
        if (!n) continue;
        EXPECT_EQ(n->negative, c.negative);
        EXPECT_EQ(n->digits, c.digits);
        EXPECT_EQ(n->exponent, c.exponent);
    }
}

}  // namespace
