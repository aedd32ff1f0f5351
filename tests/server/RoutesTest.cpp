// The service's address table as a client meets it: which method each address answers,
// 405 for an address served to other methods, 404 for none, 400 for an unreadable one.
#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace servertest;

namespace {

TEST(Routes, EachAddressAnswersItsMethods) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path));
    struct Case {
        const char* method;
        const char* target;
        int status;
    };
    const Case cases[] = {
        {"GET", "/generate_204", 204},
        {"HEAD", "/generate_204", 204},
        {"GET", "/", 200},
        {"HEAD", "/withdraws.html", 200},
        {"GET", "/web/withdraws.js", 200},
        {"GET", "/web/nothing.js", 404},
        {"GET", "/healthz", 200},
        {"POST", "/stats", 405},
        {"GET", "/withdraws", 405},
        {"GET", "/withdraws/", 405},
        {"GET", "/withdraws/1700000000", 404},
        // The literal address comes first: not a history read of a player named so.
        {"GET", "/withdraws/createWithdrawFramework/1700000000", 405},
        {"GET", "/withdraws/1700000000/Fizzmarrow", 200},
        // A probe must not use up the batch.
        {"HEAD", "/getSubstractableWithdraws/1700000000/Fizzmarrow", 405},
        {"GET", "/web/withdraws", 405},
        {"POST", "/web/frameworks/000000000000000000000000", 405},
        {"GET", "/leaderboard.html", 200},
        {"GET", "/leaderboards", 404},
        {"GET", "/leaderboards/Fizzmarrow", 200},
        // Only the configured boards exist; "players" is the sign-in's address, no board.
        {"GET", "/leaderboards/Fizzmarrow/players", 404},
        {"GET", "/leaderboards/Fizzmarrow/LeaderBoard_Fizzmarrow", 200},
        {"GET", "/levels/1700000000/tickets", 405},
        {"GET", "/levels/1700000000/wins", 405},
        {"GET", "/getSubstractableWithdraws/1700000000/Fizzmarrow/acknowledged", 405},
        {"GET", "/web/frameworks/000000000000000000000000/history", 404},
        {"POST", "/leaderboards/Fizzmarrow/daily", 405},
        {"GET", "/leaderboards/Fizzmarrow/daily/other", 404},
        {"GET", "/withdraws/%zz/Fizzmarrow", 400},
        {"GET", "/withdraws/1700000000/%C3", 400},
        {"GET", "/withdraws/1700000000/Fizzmarrow?a=%zz", 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(request(s.port, c.method, c.target).status, c.status) << c.method << " " << c.target;
}

// Replies are JSON from the library, and "<" never reaches a page as a tag.
TEST(Routes, RepliesEscapeWhatCouldCloseATag) {
    TempDir dir;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path));
    const std::string secret(64, 'a');
    auto signIn = request(s.port, "POST", "/leaderboards/Fizzmarrow/players",
                          form({{"unityId", "1700000000"}, {"name", "</script>\"x\""}}),
                          "application/x-www-form-urlencoded", {{"X-Fizzmarrow-Secret", secret}});
    ASSERT_EQ(signIn.status, 200) << signIn.body;
    EXPECT_EQ(signIn.body, R"({"unityId":"1700000000","name":"\u003c/script\u003e\"x\""})");
}

}  // namespace
