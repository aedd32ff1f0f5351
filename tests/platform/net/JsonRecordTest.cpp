/*
 * Checks how JSON text is read into C++ records and written back. A record lists its members once,
 * in a jsonFields template that hands each name and member to a callable; reading and writing both
 * go through that list, and its order is the order of the output. The tests pin down name
 * matching, number ranges, nulls, dates, nesting depth and exact decimals, and what an error may
 * say. Reading is strict about kinds: a value of the wrong kind throws engine::Error instead of
 * being converted.
 */
#include <gtest/gtest.h>

#include "platform/net/JsonRecord.h"

namespace {

using engine::JsonValue;
using engine::readJson;
using engine::readJsonOrNull;
using engine::writeJson;

// The initialisers matter: a member that the text doesn't mention keeps them. minWithdrawal keeps
// the number's own characters, so no digit is lost to a floating-point type.
struct Chain {
    engine::JsonNumberText minWithdrawal;
    std::string symbol;
    std::int32_t decimals = 0;
    bool disabled = false;
    float baseReward = 0;
    template <typename F>
    void jsonFields(F&& field) {
        field("minWithdrawal", minWithdrawal);
        field("symbol", symbol);
        field("decimals", decimals);
        field("disabled", disabled);
        field("baseReward", baseReward);
    }
};

// Brings together the members Chain lacks: a list of records, a free-form value, a date and an
// optional. The nesting also gives errors a path to report.
struct Wrapper {
    std::string _id;
    std::vector<Chain> chains;
    engine::JsonValue anything;
    engine::JsonDateTime when;
    std::optional<std::int32_t> maybe;
    template <typename F>
    void jsonFields(F&& field) {
        field("_id", _id);
        field("chains", chains);
        field("anything", anything);
        field("when", when);
        field("maybe", maybe);
    }
};

// A record with set defaults, written without being read first, so the output shows the declared
// order and values.
struct Snapshot {
    std::int32_t zeta = 1;
    std::string alpha = "a";
    bool flag = true;
    // The ordered JSON type keeps the order of insertion, where the plain one would sort the
    // names.
    nlohmann::ordered_json DynamicProperties = nlohmann::ordered_json::object();
    std::vector<std::int32_t> list{3, 1};
    template <typename F>
    void jsonFields(F&& field) {
        field("zeta", zeta);
        field("alpha", alpha);
        field("flag", flag);
        field("DynamicProperties", DynamicProperties);
        field("list", list);
    }
};

// Has no constructor, so tests fill it with braces in declaration order; moving a member would
// change what those lists mean.
struct Small {
    std::string symbol;
    float baseReward = 0;
    template <typename F>
    void jsonFields(F&& field) {
        field("symbol", symbol);
        field("baseReward", baseReward);
    }
};

TEST(JsonRecord, MatchesNamesWithoutCaseIgnoresUnknownsAndKeepsZeroValues) {
    // The nested "extra" object is unknown to Chain, so the reader has to step over a whole
    // subtree and not only a single value.
    auto c = readJson<Chain>(R"({"SYMBOL":"LTC","Decimals":8,"colour":"blue","extra":{"deep":[1,2]}})");
    EXPECT_EQ(c.symbol, "LTC");
    EXPECT_EQ(c.decimals, 8);
    EXPECT_EQ(c.minWithdrawal.text, "");
    EXPECT_FALSE(c.disabled);
    EXPECT_EQ(c.baseReward, 0.0f);
    // The last of two members that differ only in case wins.
    EXPECT_EQ(readJson<Chain>(R"({"symbol":"A","Symbol":"B"})").symbol, "B");
}

TEST(JsonRecord, ReadsDecimalsFromTheNumbersOwnText) {
    // More digits than a double can hold, so the text has to come from the source and not from a
    // parsed number printed again.
    auto c =
        readJson<Chain>(R"({"minWithdrawal":0.1000000000000000055511151231257827,"baseReward":12.5,"disabled":true})");
    EXPECT_EQ(c.minWithdrawal.text, "0.1000000000000000055511151231257827");
    EXPECT_FLOAT_EQ(c.baseReward, 12.5f);
    EXPECT_TRUE(c.disabled);
    // Spellings that a round trip through a number would change: the sign of -0.0, the capital E
    // with its plus sign, and integers at or above the top of the unsigned 64-bit range.
    for (const char* n : {"1e-8", "-0.0", "123456789012345678901234567890", "18446744073709551615", "-12", "7E+2"}) {
        EXPECT_EQ(readJson<Chain>(std::string(R"({"minWithdrawal":)") + n + "}").minWithdrawal.text, n) << n;
    }
}

TEST(JsonRecord, IntegerMembersTakeWholeNumbersInRangeOnly) {
    struct Case {
        const char* number;
        bool ok;
        std::int32_t value;
    };
    // What counts is the value and not the spelling: 1.5e1 is 15 and passes, while 1.25e1 is 12.5
    // and fails; 12300e-2 is 123 and passes, while 123e-2 is 1.23 and fails. The exponent
    // 99999999999 doesn't fit 32 bits itself, yet with a zero in front the value is still 0.
    const Case cases[] = {
        {"0", true, 0},
        {"-2147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"0.5", false, 0},
        {"2.0", true, 2},
        {"1e3", true, 1000},
        {"1.5e1", true, 15},
        {"1.25e1", false, 0},
        {"-0", true, 0},
        {"1e99999999999", false, 0},
        {"0e99999999999", true, 0},
        {"123e-2", false, 0},
        {"12300e-2", true, 123},
    };
    for (const Case& c : cases) {
        std::string text = std::string(R"({"decimals":)") + c.number + "}";
        if (c.ok) {
            EXPECT_EQ(readJson<Chain>(text).decimals, c.value) << c.number;
        } else {
            EXPECT_THROW(readJson<Chain>(text), engine::Error) << c.number;
        }
    }
    std::int64_t big = 0;
    // The lowest value has a magnitude one above INT64_MAX, so reading it as a positive signed
    // number and then negating it would overflow.
    EXPECT_EQ(engine::json::integerFromText("-9223372036854775808", INT64_MIN, INT64_MAX, big),
              engine::json::IntegerFit::kFits);
    EXPECT_EQ(big, INT64_MIN);
    EXPECT_EQ(engine::json::integerFromText("9223372036854775808", INT64_MIN, INT64_MAX, big),
              engine::json::IntegerFit::kOutOfRange);
}

TEST(JsonRecord, AValueOfTheWrongKindIsAnErrorNamingTheMember) {
    // No kind is converted into another: "8" isn't a number, 1 isn't true, and null isn't zero for
    // a number or a text-kept number. The last two entries are whole documents that aren't
    // objects.
    const char* bad[] = {
        R"({"decimals":"8"})",
        R"({"decimals":null})",
        R"({"decimals":true})",
        R"({"symbol":5})",
        R"({"symbol":["LTC"]})",
        R"({"disabled":"true"})",
        R"({"disabled":1})",
        R"({"baseReward":"1.5"})",
        R"({"minWithdrawal":"0.1"})",
        R"({"minWithdrawal":null})",
        R"([])",
        R"("text")",
    };
    for (const char* b : bad) EXPECT_THROW(readJson<Chain>(b), engine::Error) << b;
    try {
        // The first element is valid, so the path must carry the right index, counted from zero:
        // chains[1].decimals.
        readJson<Wrapper>(R"({"chains":[{"symbol":"LTC"},{"decimals":0.5}]})");
        FAIL();
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find("chains[1].decimals"), std::string::npos) << e.what();
    }
}

TEST(JsonRecord, NullLeavesTextsListsAndOptionalsAtZero) {
    // Null is accepted here for a text, a list and an optional, while the free-form member keeps
    // its nested null as part of the value.
    auto w = readJson<Wrapper>(R"({"_id":null,"chains":null,"anything":{"a":[1,"x",null]},"maybe":null})");
    EXPECT_EQ(w._id, "");
    EXPECT_TRUE(w.chains.empty());
    EXPECT_FALSE(w.maybe);
    EXPECT_EQ(w.anything.dump(), R"({"a":[1,"x",null]})");
    // A document that is just null gives no value at all, with or without spaces around it, so a
    // caller can tell it from an empty record or list.
    EXPECT_FALSE(readJsonOrNull<Chain>("null"));
    EXPECT_FALSE(readJsonOrNull<std::vector<Chain>>(" null "));
    auto list = readJsonOrNull<std::vector<Chain>>(R"([{"symbol":"ETH"},{"symbol":"LTC","disabled":true}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1].symbol, "LTC");
    EXPECT_TRUE((*list)[1].disabled);
}

TEST(JsonRecord, DateTimesMustBeDateTimes) {
    // 29 February is valid because 2024 is a leap year, and the fraction .5 is read as 500
    // milliseconds, not 5.
    auto w = readJson<Wrapper>(R"({"when":"2024-02-29T23:59:58.5Z"})");
    EXPECT_EQ(w.when.year, 2024);
    EXPECT_EQ(w.when.day, 29);
    EXPECT_EQ(w.when.second, 58);
    EXPECT_EQ(w.when.millisecond, 500);
    EXPECT_TRUE(w.when.hasZone);
    // A space may stand in place of the T, and the offset +02:00 is kept as 120 minutes.
    auto offset = engine::JsonDateTime::parse("2024-05-01 10:20:30+02:00");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->offsetMinutes, 120);
    EXPECT_TRUE(engine::JsonDateTime::parse("2024-05-01"));
    // Each breaks one rule: 2023 has no 29 February, there is no month 13 and no hour 24, nothing
    // may follow the zone, and a decimal point needs digits after it.
    for (const char* bad : {"", "yesterday", "2023-02-29T00:00:00Z", "2024-13-01", "2024-05-01T24:00",
                            "2024-05-01T10:20:30Zjunk", "2024-05-01T10:20:30."}) {
        EXPECT_FALSE(engine::JsonDateTime::parse(bad)) << bad;
    }
    // Unlike a text or a list, a date has no empty form to fall back on, so null is an error.
    EXPECT_THROW(readJson<Wrapper>(R"({"when":null})"), engine::Error);
    EXPECT_THROW(readJson<Wrapper>(R"({"when":"soon"})"), engine::Error);
}

TEST(JsonRecord, MalformedTextIsAnError) {
    // Includes a trailing comma, two documents in one text, a number too large for a double, and
    // half of a surrogate pair, which stands for no character.
    const char* bad[] = {"",
                         "<html><body>502 Bad Gateway</body></html>",
                         "{",
                         R"({"a":1,})",
                         "[1,2",
                         "{} {}",
                         "NaN",
                         "1e400",
                         "{\"a\":\"\\ud800\"}"};
    for (const char* b : bad) EXPECT_THROW(JsonValue::parse(b), engine::Error) << b;
    // The closing brackets match the opening ones, so depth is the only reason to refuse this
    // text. Exactly kMaximumDepth levels must still parse.
    std::string deep(JsonValue::kMaximumDepth + 1, '[');
    EXPECT_THROW(JsonValue::parse(deep + std::string(JsonValue::kMaximumDepth + 1, ']')), engine::Error);
    std::string ok(JsonValue::kMaximumDepth, '[');
    EXPECT_NO_THROW(JsonValue::parse(ok + std::string(JsonValue::kMaximumDepth, ']')));
}

// A reply can carry a secret and these errors reach the log: they say where and what
// kind, never the text.
TEST(JsonRecord, ErrorsNameWhereAndWhatButNeverTheText) {
    struct Case {
        std::string text;
        const char* mentions;  // what the error does say
    };
    const Case cases[] = {
        {R"({"base_reward":1,"dynamic_key":"SECRETKEY" x})", "at byte"},
        {R"({"symbol":"SECRETKEY)", "missing closing quote"},
        {"{\"symbol\":\"SECRETKEY\x01\"}", "control character"},
        {R"({"symbol":"SECRETKEY\q"})", "at byte"},
        {R"(["SECRETKEY", SECRETKEY])", "invalid literal"},
        {R"({"SECRETKEY" 1})", "at byte"},
        {R"({"chains":[{"decimals":0.987654321}]})", "chains[0].decimals"},
        {R"({"chains":[{"decimals":98765432109876543210}]})", "chains[0].decimals"},
        {R"({"chains":[{"baseReward":1e987654321}]})", "overflow"},
        {R"({"when":"SECRETKEY"})", "when"},
    };
    for (const Case& c : cases) {
        try {
            readJson<Wrapper>(c.text);
            // Records the failure and lets the remaining cases run, where FAIL() would leave the
            // test.
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const engine::Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
            // The digits count as secret too: the refused numbers contain 987654321, so an error
            // that quoted the number would be caught here.
            for (const char* secret : {"SECRETKEY", "987654321"}) {
                EXPECT_EQ(what.find(secret), std::string::npos) << what;
            }
        }
    }
}

TEST(JsonRecord, WritesCompactWithMembersInOrder) {
    Chain c;
    c.symbol = "L\"TC";
    c.decimals = 8;
    c.baseReward = 0.1f;
    Snapshot s;
    s.DynamicProperties["LEVEL_2"] = "x";
    // Added after LEVEL_2 on purpose: sorting the names as text would put LEVEL_10 first.
    s.DynamicProperties["LEVEL_10"] = "y";
    EXPECT_EQ(writeJson(s),
              R"({"zeta":1,"alpha":"a","flag":true,"DynamicProperties":{"LEVEL_2":"x","LEVEL_10":"y"},"list":[3,1]})");
    Small small{"L\"TC", 0.1f};
    // The float 0.1f is written with the short digits that read back to the same float; widened to
    // a double it would come out as 0.10000000149011612.
    EXPECT_EQ(writeJson(small), R"({"symbol":"L\"TC","baseReward":0.1})");
    // Invalid UTF-8 in a stored text must not make the writer throw.
    small.symbol = "\xFF";
    EXPECT_NO_THROW(writeJson(small));
}

}  // namespace

namespace {

// Reads the same JSON number as Chain, but into a decimal type that calculates, so digits beyond
// its precision are rounded and not kept as text.
struct Amount {
    engine::text::Decimal minWithdrawal;
    template <typename F>
    void jsonFields(F&& field) {
        field("minWithdrawal", minWithdrawal);
    }
};

TEST(JsonRecord, DecimalMembersAreExactAndKeepTheirScale) {
    struct Case {
        const char* json;
        const char* decimal;
    };
    // Trailing zeros are part of the value, so 1.50 stays 1.50, and an exponent is worked into the
    // digits: 12.5E+1 becomes 125. Fraction digits beyond the precision are rounded: the long
    // 0.99...95 carries all the way up to 1, and 1e-40 shrinks to a zero that keeps its decimal
    // places.
    const Case cases[] = {
        {"0.1", "0.1"},
        {"1.50", "1.50"},
        {"-2.000", "-2.000"},
        {"1e-8", "0.00000001"},
        {"12.5E+1", "125"},
        {"7e2", "700"},
        {"0", "0"},
        {"0.000", "0.000"},
        {"9999999999999999999999999999", "9999999999999999999999999999"},
        {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231"},
        {"1.00000000000000000000000000005", "1.000000000000000000000000000"},
        {"1.00000000000000000000000000015", "1.000000000000000000000000000"},
        {"1.000000000000000000000000000150001", "1.000000000000000000000000000"},
        {"0.99999999999999999999999999995", "1.000000000000000000000000000"},
        {"1e-40", "0.0000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        auto a = readJson<Amount>(std::string(R"({"minWithdrawal":)") + c.json + "}");
        EXPECT_EQ(a.minWithdrawal.toString(), c.decimal) << c.json;
    }
    // Excess fraction digits are rounded, but a number too large has no near value to fall back
    // on, so 1e28 is refused in either spelling. A quoted number, null and true are refused as the
    // wrong kind.
    for (const char* bad : {"10000000000000000000000000000", "1e28", R"("0.5")", "null", "true"}) {
        EXPECT_THROW(readJson<Amount>(std::string(R"({"minWithdrawal":)") + bad + "}"), engine::Error) << bad;
    }
}

}  // namespace
