// What the operator relies on, over both stores: a repeat is a repeat only within one
// game, failures are logged by kind and counted beside the replies and refusals, the
// SQLite file is its owner's alone, and the cipher key changes only when asked to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "TestSupport.h"
#include "server/Admin.h"
#include "server/SqlConnection.h"

using namespace servertest;
using nlohmann::json;

namespace {

const char* kPlayer = "1700000000";

std::string withdrawal(const std::string& game, const std::string& amount, const std::string& snapshot,
                       const std::string& wallet = "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a") {
    return form({{"game", game},
                 {"transactionHash", ""},
                 {"network", "LTC"},
                 {"walletAddress", wallet},
                 {"email", "player@example.com"},
                 {"unityId", kPlayer},
                 {"weiRequested", amount},
                 {"playerPrefsOnRequest", snapshot}});
}

Reply createFramework(std::uint16_t port, const std::string& snapshot) {
    return request(port, "POST", std::string("/withdraws/createWithdrawFramework/") + kPlayer,
                   frameworkForm(kPlayer, snapshot));
}

// A raw connection to the store, beside the service's own.
std::unique_ptr<server::SqlConnection> openRaw(const std::string& url) {
    const std::string sqlite = "sqlite://";
    if (url.rfind(sqlite, 0) == 0) return server::openSqlite(url.substr(sqlite.size()));
    return server::openPostgres(url);
}

class Operations : public ::testing::TestWithParam<StoreKind> {
  protected:
    TempDir dir_;
    std::string url_ = freshStoreUrl(GetParam(), dir_.path);
};

TEST_P(Operations, ARepeatIsTheSameRequestOfTheSameGame) {
    RunningService s(url_);
    fund(*s.storage, kPlayer);
    const std::string snapshot = snapshotWithBalance("LTC", "0.01");
    auto post = [&](const char* game) {
        return request(s.port, "POST", "/withdraws/", withdrawal(game, "0.002", snapshot));
    };
    EXPECT_EQ(post("Fizzmarrow").status, 201);
    EXPECT_EQ(post("Another Game").status, 201);
    EXPECT_EQ(post("Fizzmarrow").status, 200);
}

TEST_P(Operations, FailuresAreLoggedByKindAndCountedBesideRepliesAndRefusals) {
    RunningService s(url_);
    fund(*s.storage, kPlayer);
    EXPECT_EQ(request(s.port, "GET", "/generate_204").status, 204);
    EXPECT_EQ(request(s.port, "GET", "/nothing").status, 404);
    EXPECT_EQ(
        request(s.port, "POST", "/withdraws/", withdrawal("Fizzmarrow", "0.0001", snapshotWithBalance("LTC", "1")))
            .status,
        422);
    // The store loses a table under the running service: the next link cannot be stored.
    openRaw(url_)->execute("DROP TABLE frameworks");
    testing::internal::CaptureStderr();
    const Reply failed = createFramework(s.port, "{}");
    // The same failure again is counted, not written, and the count shows at the next flush.
    EXPECT_EQ(createFramework(s.port, "{}").status, 500);
    EXPECT_EQ(createFramework(s.port, "{}").status, 500);
    s.service->flushStats();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "The service failed on this request.");
    const std::string failure = "error kind=store route=POST /withdraws/createWithdrawFramework/{id}\n";
    EXPECT_NE(log.find(failure), std::string::npos) << log;
    EXPECT_EQ(log.find(failure, log.find(failure) + 1), std::string::npos) << "written more than once\n" << log;
    EXPECT_NE(log.find("fizzmarrow-server: last line repeated 2 times\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPlayer), std::string::npos) << log;

    std::ostringstream out, err;
    ASSERT_EQ(server::runAdmin(*s.storage, {"stats"}, out, err), 0) << err.str();
    for (const char* line :
         {"requests by status\n", "  1 x 204\n", "  3 x 500\n", "refusals by reason\n",
          "  1 x 404 Nothing is served at this address.\n", "  1 x 422 The amount is below the minimum of N LTC.\n",
          "errors by kind\n", "  3 x store\n"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "in\n" << out.str();
}

TEST_P(Operations, AnotherKeyIsRefusedUnlessRotatedAndOldSnapshotsStayReadable) {
    const std::string oldKey = "OLD_KEY_OF_THE_SERVICE", newKey = "NEW_KEY_OF_THE_SERVICE",
                      thirdKey = "THIRD_KEY_OF_THE_SERVICE";
    auto options = [](std::optional<std::string> key, bool rotate) {
        server::ServiceOptions o;
        o.dynamicKey = std::move(key);
        o.rotateKey = rotate;
        o.limits.maxPending = 0;  // every request below is stored and left pending
        return o;
    };
    std::string link;
    {
        RunningService s(url_, options(oldKey, false));
        fund(*s.storage, kPlayer);
        const Reply created = createFramework(s.port, snapshotWithBalance("LTC", "0.005", oldKey));
        ASSERT_EQ(created.status, 201) << created.body;
        link = json::parse(created.body).at("_id").get<std::string>();
    }
    struct Refused {
        std::optional<std::string> key;
        bool rotate;
        const char* says;
    };
    for (const Refused& r : {Refused{newKey, false, "Start once with --rotate-key"},
                             Refused{std::nullopt, true, "needs the new key in FIZZMARROW_SERVER_DYNAMIC_KEY"}}) {
        auto storage = server::openStorage(url_, 2);
        server::Service service(*storage, options(r.key, r.rotate));
        try {
            service.start();
            ADD_FAILURE() << "started though " << r.says;
        } catch (const server::KeyMismatch& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(r.says), std::string::npos) << what;
            EXPECT_EQ(what.find(oldKey), std::string::npos) << "a key in the message";
            EXPECT_EQ(what.find(newKey), std::string::npos) << "a key in the message";
        }
    }
    // Rotated; started again with the new key as every later start is; rotated once more.
    struct Start {
        std::string key;
        bool rotate;
        std::vector<std::string> replaced;  // what "/stats" lists, newest first
    };
    int amount = 1;
    for (const Start& start :
         {Start{newKey, true, {oldKey}}, Start{newKey, false, {oldKey}}, Start{thirdKey, true, {newKey, oldKey}}}) {
        RunningService s(url_, options(start.key, start.rotate));
        fund(*s.storage, kPlayer);
        const auto stats = json::parse(request(s.port, "GET", "/stats").body);
        EXPECT_EQ(stats["dynamic_key"], start.key);
        EXPECT_EQ(stats["previous_keys"], json(start.replaced));
        // The members older games read stay as they were.
        EXPECT_TRUE(stats.contains("base_reward") && stats.contains("minimum_gwei"));
        // The page of a link made before the rotations reads the balance it was made with.
        EXPECT_EQ(json::parse(request(s.port, "GET", "/web/frameworks/" + link).body)["balances"]["LTC"], "0.005");
        struct Case {
            std::string key;
            int status;
        };
        for (const Case& c :
             {Case{oldKey, 201}, Case{newKey, 201}, Case{start.key, 201}, Case{"A_KEY_NEVER_USED", 422}}) {
            const std::string wei = "0.001" + std::to_string(amount++);
            auto r = request(s.port, "POST", "/withdraws/",
                             withdrawal("Fizzmarrow", wei, snapshotWithBalance("LTC", "1", c.key),
                                        "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD" + std::to_string(10000 + amount)));
            EXPECT_EQ(r.status, c.status) << start.key << " " << c.key << " " << r.body;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, Operations, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return storeName(p.param); });

TEST(OperationsSqlite, ANewStoreAndItsLogFilesAreTheOwnersAloneAndAnOldOneKeepsItsMode) {
    TempDir dir;
    const std::string url = freshStoreUrl(StoreKind::kSqlite, dir.path);
    const std::string path = url.substr(std::string("sqlite://").size());
    // The usual umask would leave them readable by everyone.
    const mode_t before = umask(022);
    auto modeOf = [](const std::string& file) {
        struct stat st {};
        EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
        return st.st_mode & 0777;
    };
    {
        RunningService s(url);
        fund(*s.storage, kPlayer);
        EXPECT_EQ(
            request(s.port, "POST", "/withdraws/", withdrawal("Fizzmarrow", "0.002", snapshotWithBalance("LTC", "1")))
                .status,
            201);
        for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(path + suffix), 0600u) << suffix;
    }
    // An operator's own file keeps its mode; the service says others can read it.
    const std::string shared = (dir.path / "shared.db").string();
    std::ofstream(shared).close();
    ASSERT_EQ(chmod(shared.c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    { RunningService s("sqlite://" + shared); }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(modeOf(shared), 0644u);
    EXPECT_NE(log.find("can be read by other users (mode 644)"), std::string::npos) << log;
    umask(before);
}

}  // namespace
