// The service over a PostgreSQL that goes away, comes back and hangs: a store that
// cannot answer gets 503 with Retry-After and never holds a request past its deadline,
// the health check answers within a second whatever the store does, and connections the
// restart broke are replaced before a request sees them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

// A disk of its own, small enough to fill: a tmpfs, where the tests may mount one (as
// root); elsewhere the tests that need it are skipped.
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& size) {
        mounted = ::mount("tmpfs", dir_.path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir_.path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    const std::filesystem::path& path() const { return dir_.path; }
    // Writes a file until about `leave` bytes are left free.
    void fill(std::uintmax_t leave) {
        std::ofstream out(dir_.path / "fill", std::ios::binary | std::ios::app);
        const std::string block(4096, 'f');
        while (std::filesystem::space(dir_.path).available > leave && out.write(block.data(), block.size()))
            out.flush();
    }
    bool mounted = false;

  private:
    TempDir dir_;
};

std::string frameworkPost(std::uint16_t port) {
    return std::to_string(
        request(port, "POST", "/withdraws/createWithdrawFramework/1700000001", frameworkForm("1700000001", "{}"))
            .status);
}

TEST(SqliteOnASmallDisk, WritesStopTheMomentTheDiskPassesItsLimit) {
    SmallDisk disk("8m");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    server::ServiceOptions options;
    options.limits.minFreeDiskBytes = 2 * 1024 * 1024;
    RunningService s("sqlite://" + (disk.path() / "s.db").string(), options);
    EXPECT_EQ(frameworkPost(s.port), "201");
    disk.fill(1024 * 1024);
    // At once, not after the next look at the disk.
    auto refused =
        request(s.port, "POST", "/withdraws/createWithdrawFramework/1700000001", frameworkForm("1700000001", "{}"));
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.retryAfter, "60");
    EXPECT_EQ(request(s.port, "GET", "/withdraws/1700000001/Fizzmarrow").status, 200);  // reads go on
}

TEST(SqliteOnASmallDisk, AFullDiskIsRefusedAtStartInOneLine) {
    SmallDisk disk("8m");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string url = "sqlite://" + (disk.path() / "s.db").string();
    {
        server::ServiceOptions options;
        options.limits.minFreeDiskBytes = 1024 * 1024;
        RunningService s(url, options);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(frameworkPost(s.port), "201");
    }
    disk.fill(0);
    const std::string binary = std::string(FZ_BINARY_DIR) + "/server/fizzmarrow-server";
    for (const std::string& args : {"--listen 127.0.0.1:0 --db " + url, "admin --db " + url + " requests"}) {
        std::string command = "ASAN_OPTIONS=detect_leaks=0 FIZZMARROW_SERVER_DYNAMIC_KEY=" + std::string(kTestKey) +
                              " " + binary + " " + args + " 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char chunk[512];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
        const int status = ::pclose(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args << ": " << status << "\n" << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << args << ":\n" << text;
        EXPECT_NE(text.find("its disk has"), std::string::npos) << args << ":\n" << text;
    }
}

}  // namespace
