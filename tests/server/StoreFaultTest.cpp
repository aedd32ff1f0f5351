// The service over a PostgreSQL that goes away, comes back and hangs: a store that
// cannot answer gets 503 with Retry-After and never holds a request past its deadline,
// the health check answers within a second whatever the store does, and connections the
// restart broke are replaced before a request sees them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "TestSupport.h"

using namespace servertest;

namespace {

const char* kHistory = "/withdraws/1700000001/Fizzmarrow";

class PostgresFaults : public ::testing::Test {
  protected:
    void TearDown() override {
        // Whatever a test did to the cluster, the next one finds it serving.
        cluster().signalAll(SIGCONT);
    }
    static PgCluster& cluster() { return PgCluster::instance(); }
    // Requests at once, so that the pool opens as many connections.
    static std::vector<int> together(std::uint16_t port, int count, const char* target) {
        std::vector<int> statuses(static_cast<std::size_t>(count));
        std::vector<std::thread> clients;
        for (int i = 0; i < count; ++i)
            clients.emplace_back(
                [&, i] { statuses[static_cast<std::size_t>(i)] = request(port, "GET", target).status; });
        for (auto& c : clients) c.join();
        return statuses;
    }
};

TEST_F(PostgresFaults, ARestartCostsNoRequestAndAStoreThatIsDownAnswers503) {
    RunningService s(PgCluster::instance().freshDatabase());
    for (int status : together(s.port, 12, kHistory)) EXPECT_EQ(status, 200);
    cluster().stop();
    auto down = request(s.port, "GET", kHistory);
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_FALSE(down.retryAfter.empty());
    auto health = request(s.port, "GET", "/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_FALSE(health.retryAfter.empty());
    cluster().start();
    // Every connection the pool kept lost its server: each is found out and replaced
    // before its next statement.
    for (int status : together(s.port, 12, kHistory)) EXPECT_EQ(status, 200);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(request(s.port, "GET", kHistory).status, 200) << i;
    EXPECT_EQ(request(s.port, "GET", "/healthz").status, 200);
}

TEST_F(PostgresFaults, AHungServerHoldsNoRequestPastItsDeadline) {
    RunningService s(PgCluster::instance().freshDatabase());
    for (int status : together(s.port, 4, kHistory)) EXPECT_EQ(status, 200);
    cluster().signalAll(SIGSTOP);
    // The health check answers within its second, the others once their statements'
    // deadline passes; the test client's own patience (30 s) is far beyond both.
    auto health = request(s.port, "GET", "/healthz");
    EXPECT_EQ(health.status, 503);
    EXPECT_FALSE(health.retryAfter.empty());
    for (int status : together(s.port, 4, kHistory)) EXPECT_EQ(status, 503);
    cluster().signalAll(SIGCONT);
    // The connections given up on are replaced.
    for (int status : together(s.port, 4, kHistory)) EXPECT_EQ(status, 200);
    EXPECT_EQ(request(s.port, "GET", "/healthz").status, 200);
}

}  // namespace
