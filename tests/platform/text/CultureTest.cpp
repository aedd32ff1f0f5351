/*
 * Checks how numbers and dates are written and read in several cultures, by comparing literal
 * texts. A locale name builds a Culture, whose symbols then shape formatted text and decide how
 * typed text is read back. Amounts appear both as double and as Decimal, and the two round ties
 * differently. One test changes the process's environment and the shared current culture, so it
 * puts both back before it ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/base/Error.h"
#include "platform/text/Culture.h"

using engine::text::Culture;
using engine::text::Decimal;

TEST(Culture, SeparatorsOfCommonCultures) {
    struct Case {
        const char* locale;
        const char* name;
        const char* decimal;
        const char* group;
    };
    // Encoding and modifier suffixes are dropped and an underscore becomes a hyphen, so
    // "es_ES.UTF-8@euro" is named "es-ES". Both "" and "C" give a culture with an empty name. The
    // French group separator takes several bytes, so a separator has to be held as a string.
    const Case cases[] = {
        {"", "", ".", ","},
        {"C", "", ".", ","},
        {"en_US.UTF-8", "en-US", ".", ","},
        {"de_DE", "de-DE", ",", "."},
        {"es_ES.UTF-8@euro", "es-ES", ",", "."},
        {"fr-FR", "fr-FR", ",", "\xE2\x80\xAF"},
        {"ar_EG", "ar-EG", ".", ","},  // ASCII digits and their separators
    };
    for (const auto& c : cases) {
        Culture culture(c.locale);
        EXPECT_EQ(culture.name(), c.name) << c.locale;
        EXPECT_EQ(culture.symbols().decimal, c.decimal) << c.locale;
        EXPECT_EQ(culture.symbols().group, c.group) << c.locale;
    }
}

TEST(Culture, FixedAndGroupedText) {
    Culture en("en_US"), de("de_DE"), inv = Culture::invariant(), hi("hi_IN");
    EXPECT_EQ(en.formatFixed(0.0, 6), "0.000000");
    EXPECT_EQ(de.formatFixed(0.0, 6), "0,000000");
    EXPECT_EQ(en.formatFixed(static_cast<double>(0.00000375f), 8), "0.00000375");
    EXPECT_EQ(de.formatFixed(1234567.5, 2), "1234567,50");
    EXPECT_EQ(en.formatFixed(-0.0000001, 6), "0.000000");  // no sign on a zero
    EXPECT_EQ(en.formatFixed(-2.5, 1), "-2.5");
    EXPECT_EQ(en.formatFixed(2.5, 0), "2");  // the exact binary value, ties to even
    EXPECT_EQ(en.formatGrouped(12.5, 5), "12.50000");
    EXPECT_EQ(en.formatGrouped(1000.0, 5), "1,000.00000");
    EXPECT_EQ(de.formatGrouped(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(inv.formatGrouped(-999.0, 0), "-999");
    EXPECT_EQ(inv.formatGrouped(-1000.0, 0), "-1,000");
    // The last three digits form one group and those above go in pairs.
    EXPECT_EQ(hi.formatGrouped(12345678.0, 0), "1,23,45,678");

    Decimal amount = Decimal::parse("1234567.125");
    EXPECT_EQ(en.formatGrouped(amount, 5), "1,234,567.12500");
    // A tie in a Decimal does not go to the even digit as the double 2.5 does above: 1234567.125
    // becomes ,13 where ties to even would give ,12.
    EXPECT_EQ(de.formatFixed(amount, 2), "1234567,13");
    EXPECT_EQ(de.formatFixed(Decimal::parse("3"), 2), "3,00");
    EXPECT_EQ(en.formatFixed(Decimal::parse("0.5"), 30), "0.500000000000000000000000000000");
    // With no number of places given, the Decimal's own are kept, trailing zero included.
    EXPECT_EQ(de.formatDecimal(Decimal::parse("0.50")), "0,50");
    EXPECT_THROW(en.formatFixed(1.0, -1), engine::Error);
}

TEST(Culture, ParsesItsOwnTexts) {
    Culture de("de_DE"), en("en_US"), fr("fr_FR");
    EXPECT_EQ(de.parseDecimal("1.234,50").toString(), "1234.50");
    EXPECT_EQ(de.parseDecimal(de.formatFixed(0.00000375, 8)).toString(), "0.00000375");
    EXPECT_EQ(en.parseDecimal("1,234.50").toString(), "1234.50");
    EXPECT_EQ(fr.parseDecimal(fr.formatGrouped(1234.5, 2)).toString(), "1234.50");
    EXPECT_EQ(de.parseDecimal("0,5"), en.parseDecimal("0.5"));
    EXPECT_EQ(de.parseDecimal("-1.234.567,5").toString(), "-1234567.5");
    EXPECT_EQ(Culture("hi_IN").parseDecimal("1,23,45,678.5").toString(), "12345678.5");
    // Above the last three digits this culture groups in pairs, so the three digits of "345"
    // refuse the whole text.
    EXPECT_FALSE(Culture("hi_IN").tryParseDecimal("12,345,678.5"));
    EXPECT_THROW(de.parseDecimal("1e-3"), engine::Error);
}

// A typed amount means what the player meant in each culture: a group separator
// only where the culture's grouping puts one, a lone mark that cannot group is the
// decimal mark, anything else is refused rather than read as another number.
TEST(Culture, TypedAmountsReadAsMeant) {
    // The order matters: a locale's index here picks its column in each case's expected array.
    const char* locales[] = {"de_DE", "fr_FR", "ru_RU", "en_US", "pt"};
    struct Case {
        const char* text;
        const char* expected[5];  // nullptr: refused
    };
    // In de_DE the period groups, so "1.500" is 1500. In "0.5" too few digits follow it, and in
    // "0.002" a lone zero leads, so there it is the decimal mark. In en_US the period is the
    // decimal mark anyway, and 1.500 keeps its zeros.
    const Case cases[] = {
        {"0.5", {"0.5", "0.5", "0.5", "0.5", "0.5"}},
        {"0,5", {"0.5", "0.5", "0.5", "0.5", "0.5"}},
        {"1.500", {"1500", "1.500", "1.500", "1.500", "1500"}},
        {"1,500", {"1.500", "1.500", "1.500", "1500", "1.500"}},
        {"1.000,5", {"1000.5", nullptr, nullptr, nullptr, "1000.5"}},
        {"1,000.5", {nullptr, nullptr, nullptr, "1000.5", nullptr}},
        {"1 000,5", {nullptr, "1000.5", "1000.5", nullptr, nullptr}},
        {".5", {"0.5", "0.5", "0.5", "0.5", "0.5"}},
        {"5.", {"5", "5", "5", "5", "5"}},
        {"1.2.3", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"0.002", {"0.002", "0.002", "0.002", "0.002", "0.002"}},
        {"2.5", {"2.5", "2.5", "2.5", "2.5", "2.5"}},
        {"1.000.000", {"1000000", nullptr, nullptr, nullptr, "1000000"}},
        {"10.00", {"10.00", "10.00", "10.00", "10.00", "10.00"}},
        {"1..5", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {",", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"1 5", {nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"0.5 LTC", {nullptr, nullptr, nullptr, nullptr, nullptr}},
    };
    for (std::size_t l = 0; l < std::size(locales); ++l) {
        const Culture culture(locales[l]);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locales[l]) + " \"" + c.text + "\"");
            const auto read = culture.tryParseDecimal(c.text);
            if (c.expected[l] == nullptr) {
                // The streamed text is evaluated only on failure, which is when there is a value
                // to dereference.
                EXPECT_FALSE(read.has_value()) << read->toString();
            } else {
                // An ASSERT, because the next line dereferences the result.
                ASSERT_TRUE(read.has_value());
                EXPECT_EQ(read->toString(), c.expected[l]);
            }
        }
        // What the culture writes it reads back.
        EXPECT_EQ(culture.parseDecimal(culture.formatGrouped(1234567.25, 2)).toString(), "1234567.25") << locales[l];
    }
}

TEST(Culture, CurrentFollowsTheEnvironmentAndCanBeSet) {
    const char* saved = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string keep = saved ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(Culture::environmentLocale(), "de_DE.UTF-8");
    Culture::setCurrent(Culture::environmentLocale());
    EXPECT_EQ(Culture::current().symbols().decimal, ",");
    Culture::setCurrent("en_GB");
    EXPECT_EQ(Culture::current().name(), "en-GB");
    // An unset variable is not the same as an empty one, so each is restored in its own way.
    if (saved) {
        setenv("LC_ALL", keep.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    Culture::setCurrent("");
}

TEST(Culture, DateAndTimeText) {
    using namespace std::chrono;
    // Day and month differ and the hour is past noon, so a swapped date order or a wrong 12 or 24
    // hour clock shows.
    auto when = sys_days{year{2024} / 3 / 1} + hours{21} + minutes{5} + seconds{7};
    std::string en = Culture("en_US").formatDateTime(when, "UTC");
    EXPECT_NE(en.find("3/1/24"), std::string::npos) << en;
    EXPECT_NE(en.find("9:05:07"), std::string::npos) << en;
    std::string de = Culture("de_DE").formatDateTime(when, "UTC");
    EXPECT_NE(de.find("01.03.24"), std::string::npos) << de;
    EXPECT_NE(de.find("21:05:07"), std::string::npos) << de;
    EXPECT_EQ(Culture::invariant().formatDateTime(when, "UTC"), "03/01/2024 21:05:07");
    // With three arguments the middle one is the pattern and the zone comes last. The pattern's hh
    // counts twelve hours whatever the culture, so 21 is written 09 even in German.
    EXPECT_EQ(Culture("de_DE").formatDateTime(when, "yyyy-MM-dd hh:mm:ss", "UTC"), "2024-03-01 09:05:07");
    // Madrid is an hour ahead of UTC on this winter date: 22:05, written 10:05.
    EXPECT_EQ(Culture("en_US").formatDateTime(when, "yyyy-MM-dd hh:mm:ss", "Europe/Madrid"), "2024-03-01 10:05:07");
    EXPECT_THROW(Culture("en_US").formatDateTime(when, "Not/AZone"), engine::Error);
}
