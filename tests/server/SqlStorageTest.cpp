// The store's connections: new withdrawals, committed together, borrow a connection of the
// pool, so a store never opens more connections than it was given (PostgreSQL counts
// them against its limit), and a pool of one still serves writes racing reads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

#include "TestSupport.h"
#include "server/Service.h"
#include "server/SqlStorage.h"
#include "server/Text.h"

using namespace servertest;

namespace {

// Races writers against readers on one store and counts how often the store asks its factory for a
// connection. The threads wait on a shared flag, then the odd ones read while the even ones each
// insert a withdrawal; once they are joined, the atomics are compared with the number of writers
// and with the pool size. The parameter pairs a store kind with that size, so the same race runs
// on both stores, with one connection and with three.
class SqlStoragePool : public ::testing::TestWithParam<std::tuple<StoreKind, int>> {};

TEST_P(SqlStoragePool, WritesCommittedTogetherStayWithinTheConnections) {
    const auto [kind, connections] = GetParam();
    TempDir dir;
    const std::string url = freshStoreUrl(kind, dir.path);
    std::atomic<int> opened{0};
    server::SqlStorage storage(
        kind == StoreKind::kSqlite ? server::SqlDialect::kSqlite : server::SqlDialect::kPostgres,
        [&]() -> std::unique_ptr<server::SqlConnection> {
            // Counted before the open, so an attempt that throws counts too, as do the connections
            // that migrate and fund cause.
            ++opened;
            return kind == StoreKind::kSqlite ? server::openSqlite(url.substr(9)) : server::openPostgres(url);
        },
        connections);
    storage.migrate(server::seedNetworks());
    // The default credit of 1 LTC is far above what the 16 writers ask for together, 0.01624.
    fund(storage, "1700000000");

    constexpr int kWriters = 16;
    std::int64_t now = server::nowMillis();
    std::atomic<bool> go{false};
    std::atomic<int> created{0}, reads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2 * kWriters; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            if (t % 2 == 1) {
                // The reads a write route makes before it waits for its commit.
                storage.installationSecret("1700000000");
                storage.history("1700000000", "Fizzmarrow", 1000);
                ++reads;
                return;
            }
            server::Withdrawal w;
            w.id = server::randomId();
            w.game = "Fizzmarrow";
            w.email = "p@example.com";
            w.network = "LTC";
            w.walletAddress = "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a";
            w.unityId = "1700000000";
            // Each writer asks for its own amount: t = 0 gives 0.001000, t = 30 gives 0.001030.
            w.weiRequested = "0.00" + std::to_string(1000 + t);
            w.snapshot = "{}";
            w.pendingOn = w.createdAt = w.updatedAt = now;
            if (storage.insertWithdrawal(w, now - 60000).kind == server::InsertOutcome::Kind::kCreated) ++created;
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(created.load(), kWriters);
    EXPECT_EQ(reads.load(), kWriters);
    EXPECT_EQ(storage.history("1700000000", "Fizzmarrow", 1000).size(), static_cast<std::size_t>(kWriters));
    EXPECT_LE(opened.load(), connections);
}

INSTANTIATE_TEST_SUITE_P(Stores, SqlStoragePool,
                         ::testing::Combine(::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                                            ::testing::Values(1, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<StoreKind, int>>& p) {
                             return storeName(std::get<0>(p.param)) + "With" + std::to_string(std::get<1>(p.param));
                         });

}  // namespace
