// The service's times as the game reads them: UTC, milliseconds, across days, months and
// leap days.
#include <gtest/gtest.h>

#include "server/Text.h"

namespace {

TEST(IsoTime, WritesUtcWithMilliseconds) {
    struct Case {
        std::int64_t millis;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "1970-01-01T00:00:00.000Z"}, Case{1714566600123, "2024-05-01T12:30:00.123Z"},
          Case{951782400000, "2000-02-29T00:00:00.000Z"}, Case{1735689599999, "2024-12-31T23:59:59.999Z"}})
        EXPECT_EQ(server::isoTime(c.millis), c.text) << c.millis;
}

}  // namespace
