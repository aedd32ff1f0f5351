/*
 * Checks decimal numbers mostly by their printed text: a table gives the input and the expected
 * toString(), so a lost trailing zero fails here although comparison by value would let it pass.
 * The limits that run through the tests are 28 digits and 28 decimals. Parsing and fromParts
 * refuse what lies beyond them, while a sum or product first gives up decimals and throws when its
 * whole digits still do not fit. Two ways of rounding are kept apart: half to even inside
 * arithmetic, half away from zero in rounded().
 */
#include <gtest/gtest.h>

#include "platform/base/Error.h"
#include "platform/text/Decimal.h"

using engine::text::Decimal;
using engine::text::NumberSymbols;

namespace {

// Uses the throwing parse with the default symbols, so a mistyped literal ends the test with an
// error instead of giving a wrong operand.
Decimal d(std::string_view s) { return Decimal::parse(s); }

}  // namespace

TEST(Decimal, ParseAndPrintKeepTheScale) {
    struct Case {
        const char* in;
        const char* out;
        int scale;
    };
    // The scale is the number of decimals as written, trailing zeros included: "0.50" has 2 and
    // "5." has 0. A zero before the point does not use up one of the 28 digits, so "0." may be
    // followed by 28 nines.
    const Case cases[] = {
        {"0", "0", 0},
        {"0.50", "0.50", 2},
        {"-0.50", "-0.50", 2},
        {"+7", "7", 0},
        {"-0.00", "0.00", 2},  // zero has no sign
        {"12345.12345678", "12345.12345678", 8},
        {".5", "0.5", 1},
        {"5.", "5", 0},
        {"007.10", "7.10", 2},
        {"  42 \n", "42", 0},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001", 28},
        {"9999999999999999999999999999", "9999999999999999999999999999", 0},
        {"-9999999999999999999999999999", "-9999999999999999999999999999", 0},
        {"0.9999999999999999999999999999", "0.9999999999999999999999999999", 28},
        {"1,234,567.5", "1234567.5", 1},
        {"00000000000000000000000000000001", "1", 0},  // leading zeros are not significant
    };
    for (const auto& c : cases) {
        Decimal v = d(c.in);
        EXPECT_EQ(v.toString(), c.out) << c.in;
        EXPECT_EQ(v.scale(), c.scale) << c.in;
    }
}

TEST(Decimal, RejectsWhatIsNotANumberOrTooLong) {
    // A comma is accepted between digits of the whole part: ",5", "1," and "1,.5" lack a digit on
    // one side, and "1.5,0" has it after the point. Trailing zeros count as digits because they
    // carry the scale, so a 1 with 28 zero decimals is refused although its value is small.
    for (const char* bad : {"",
                            " ",
                            "-",
                            "+",
                            ".",
                            "1.2.3",
                            "1e5",
                            "abc",
                            "12a",
                            "--1",
                            "1 000",
                            "0x10",
                            ",5",
                            "1,",
                            "1,.5",
                            "1.5,0",
                            "10000000000000000000000000000",    // 29 digits
                            "1.0000000000000000000000000000",   // 29 digits, 28 decimals
                            "0.00000000000000000000000000001",  // 29 decimals
                            "NaN",
                            "inf",
                            "1-"}) {
        EXPECT_FALSE(Decimal::tryParse(bad).has_value()) << bad;
    }
    // The same refusal has two forms: tryParse returns an empty optional, parse throws.
    EXPECT_THROW(Decimal::parse("x1"), engine::Error);
}

TEST(Decimal, ParsesWithOtherSymbols) {
    NumberSymbols comma;
    comma.decimal = ",";
    comma.group = ".";
    // Three bytes in UTF-8, so a symbol has to be matched as a string and not as one char.
    comma.minus = "\xE2\x88\x92";  // U+2212
    EXPECT_EQ(Decimal::parse("1.234,50", comma).toString(), "1234.50");
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows: "\x920" would be read as one escape.
    EXPECT_EQ(Decimal::parse("\xE2\x88\x92"
                             "0,5",
                             comma)
                  .toString(comma),
              "\xE2\x88\x92"
              "0,5");
    // The ASCII hyphen is still read when the symbols name another minus, and toString() without
    // symbols prints the plain form.
    EXPECT_EQ(Decimal::parse("-0,5", comma).toString(), "-0.5");
    // Groups are not counted: a separator between digits is enough, as typed amounts go.
    EXPECT_EQ(Decimal::parse("0.5,1", comma).toString(), "5.1");
    NumberSymbols spaced = comma;
    spaced.group = "\xE2\x80\xAF";  // narrow no-break space
    EXPECT_EQ(Decimal::parse("12\xE2\x80\xAF"
                             "345,6",
                             spaced)
                  .toString(),
              "12345.6");
}

TEST(Decimal, StoredAmountsReadOnlyDigitsAndOneSeparator) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    };
    // Either separator is the decimal point here, whatever the culture, but it may come once and
    // needs a digit on both sides. "1,234.50" is therefore refused for its second separator
    // instead of being read as grouped.
    const Case cases[] = {
        {"12.50000000", "12.50000000"},
        {"12,50000000", "12.50000000"},  // a decimal-comma culture's writing
        {"0", "0"},
        {"-0.50", "-0.50"},
        {"0,000000000000000000", "0.000000000000000000"},
        {"9999999999999999999999999999", "9999999999999999999999999999"},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
        // The group separators that made 12.5 read as 125000000 under another culture.
        {"1,234.50", nullptr},
        {"1.234,50", nullptr},
        {"1.234.567", nullptr},
        {"12\xE2\x80\xAF"
         "345,6",
         nullptr},
        {"1 000", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {".5", nullptr},
        {"5.", nullptr},
        {",", nullptr},
        {"+1", nullptr},
        {"\xE2\x88\x92"
         "1",
         nullptr},
        {" 1", nullptr},
        {"1\n", nullptr},
        {"1e5", nullptr},
        {"--1", nullptr},
        {"10000000000000000000000000000", nullptr},    // 29 digits
        {"0.00000000000000000000000000001", nullptr},  // 29 decimals
    };
    for (const auto& c : cases) {
        auto v = Decimal::tryParseStored(c.in);
        if (c.out == nullptr) {
            EXPECT_FALSE(v.has_value()) << c.in;
        } else {
            // The word "refused" stands in for an empty optional, so a wrong refusal fails with a
            // readable message and nothing empty is dereferenced.
            EXPECT_EQ(v ? v->toString() : "refused", c.out) << c.in;
        }
    }
    try {
        Decimal::parseStored("SECRET 12");
        // Without this line the test would pass if the text were accepted, since the check on the
        // message sits in the catch block.
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
    }
}

TEST(Decimal, ArithmeticKeepsTheLargerScale) {
    struct Case {
        const char *a, *op, *b, *out;
    };
    // A sum takes the larger scale, so "5.00" - "5" prints "0.00"; a product adds the scales, so
    // 1.5 * 1.5 has 1 + 1 = 2 decimals. On a tie past 28 digits the last digit kept ends up even:
    // a final 0 stays, a final 1 becomes 2, and 0.51 is no tie and goes up.
    const Case cases[] = {
        {"0.50", "+", "0.5", "1.00"},
        {"1", "+", "0.001", "1.001"},
        {"12345.12345678", "+", "0.00000375", "12345.12346053"},
        {"0.1", "-", "0.3", "-0.2"},
        {"5.00", "-", "5", "0.00"},
        {"-2.5", "+", "2.5", "0.0"},
        {"-1.25", "-", "-0.75", "-0.50"},
        {"1.5", "*", "1.5", "2.25"},
        {"0.001", "*", "100000000", "100000.000"},
        {"-3", "*", "0.5", "-1.5"},
        {"-3", "*", "0", "0"},
        {"999999999999999999999999999", "+", "0.5", "999999999999999999999999999.5"},
        // past 28 digits the fraction gives way, rounded half to even
        {"1000000000000000000000000000", "+", "0.5", "1000000000000000000000000000"},
        {"1000000000000000000000000001", "+", "0.5", "1000000000000000000000000002"},
        {"1000000000000000000000000000", "+", "0.51", "1000000000000000000000000001"},
        {"999999999999999999999999999.9", "+", "0.05", "1000000000000000000000000000"},  // the carry adds a digit
        {"1000000000000000000000000000", "+", "0.0000000000000000000000000001", "1000000000000000000000000000"},
        {"0.0000000000000001", "*", "0.0000000000000001", "0.0000000000000000000000000000"},
        {"0.0000000000000003", "*", "0.0000000000000005", "0.0000000000000000000000000000"},
        {"0.00000000000005", "*", "0.000000000000003", "0.0000000000000000000000000002"},  // 1.5e-28 -> 2e-28
    };
    for (const auto& c : cases) {
        Decimal a = d(c.a), b = d(c.b);
        // Any operator other than '+' or '-' multiplies.
        Decimal r = *c.op == '+' ? a + b : *c.op == '-' ? a - b : a * b;
        EXPECT_EQ(r.toString(), c.out) << c.a << c.op << c.b;
    }
    // The half is a tie on an odd 9, so it rounds up to 10^28, which has 29 digits and no decimals
    // left to drop.
    EXPECT_THROW(d("9999999999999999999999999999") + d("0.5"), engine::Error);
    EXPECT_THROW(d("9999999999999999999999999999") + d("1"), engine::Error);
    // 10^16 * 10^12 is 10^28, one digit too many.
    EXPECT_THROW(d("10000000000000000") * d("1000000000000"), engine::Error);
}

TEST(Decimal, ComparesByValue) {
    EXPECT_EQ(d("0.50"), d("0.5"));
    EXPECT_EQ(d("0.000"), Decimal());
    EXPECT_LT(d("-1"), d("0.0001"));
    EXPECT_LT(d("-1.01"), d("-1.001"));
    // Written with one decimal, the left side would need 29 digits, so the comparison must not
    // fail or round at the 28-digit limit.
    EXPECT_GT(d("9999999999999999999999999999"), d("999999999999999999999999999.9"));
    EXPECT_GT(d("0.0000000000000000000000000002"), d("0.0000000000000000000000000001"));
    EXPECT_NE(d("0.1"), d("0.10000000000000000000000001"));
}

TEST(Decimal, RoundsHalfAwayFromZeroForShowing) {
    // Half to even would give 0.12 here; this is where the two ways of rounding part.
    EXPECT_EQ(d("0.125").rounded(2).toString(), "0.13");
    EXPECT_EQ(d("-0.125").rounded(2).toString(), "-0.13");
    EXPECT_EQ(d("0.124999").rounded(2).toString(), "0.12");
    // The carry runs through to the whole part, and the two decimals stay.
    EXPECT_EQ(d("9.995").rounded(2).toString(), "10.00");
    EXPECT_EQ(d("0.5").rounded(4).toString(), "0.5");  // never pads
    EXPECT_EQ(d("-0.004").rounded(2).toString(), "0.00");
}

TEST(Decimal, ConvertsToTheNearestFloat) {
    EXPECT_EQ(d("0.1").toFloat(), 0.1f);
    // Exact equality is meant: the literal is already the float nearest to the written number, and
    // a neighbouring float would fail.
    EXPECT_EQ(d("0.00000375").toFloat(), 0.00000375f);
    EXPECT_EQ(d("12345.12345678").toDouble(), 12345.12345678);
    EXPECT_EQ(d("-2.5").toDouble(), -2.5);
}

TEST(Decimal, FromPartsChecksItsRange) {
    EXPECT_EQ(Decimal::fromParts(50, 2).toString(), "0.50");
    EXPECT_THROW(Decimal::fromParts(1, 29), engine::Error);
    EXPECT_THROW(Decimal::fromParts(1, -1), engine::Error);
    Decimal::Int128 big = 1;
    // Leaves 10^28, the first whole number out of range; one less is 28 nines, the largest that
    // fits.
    for (int i = 0; i < 28; ++i) big *= 10;
    EXPECT_THROW(Decimal::fromParts(big, 0), engine::Error);
    EXPECT_NO_THROW(Decimal::fromParts(big - 1, 0));
}
