/*
 * Checks percent escaping of text, its lenient and strict reversal, form encoding and decoding,
 * and the splitting of absolute http and https addresses. Literal expectations stand beside the
 * round trips, because a mistake made alike in both directions would cancel out in a round trip
 * alone. Strict decoding and parsing give a result that tests false on refusal.
 */
#include <gtest/gtest.h>

#include "platform/base/Uri.h"

namespace {

TEST(UriEscape, KeepsOnlyUnreservedCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Escaping goes byte by byte with uppercase hex, so a two-byte character gives two escapes. A
    // percent sign is escaped too: "%41" becomes "%2541" and decodes back to "%41", not to "A".
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"Fizz marrow", "Fizz%20marrow"},
        {"a+b&c=d?e#f/g", "a%2Bb%26c%3Dd%3Fe%23f%2Fg"},
        {"%41", "%2541"},
        {"\xC3\xBC\xE2\x82\xAC", "%C3%BC%E2%82%AC"},  // ü €
        {"!*'()", "%21%2A%27%28%29"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::escapeDataString(c.in), c.out) << c.in;
    // The explicit length keeps the leading zero byte, which would otherwise end the literal at
    // once.
    EXPECT_EQ(engine::escapeDataString(std::string("\0\x7F\xFF", 3)), "%00%7F%FF");
}

TEST(UriEscape, UnescapeUndoesEscapeAndKeepsStrayPercent) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(engine::unescapeDataString(engine::escapeDataString(all)), all);
    EXPECT_EQ(engine::unescapeDataString("100%"), "100%");
    EXPECT_EQ(engine::unescapeDataString("%4"), "%4");
    // A broken escape stays as it is and decoding goes on after it, so the valid %41 still becomes
    // A.
    EXPECT_EQ(engine::unescapeDataString("%zz%41"), "%zzA");
}

// Text from outside: a broken escape is refused, not kept, so "%zz" never means two things.
TEST(UriEscape, StrictUnescapeRefusesBrokenEscapes) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(engine::tryUnescapeDataString(engine::escapeDataString(all)), all);
    EXPECT_EQ(engine::tryUnescapeDataString("a+b"), "a+b");
    EXPECT_EQ(engine::tryUnescapeDataString("a+b", true), "a b");
    // In "%%41" the first percent is followed by "%4", which is not two hex digits, so the valid
    // tail does not save it.
    for (const char* broken : {"100%", "%4", "%zz", "a%4g", "%%41"})
        EXPECT_FALSE(engine::tryUnescapeDataString(broken)) << broken;
}

TEST(UriForm, DecodesWhatEncodeFormWrites) {
    engine::HttpForm form{{"sub", "NON LOGGED"}, {"transactionHash", ""}, {"a&b", "x=y+\xC3\xBC"}};
    EXPECT_EQ(engine::decodeForm(engine::encodeForm(form)), form);
    // A bare plus is a space but %2B stays a plus; the empty piece between the ampersands is
    // dropped, and a name without "=" gets an empty value.
    EXPECT_EQ(engine::decodeForm("a=1+2&&flag&b=%2B"), (engine::HttpForm{{"a", "1 2"}, {"flag", ""}, {"b", "+"}}));
    EXPECT_EQ(engine::decodeForm(""), engine::HttpForm{});
    EXPECT_FALSE(engine::decodeForm("a=1&b=%G0"));
}

TEST(UriForm, EncodesFieldsInOrder) {
    engine::HttpForm form{{"sub", "NON_LOGGED"}, {"game", "Fizz marrow"}, {"transactionHash", ""}, {"a&b", "x=y"}};
    EXPECT_EQ(engine::encodeForm(form), "sub=NON_LOGGED&game=Fizz%20marrow&transactionHash=&a%26b=x%3Dy");
    EXPECT_EQ(engine::encodeForm({}), "");
}

TEST(UriParse, SplitsAbsoluteHttpAddresses) {
    // Scheme and host are lowercased, while user info keeps its case and the path its escapes.
    auto u = engine::parseAbsoluteUri("HTTPS://User@Example.COM:8443/a/b%20c?x=1&y=2#top");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "https");
    EXPECT_EQ(u->userInfo, "User");
    EXPECT_EQ(u->host, "example.com");
    EXPECT_EQ(u->port, 8443);
    EXPECT_TRUE(u->explicitPort);
    EXPECT_EQ(u->path, "/a/b%20c");
    EXPECT_EQ(u->query, "x=1&y=2");
    EXPECT_EQ(u->fragment, "top");

    auto plain = engine::parseAbsoluteUri("http://127.0.0.1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 80);
    EXPECT_FALSE(plain->explicitPort);
    EXPECT_EQ(plain->path, "/");

    // The brackets keep the address's own colons apart from the port's, and are not part of the
    // host.
    auto v6 = engine::parseAbsoluteUri("https://[::1]:9/x");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 9);

    auto q = engine::parseAbsoluteUri("https://h?only");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->path, "/");
    EXPECT_EQ(q->query, "only");
    EXPECT_EQ(q->port, 443);
}

TEST(UriParse, RefusesWhatIsNotAnAbsoluteHttpAddress) {
    // Ports run from 1 to 65535, so 0 and 65536 fail, as does a colon with no digits after it.
    const char* bad[] = {
        "",
        "/withdraws.html",
        "example.com/x",
        "ftp://example.com/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "http:/example.com",
        "http://",
        "http://:80/",
        "http://host:/",
        "http://host:0/",
        "http://host:65536/",
        "http://host:12a/",
        "http://ho st/",
        "http://host/a b",
        "http://host/\n",
        "http://[::1/",
        "http://[]/",
        "http://a]b/",
    };
    for (const char* b : bad) EXPECT_FALSE(engine::parseAbsoluteUri(b)) << b;
}

}  // namespace
