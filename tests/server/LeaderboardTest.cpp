// The game services' boards on the real service over loopback, on both stores: the
// order of a board with ties, only a higher score replacing a stored one, and every
// refusal leaving the board as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "TestSupport.h"
#include "server/Admin.h"
#include "server/Leaderboard.h"
#include "server/SqlConnection.h"
#include "server/SqlStorage.h"
#include "server/Text.h"
#include "server/Validation.h"
#include "support/ServiceOnLoopback.h"

using namespace servertest;
using nlohmann::json;

namespace {

const std::string kGame = "Fizzmarrow";
const std::string kBoard = "LeaderBoard_Fizzmarrow";

std::string secretOf(char c) { return std::string(64, c); }

class LeaderboardTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override { running_ = std::make_unique<RunningService>(freshStoreUrl(GetParam(), dir_.path)); }

    Reply signIn(const std::string& id, const std::string& name, const std::string& secret) {
        return request(running_->port, "POST", "/leaderboards/" + kGame + "/players",
                       form({{"unityId", id}, {"name", name}}), "application/x-www-form-urlencoded",
                       {{server::kSecretHeader, secret}});
    }
    // A win of that level paid on the ledger, as a level ticket reported in time gives it.
    void won(const std::string& id, int level) {
        ASSERT_EQ(testsupport::paidWin(storage(), id, kGame, level).kind, server::WinOutcome::Kind::kCredited);
    }
    // Unless told otherwise, the level reported was won first.
    Reply report(const std::string& id, const std::string& score, const std::string& secret,
                 const std::string& board = kBoard, bool earned = true) {
        if (earned && server::isValidPlayerId(id) && server::parseBoardScore(score, 50).value_or(0) > 0)
            won(id, static_cast<int>(*server::parseBoardScore(score, 50)));
        Headers headers;
        if (!secret.empty()) headers.emplace_back(server::kSecretHeader, secret);
        return request(running_->port, "POST", "/leaderboards/" + kGame + "/" + board + "/scores",
                       form({{"unityId", id}, {"score", score}}), "application/x-www-form-urlencoded", headers);
    }
    json top(const std::string& query = "") {
        auto r = request(running_->port, "GET", "/leaderboards/" + kGame + "/" + kBoard + query);
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    // "name:score" of each entry, best first, ranks checked to run 1, 2, 3...
    std::vector<std::string> order() {
        std::vector<std::string> out;
        const json board = top();
        for (const auto& e : board["entries"]) {
            EXPECT_EQ(e["rank"].get<int>(), static_cast<int>(out.size()) + 1);
            out.push_back(e["name"].get<std::string>() + ":" + std::to_string(e["score"].get<int>()));
        }
        return out;
    }
    server::Storage& storage() { return *running_->storage; }

    TempDir dir_;
    std::unique_ptr<RunningService> running_;
};

TEST_P(LeaderboardTest, RanksOrderByScoreThenByWhoReachedItFirst) {
    const char* players[][3] = {{"101", "Ann", "a"}, {"102", "Bob", "b"}, {"103", "Cy", "c"}, {"104", "Dee", "d"}};
    for (auto& p : players) ASSERT_EQ(signIn(p[0], p[1], secretOf(p[2][0])).status, 200);
    ASSERT_EQ(report("101", "10", secretOf('a')).status, 200);
    ASSERT_EQ(report("102", "12", secretOf('b')).status, 200);
    ASSERT_EQ(report("103", "10", secretOf('c')).status, 200);
    ASSERT_EQ(report("104", "12", secretOf('d')).status, 200);
    // Ann repeats her 10: an equal score keeps the time she first reached it.
    auto again = json::parse(report("101", "10", secretOf('a')).body);
    EXPECT_EQ(again["raised"], false);
    EXPECT_EQ(order(), (std::vector<std::string>{"Bob:12", "Dee:12", "Ann:10", "Cy:10"}));

    auto view = top("?top=2&player=103");
    EXPECT_EQ(view["entries"].size(), 2u);
    EXPECT_EQ(view["player"], json::parse(R"({"rank":4,"name":"Cy","score":10})"));
    EXPECT_EQ(top("?player=999")["player"], nullptr);
    auto one = request(running_->port, "GET", "/leaderboards/" + kGame + "/" + kBoard + "/players/104");
    EXPECT_EQ(json::parse(one.body), json::parse(R"({"rank":2,"name":"Dee","score":12})"));
    EXPECT_EQ(request(running_->port, "GET", "/leaderboards/" + kGame + "/" + kBoard + "/players/999").status, 404);

    // Cy climbs past everyone; a lower report afterwards changes nothing.
    EXPECT_EQ(json::parse(report("103", "13", secretOf('c')).body)["raised"], true);
    auto lower = json::parse(report("103", "2", secretOf('c')).body);
    EXPECT_EQ(lower["raised"], false);
    EXPECT_EQ(lower["score"], 13);
    EXPECT_EQ(order(), (std::vector<std::string>{"Cy:13", "Bob:12", "Dee:12", "Ann:10"}));

    // A rename keeps the entry; the board lists itself under its game.
    ASSERT_EQ(signIn("101", "  Annie  ", secretOf('a')).status, 200);
    EXPECT_EQ(top("?player=101")["player"]["name"], "Annie");
    auto boards = json::parse(request(running_->port, "GET", "/leaderboards/" + kGame).body);
    EXPECT_EQ(boards["boards"], json::array({kBoard}));
}

TEST_P(LeaderboardTest, RefusalsGiveAReasonAndStoreNothing) {
    ASSERT_EQ(signIn("201", "Eve", secretOf('e')).status, 200);
    ASSERT_EQ(report("201", "7", secretOf('e')).status, 200);
    struct Case {
        const char* what;
        std::string id, score, secret;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong secret", "201", "9", secretOf('f'), 403, "another installation"},
        {"no secret", "201", "9", "", 403, "missing"},
        {"malformed secret", "201", "9", "ABC", 403, "not valid"},
        {"upper-case secret", "201", "9", std::string(64, 'E'), 403, "not valid"},
        {"player never signed in", "202", "9", secretOf('e'), 403, "not signed in"},
        {"score above the level table", "201", "51", secretOf('e'), 422, "0 to 50"},
        {"negative score", "201", "-1", secretOf('e'), 422, "0 to 50"},
        {"leading zero", "201", "09", secretOf('e'), 422, "0 to 50"},
        {"not a number", "201", "9.0", secretOf('e'), 422, "0 to 50"},
        {"bad identifier", "20x", "9", secretOf('e'), 422, "identifier"},
    };
    for (const auto& c : cases) {
        auto r = report(c.id, c.score, c.secret);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.what << ": " << r.body;
    }
    EXPECT_EQ(report("201", "9", secretOf('e'), "bad%21board").status, 422);
    // Only the configured boards exist, and only levels the service paid count.
    EXPECT_EQ(report("201", "9", secretOf('e'), "AnotherBoard").status, 404);
    auto unearned = report("201", "12", secretOf('e'), kBoard, false);
    EXPECT_EQ(unearned.status, 422);
    EXPECT_NE(unearned.body.find("above the best level"), std::string::npos) << unearned.body;
    EXPECT_EQ(order(), (std::vector<std::string>{"Eve:7"}));

    // Another installation cannot take the identifier over, nor its name.
    auto taken = signIn("201", "Mallory", secretOf('f'));
    EXPECT_EQ(taken.status, 403);
    EXPECT_EQ(order(), (std::vector<std::string>{"Eve:7"}));
    for (const char* name : {"", "   ", "twenty-five characters xx", "tab\tinside", "line\nbreak",
                             "\xE2\x80\xAE"
                             "abc"}) {
        auto r = signIn("201", name, secretOf('e'));
        EXPECT_EQ(r.status, 422) << name;
    }
    EXPECT_EQ(order(), (std::vector<std::string>{"Eve:7"}));
}

TEST_P(LeaderboardTest, OperatorListsRemovesAndReleases) {
    ASSERT_EQ(signIn("301", "Kim", secretOf('1')).status, 200);
    ASSERT_EQ(signIn("302", "Lou", secretOf('2')).status, 200);
    ASSERT_EQ(report("301", "5", secretOf('1')).status, 200);
    ASSERT_EQ(report("302", "6", secretOf('2')).status, 200);
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdmin(storage(), {"board", kGame, kBoard}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("1. Lou  level 6  player 302"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("2. Kim  level 5  player 301"), std::string::npos) << out.str();
    EXPECT_EQ(server::runAdmin(storage(), {"board-remove", kGame, kBoard, "302"}, out, err), 0) << err.str();
    EXPECT_EQ(server::runAdmin(storage(), {"board-remove", kGame, kBoard, "302"}, out, err), 1);
    EXPECT_EQ(order(), (std::vector<std::string>{"Kim:5"}));

    // Released, the identifier binds the next secret that signs in; the score stays.
    EXPECT_EQ(signIn("301", "Kim", secretOf('9')).status, 403);
    EXPECT_EQ(server::runAdmin(storage(), {"board-release", kGame, "301"}, out, err), 0) << err.str();
    EXPECT_EQ(signIn("301", "Kim again", secretOf('9')).status, 200);
    EXPECT_EQ(report("301", "4", secretOf('1')).status, 403);
    EXPECT_EQ(order(), (std::vector<std::string>{"Kim again:5"}));
}

// A rank counts the same score reached on earlier days from the day counts and the
// same day entry by entry: the two must agree with the order of the board as entries
// come, rise and go, across day boundaries and ties.
TEST_P(LeaderboardTest, RanksAgreeWithTheOrderAcrossDays) {
    const std::int64_t day = 86400000;  // reached_at is in milliseconds
    struct Entry {
        const char* id;
        std::int64_t score, at;
    };
    const Entry entries[] = {{"1", 7, 100},         {"2", 7, day - 1},     {"3", 7, day}, {"4", 9, 50},
                             {"5", 7, 3 * day + 5}, {"6", 7, 3 * day + 5}, {"7", 3, 10},  {"8", 7, 2 * day + 1}};
    for (const Entry& e : entries) {
        storage().signInBoardPlayer({kGame, e.id, std::string("P") + e.id, "h", 0});
        storage().reportBoardScore(kGame, "Days", e.id, "h", e.score, e.at);
    }
    auto ranksAgree = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto board = storage().boardTop(kGame, "Days", 50);
        for (const auto& e : board) {
            const auto mine = storage().boardEntry(kGame, "Days", e.unityId);
            if (!mine) {
                ADD_FAILURE() << e.unityId << " has no entry";
                continue;
            }
            EXPECT_EQ(mine->rank, e.rank) << e.unityId;
        }
        return board.size();
    };
    EXPECT_EQ(ranksAgree("as reported"), 8u);
    EXPECT_EQ(storage().boardEntry(kGame, "Days", "6")->rank, 7);  // after "5": the tie goes by identifier
    // "1" rises to 9 on day 4, after "4": its old day loses it, its new one gains it.
    storage().reportBoardScore(kGame, "Days", "1", "h", 9, 4 * day);
    EXPECT_EQ(storage().boardEntry(kGame, "Days", "1")->rank, 2);
    EXPECT_EQ(storage().boardEntry(kGame, "Days", "2")->rank, 3);
    ranksAgree("after a rise");
    EXPECT_TRUE(storage().removeBoardEntry(kGame, "Days", "3"));
    EXPECT_EQ(storage().boardEntry(kGame, "Days", "8")->rank, 4);
    EXPECT_EQ(ranksAgree("after a removal"), 7u);
}

INSTANTIATE_TEST_SUITE_P(Stores, LeaderboardTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return storeName(p.param); });

TEST(BoardNames, AreTrimmedAndHeldToPrintableText) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"  Ann  ", "Ann"},
        {"<b>x</b>", "<b>x</b>"},  // shown as text wherever it is shown
        {"\xC3\x89milie \xF0\x9F\x8D\xAC", "\xC3\x89milie \xF0\x9F\x8D\xAC"},
        {"\xE3\x80\x80wide blanks\xC2\xA0", "wide blanks"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
        {"abcdefghijklmnopqrstuvwxy", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"a\x01"
         "b",
         std::nullopt},
        {"a\xC2\x85"
         "b",
         std::nullopt},  // NEL
        {"a\xE2\x80\x8B"
         "b",
         std::nullopt},  // zero-width space
        {"\xE2\x81\xA6"
         "abc\xE2\x81\xA9",
         std::nullopt},              // direction isolate
        {"\xFF\xFE", std::nullopt},  // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(server::cleanDisplayName(c.in), c.out) << c.in;
    // Twenty-four characters of two bytes each still fit.
    std::string wide;
    for (int i = 0; i < 24; ++i) wide += "\xC3\xA9";
    EXPECT_EQ(server::cleanDisplayName(wide), wide);
}

}  // namespace

namespace {

// A store that got the boards in their first form keeps every entry, with its name,
// rank and count, when it is brought up to date.
TEST(BoardSchema, TheFirstFormIsCarriedOver) {
    TempDir dir;
    const std::string path = (dir.path / "old.db").string();
    {
        auto raw = server::openSqlite(path);
        // The store as the second schema version left it.
        raw->execute("CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (2);");
        auto steps = server::migrationSteps(server::SqlDialect::kSqlite);
        raw->execute(steps.at(0));
        raw->execute(steps.at(1));
        raw->execute(
            "INSERT INTO board_players VALUES ('Fizzmarrow', '1', 'Ann', 'h', 0, 0), ('Fizzmarrow', '2', 'Bob', 'h', "
            "0, 0);"
            "INSERT INTO board_scores VALUES ('Fizzmarrow', 'B', '1', 5, 10), ('Fizzmarrow', 'B', '2', 9, 20),"
            "  ('Fizzmarrow', 'B', '3', 5, 5);");
    }
    auto storage = server::openStorage("sqlite://" + path, 1);
    storage->migrate({});
    auto top = storage->boardTop("Fizzmarrow", "B", 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name + top[1].name + top[2].name, "BobPlayerAnn");
    EXPECT_EQ(storage->boardEntry("Fizzmarrow", "B", "1")->rank, 3);
}

}  // namespace
