#include <gtest/gtest.h>

#include "platform/base/Utf8.h"

using engine::text::Utf8;

TEST(Utf8, SanitizeReplacesEachMaximalIllFormedSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"Ñ 日本 🎮", "Ñ 日本 🎮"},
        {"\xFF", r},
        {"a\xC3", "a" + r},  // cut two-byte sequence
        {"\xE2\x82", r},     // cut three-byte sequence is one subpart
        {"\xE2\x82x", r + "x"},
        {"\xED\xA0\x80", r + r + r},          // a surrogate: the lead byte allows no A0
        {"\xC0\xAF", r + r},                  // overlong
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\xF0\x9F\x8E", r},
        {"\x80\x80", r + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::sanitize(c.in), c.out) << c.in;
        EXPECT_EQ(Utf8::isValid(c.in), c.in == c.out);
    }
}
