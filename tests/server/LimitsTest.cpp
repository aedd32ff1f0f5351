// What one installation may take, on both stores: a balance is spent once, forged and
// reused snapshots get no more than the caps allow, a player who withdraws, wins more and
// withdraws again is served, and the quotas and retention that keep the store small.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "server/Admin.h"
#include "server/Text.h"

using namespace servertest;
using nlohmann::json;

namespace {

const char* kPlayer = "1700000000";

std::string wallet(int n) { return "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD" + std::to_string(10000 + n); }

std::string withdrawal(const std::string& amount, const std::string& balance, int walletNumber = 0,
                       const std::string& player = kPlayer) {
    return form({{"game", "Fizzmarrow"},
                 {"transactionHash", ""},
                 {"network", "LTC"},
                 {"walletAddress", wallet(walletNumber)},
                 {"email", "player@example.com"},
                 {"unityId", player},
                 {"weiRequested", amount},
                 {"playerPrefsOnRequest", snapshotWithBalance("LTC", balance)}});
}

std::string framework(const std::string& snapshot) { return frameworkForm(kPlayer, snapshot); }

std::string adminList(server::Storage& storage) {
    std::ostringstream out, err;
    EXPECT_EQ(server::runAdmin(storage, {"requests", "all"}, out, err), 0) << err.str();
    return out.str();
}

class LimitsTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void start(server::ServiceOptions options = {}) {
        running_ = std::make_unique<RunningService>(freshStoreUrl(GetParam(), dir_.path), std::move(options));
        // These limits hold whatever the ledger holds.
        fund(storage(), kPlayer, "LTC", "1000");
    }
    std::uint16_t port() const { return running_->port; }
    server::Storage& storage() { return *running_->storage; }
    Reply post(const std::string& body) { return request(port(), "POST", "/withdraws/", body); }

    TempDir dir_;
    std::unique_ptr<RunningService> running_;
};

// The two attacks measured on the service before these limits: a snapshot that claims a
// fortune, and one honest snapshot sent again and again, all at once.
TEST_P(LimitsTest, AForgedOrReusedSnapshotGetsNoMoreThanItProves) {
    start();
    // 1,000,000 LTC claimed: a single request may not take it, and what is taken is flagged.
    auto whole = post(withdrawal("1000000", "1000000"));
    EXPECT_EQ(whole.status, 422);
    EXPECT_NE(whole.body.find("limited to 0.1 LTC"), std::string::npos) << whole.body;
    auto part = post(withdrawal("0.05", "1000000"));
    ASSERT_EQ(part.status, 201) << part.body;
    const std::string listed = adminList(storage());
    EXPECT_NE(listed.find("REVIEW: above the review threshold of 0.02 LTC"), std::string::npos) << listed;
    EXPECT_NE(listed.find("balance grew faster than level rewards allow: first shows 1000000 LTC"), std::string::npos)
        << listed;

    // One snapshot of 0.003 LTC sent by 100 racing requests for 0.002 each (66.7 times the
    // balance), to 100 addresses so that none is a repeat: one is stored.
    const std::string other = "1700000001";
    fund(storage(), other, "LTC", "1000");
    std::vector<int> statuses(100);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int i = 0; i < 100; ++i)
        threads.emplace_back([&, i] {
            const std::string body = withdrawal("0.002", "0.003", i, other);
            while (!go) std::this_thread::yield();
            statuses[static_cast<std::size_t>(i)] = post(body).status;
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 422), 99);
    // What the first left is all the same snapshot can still take, with one level's pay
    // (0.000075 LTC, the top level on hard) allowed for a level won meanwhile.
    auto rest = post(withdrawal("0.001", "0.003", 100, other));
    EXPECT_EQ(rest.status, 201) << rest.body;
    auto more = post(withdrawal("0.001", "0.003", 101, other));
    EXPECT_EQ(more.status, 422);
    EXPECT_NE(more.body.find("at most 0.00015002 LTC"), std::string::npos) << more.body;
}

// The issue's first rule, "everything accepted may not pass the largest balance ever
// shown", would refuse this player's second request (0.0015 + 0.002 > 0.0025).
TEST_P(LimitsTest, APlayerWhoWithdrawsWinsMoreAndWithdrawsAgainIsServed) {
    server::ServiceOptions options;
    options.limits.millisPerLevel = 40;  // levels won 25 times a second
    start(options);
    ASSERT_EQ(post(withdrawal("0.0015", "0.002", 1)).status, 201);
    // The game took the amount off: 0.0005 left. The old snapshot is spent.
    EXPECT_EQ(post(withdrawal("0.0015", "0.002", 2)).status, 422);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // 30 levels at 0.000075 LTC
    // 0.002 won since: a balance of 0.0025.
    auto again = post(withdrawal("0.002", "0.0025", 3));
    EXPECT_EQ(again.status, 201) << again.body;
    // A denied request is handed back, and may be asked again.
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdmin(storage(), {"deny", json::parse(again.body)["_id"], "wrong", "address"}, out, err), 0);
    auto retried = post(withdrawal("0.002", "0.0025", 4));
    EXPECT_EQ(retried.status, 201) << retried.body;
    EXPECT_EQ(adminList(storage()).find("REVIEW"), std::string::npos);
}

TEST_P(LimitsTest, RacingRequestsKeepThePendingQuotaAndTheDailyCap) {
    server::ServiceOptions options;
    options.limits.dailyCapRewards = 7000;  // 0.007 LTC
    start(options);
    // 12 racing requests of one installation, each well inside its claimed balance.
    std::vector<Reply> replies(12);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&, i] {
            const std::string body = withdrawal("0.001", "1", i);
            while (!go) std::this_thread::yield();
            replies[static_cast<std::size_t>(i)] = post(body);
        });
    go = true;
    for (auto& t : threads) t.join();
    int stored = 0;
    for (const auto& r : replies) {
        if (r.status == 201) {
            ++stored;
            continue;
        }
        EXPECT_EQ(r.status, 429);
        EXPECT_NE(r.body.find("You have 5 withdrawal requests waiting to be paid"), std::string::npos) << r.body;
    }
    EXPECT_EQ(stored, 5);
    // Paying requests makes room for new ones, until the day's cap (7 of 0.001) is reached.
    std::ostringstream out, err;
    auto pending = storage().byStatus("pending", 10);
    ASSERT_EQ(pending.size(), 5u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(
            server::runAdmin(storage(), {"complete", pending[static_cast<std::size_t>(i)].id, "0xpaid"}, out, err), 0);
    EXPECT_EQ(post(withdrawal("0.001", "1", 20)).status, 201);
    auto over = post(withdrawal("0.0015", "1", 21));
    EXPECT_EQ(over.status, 429);
    EXPECT_NE(over.body.find("limited to 0.007 LTC a day; at most 0.001 LTC can be asked now"), std::string::npos)
        << over.body;
    EXPECT_EQ(post(withdrawal("0.001", "1", 22)).status, 201);
    EXPECT_EQ(post(withdrawal("0.001", "1", 23)).status, 429);
    // A denied request does not count against the day.
    ASSERT_EQ(server::runAdmin(storage(), {"deny", pending[3].id, "no"}, out, err), 0);
    EXPECT_EQ(post(withdrawal("0.001", "1", 24)).status, 201);
}

TEST_P(LimitsTest, TheHistoryListsTheLatestHundredAndOldFrameworksGo) {
    server::ServiceOptions options;
    options.frameworkLifetimeSeconds = 1;
    start(options);
    const std::int64_t now = server::nowMillis();
    for (int i = 0; i < 105; ++i) {
        server::Withdrawal w;
        w.id = server::randomId();
        w.game = "Fizzmarrow";
        w.email = "p@example.com";
        w.network = "LTC";
        w.walletAddress = wallet(i);
        w.unityId = kPlayer;
        w.weiRequested = "0.001";
        w.snapshot = "{}";
        w.status = "completed";
        w.pendingOn = w.createdAt = w.updatedAt = now + i;
        ASSERT_EQ(storage().insertWithdrawal(w, 0).kind, server::InsertOutcome::Kind::kCreated);
    }
    auto history = json::parse(request(port(), "GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow").body);
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(history.front()["walletAddress"], wallet(5));  // oldest first, of the latest 100
    EXPECT_EQ(history.back()["walletAddress"], wallet(104));

    // The game's largest snapshot is about 12 KB; 16 KB is the limit.
    const std::string snapshot = snapshotWithBalance("LTC", "0.002", kTestKey, true);
    auto big = json::parse(snapshot);
    big["padding"] = std::string(16 * 1024 - snapshot.size(), 'x');
    auto refused =
        request(port(), "POST", std::string("/withdraws/createWithdrawFramework/") + kPlayer, framework(big.dump()));
    EXPECT_EQ(refused.status, 413);

    auto first =
        request(port(), "POST", std::string("/withdraws/createWithdrawFramework/") + kPlayer, framework(snapshot));
    ASSERT_EQ(first.status, 201) << first.body;
    const std::string id = json::parse(first.body)["_id"];
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The next framework sweeps away the one past its lifetime.
    EXPECT_EQ(request(port(), "POST", std::string("/withdraws/createWithdrawFramework/") + kPlayer, framework(snapshot))
                  .status,
              201);
    EXPECT_FALSE(storage().framework(id));
    auto gone = request(port(), "GET", "/web/frameworks/" + id);
    EXPECT_EQ(gone.status, 404);
    EXPECT_NE(gone.body.find("expired"), std::string::npos) << gone.body;
}

TEST_P(LimitsTest, BelowTheFreeDiskLimitWritesAnswerBusyAndReadsGoOn) {
    server::ServiceOptions options;
    options.limits.minFreeDiskBytes = std::int64_t{1} << 60;  // more than any disk has
    options.limits.diskFolder = dir_.path.string();           // a PostgreSQL store has no file here
    start(options);
    for (const auto& [path, body] : std::vector<std::pair<std::string, std::string>>{
             {"/withdraws/", withdrawal("0.001", "0.002")},
             {std::string("/withdraws/createWithdrawFramework/") + kPlayer,
              framework(snapshotWithBalance("LTC", "0.002", kTestKey, true))},
             {"/web/withdraws", "framework=000000000000000000000000"},
             {"/leaderboards/Fizzmarrow/players", "unityId=1700000000&name=Ann"}}) {
        auto r = request(port(), "POST", path, body);
        EXPECT_EQ(r.status, 503) << path;
        EXPECT_EQ(r.retryAfter, "60") << path;
    }
    EXPECT_EQ(request(port(), "GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow").status, 200);
    auto health = request(port(), "GET", "/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.retryAfter, "60");
    EXPECT_TRUE(storage().byStatus(std::nullopt, 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, LimitsTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return storeName(p.param); });

}  // namespace
