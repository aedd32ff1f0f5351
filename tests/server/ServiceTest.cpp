// The service on loopback, over both stores: reply shapes as the game reads them,
// exactly-once hand-out, the refusals, repeats and the web flow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "platform/base/Error.h"
#include "server/Admin.h"
#include "server/Leaderboard.h"
#include "server/SqlConnection.h"
#include "server/Text.h"

using namespace servertest;
using nlohmann::json;

namespace {

const char* kPlayer = "1700000000";
const char* kWallet = "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a";

std::string withdrawalForm(const std::string& amount, const std::string& snapshot, const std::string& network = "LTC",
                           const std::string& wallet = kWallet, const std::string& email = "player@example.com",
                           const std::string& player = kPlayer) {
    return form({{"game", "Fizzmarrow"},
                 {"transactionHash", ""},
                 {"network", network},
                 {"walletAddress", wallet},
                 {"email", email},
                 {"unityId", player},
                 {"weiRequested", amount},
                 {"playerPrefsOnRequest", snapshot}});
}

// A new request of the player, stored straight into the store.
server::Withdrawal playerRequest(const std::string& amount, std::int64_t now) {
    server::Withdrawal w;
    w.id = server::randomId();
    w.game = "Fizzmarrow";
    w.email = "p@example.com";
    w.network = "LTC";
    w.walletAddress = kWallet;
    w.unityId = kPlayer;
    w.weiRequested = amount;
    w.snapshot = "{}";
    w.pendingOn = w.createdAt = w.updatedAt = now;
    return w;
}

// The game's record reader: members matched by name, each of the declared type.
void expectWithdrawRequestShape(const json& r) {
    static const std::vector<std::string> kOrder = {"_id",
                                                    "game",
                                                    "transactionHash",
                                                    "email",
                                                    "network",
                                                    "walletAddress",
                                                    "unityId",
                                                    "weiRequested",
                                                    "status",
                                                    "errorOn",
                                                    "errorReason",
                                                    "pendingOn",
                                                    "completedOn",
                                                    "playerPrefsOnRequest",
                                                    "createdAt",
                                                    "updatedAt",
                                                    "__v"};
    ASSERT_TRUE(r.is_object());
    std::vector<std::string> names;
    for (auto it = r.begin(); it != r.end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names.size(), 17u);
    // The operator's reason for a refusal: a text, or null while there is none.
    EXPECT_TRUE(r["errorReason"].is_string() || r["errorReason"].is_null());
    EXPECT_TRUE(r["_id"].is_string() && r["_id"].get<std::string>().size() >= 2);
    for (const char* m : {"game", "email", "network", "walletAddress", "unityId", "status", "playerPrefsOnRequest"})
        EXPECT_TRUE(r[m].is_string()) << m;
    EXPECT_TRUE(r["weiRequested"].is_number()) << r["weiRequested"];
    EXPECT_TRUE(r["__v"].is_number_integer());
    for (const char* m : {"pendingOn", "createdAt", "updatedAt"}) {
        ASSERT_TRUE(r[m].is_string()) << m;
        EXPECT_EQ(r[m].get<std::string>().size(), 24u) << r[m];  // 2024-05-01T12:30:00.000Z
        EXPECT_EQ(r[m].get<std::string>().back(), 'Z');
    }
}

class ServiceTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        url_ = freshStoreUrl(GetParam(), dir_.path);
        running_ = std::make_unique<RunningService>(url_);
        // These cases are about the other rules: the ledger holds enough.
        for (const char* network : {"LTC", "DOGE"}) fund(storage(), kPlayer, network, "1000");
    }
    std::uint16_t port() const { return running_->port; }
    server::Storage& storage() { return *running_->storage; }

    std::string createFramework(const std::string& snapshot) {
        auto r = request(port(), "POST", std::string("/withdraws/createWithdrawFramework/") + kPlayer,
                         frameworkForm(kPlayer, snapshot));
        EXPECT_EQ(r.status, 201) << r.body;
        return json::parse(r.body).at("_id").get<std::string>();
    }

    // The list the game reconciles with, and its acknowledgement (with the installation's
    // secret, which binds it on first use).
    Reply listSubstractable() {
        return request(port(), "GET", std::string("/getSubstractableWithdraws/") + kPlayer + "/Fizzmarrow", "",
                       "application/x-www-form-urlencoded", {{"X-Fizzmarrow-Secret", kSecret}});
    }
    json substractable() {
        auto r = listSubstractable();
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    // Asked again while the store is busy (503), as the game asks: requests that race
    // the store may find it so on a slow machine (or under a thread checker), for a while.
    template <typename Ask>
    static Reply askedUntilServed(Ask ask) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Reply r = ask();
        while (r.status == 503 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            r = ask();
        }
        return r;
    }
    Reply acknowledge(const std::vector<std::string>& ids) {
        std::string list;
        for (const auto& id : ids) list += (list.empty() ? "" : ",") + id;
        return request(port(), "POST",
                       std::string("/getSubstractableWithdraws/") + kPlayer + "/Fizzmarrow/acknowledged",
                       form({{"ids", list}}), "application/x-www-form-urlencoded", {{"X-Fizzmarrow-Secret", kSecret}});
    }
    json history() {
        auto r = request(port(), "GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow", "",
                         "application/x-www-form-urlencoded", {{"X-Fizzmarrow-Secret", kSecret}});
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    static std::vector<std::string> idsOf(const json& list) {
        std::vector<std::string> out;
        for (const auto& w : list) out.push_back(w["_id"]);
        return out;
    }
    static constexpr const char* kSecret = "5555555555555555555555555555555555555555555555555555555555555555";

    TempDir dir_;
    std::string url_;
    std::unique_ptr<RunningService> running_;
};

TEST_P(ServiceTest, RepliesHaveTheShapesTheGameReads) {
    auto stats = json::parse(request(port(), "GET", "/stats").body);
    EXPECT_TRUE(stats["base_reward"].is_number_integer());
    EXPECT_TRUE(stats["minimum_gwei"].is_number_integer());
    EXPECT_EQ(stats["dynamic_key"], kTestKey);

    auto chains = json::parse(request(port(), "GET", "/chainsAvalaible").body);
    ASSERT_EQ(chains.size(), 4u);
    std::vector<std::string> symbols;
    for (const auto& c : chains) {
        symbols.push_back(c["symbol"]);
        EXPECT_TRUE(c["minWithdrawal"].is_number());
        EXPECT_TRUE(c["baseReward"].is_number());
        EXPECT_TRUE(c["decimals"].is_number_integer());
        EXPECT_TRUE(c["disabled"].is_boolean());
        EXPECT_TRUE(c["placeholder"].is_string() && c["unitName"].is_string());
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"LTC", "ETH", "BTC", "DOGE"}));

    auto posted =
        request(port(), "POST", "/withdraws/", withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.00200000")));
    ASSERT_EQ(posted.status, 201) << posted.body;
    auto record = json::parse(posted.body);
    expectWithdrawRequestShape(record);
    EXPECT_EQ(record["status"], "pending");
    EXPECT_TRUE(record["transactionHash"].is_null());

    auto history = json::parse(request(port(), "GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow").body);
    ASSERT_EQ(history.size(), 1u);
    expectWithdrawRequestShape(history[0]);
    EXPECT_EQ(history[0]["_id"], record["_id"]);
    EXPECT_EQ(history[0]["email"], "p***@example.com");  // the public list hides it

    auto noContent = request(port(), "GET", "/generate_204");
    EXPECT_EQ(noContent.status, 204);
    EXPECT_TRUE(noContent.body.empty());

    // A game request is listed too, until the game says it took it off (its reply may
    // have been lost); an acknowledgement takes it out.
    auto listed = substractable();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["_id"], record["_id"]);
    EXPECT_EQ(listed[0]["weiRequested"].dump(), "0.0015");
    auto acked = acknowledge({record["_id"]});
    EXPECT_EQ(acked.status, 200) << acked.body;
    EXPECT_EQ(json::parse(acked.body)["acknowledged"], 1);
    EXPECT_EQ(substractable(), json::array());
}

TEST_P(ServiceTest, WebWithdrawalIsInHistoryAndSubstractableUntilAcknowledged) {
    std::string id = createFramework(snapshotWithBalance("LTC", "0.00300000", kTestKey, true));
    auto page = json::parse(request(port(), "GET", "/web/frameworks/" + id).body);
    EXPECT_EQ(page["balances"]["LTC"], "0.003");
    EXPECT_EQ(page["open"], true);

    std::string send = form({{"framework", id},
                             {"network", "LTC"},
                             {"walletAddress", kWallet},
                             {"email", "player@example.com"},
                             {"weiRequested", "0.0025"}});
    auto created = request(port(), "POST", "/web/withdraws", send);
    ASSERT_EQ(created.status, 201) << created.body;

    // Product name with a blank, escaped in the address as the game does.
    auto sub = substractable();
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0]["network"], "LTC");
    EXPECT_TRUE(sub[0]["weiRequested"].is_number());
    EXPECT_EQ(sub[0]["weiRequested"].dump(), "0.0025");
    // A reply lost, or a crash before the game stored it: the next list has it again.
    EXPECT_EQ(substractable(), sub);
    // Only this installation's own ids count; a stranger's or an unknown one is ignored.
    EXPECT_EQ(json::parse(acknowledge({sub[0]["_id"], "000000000000000000000000"}).body)["acknowledged"], 1);
    EXPECT_EQ(json::parse(acknowledge({sub[0]["_id"]}).body)["acknowledged"], 0);
    EXPECT_EQ(substractable(), json::array());
    EXPECT_EQ(acknowledge({"not-an-id"}).status, 422);
    EXPECT_EQ(history().size(), 1u);
    // The page reads the player's history with its own link, no secret needed.
    auto pageHistory = request(port(), "GET", "/web/frameworks/" + id + "/history");
    ASSERT_EQ(pageHistory.status, 200) << pageHistory.body;
    ASSERT_EQ(json::parse(pageHistory.body).size(), 1u);
    EXPECT_EQ(json::parse(pageHistory.body)[0]["email"], "p***@example.com");
    EXPECT_EQ(request(port(), "GET", "/web/frameworks/000000000000000000000000/history").status, 404);

    // The same link cannot pay twice; a different amount is not a repeat.
    std::string again = form({{"framework", id},
                              {"network", "LTC"},
                              {"walletAddress", kWallet},
                              {"email", "player@example.com"},
                              {"weiRequested", "0.002"}});
    EXPECT_EQ(request(port(), "POST", "/web/withdraws", again).status, 409);
    EXPECT_EQ(request(port(), "GET", "/web/frameworks/000000000000000000000000").status, 404);

    // The operator can hand a reported batch out again.
    auto batches = storage().reportedBatches(kPlayer);
    ASSERT_EQ(batches.size(), 1u);
    std::ostringstream out, err;
    EXPECT_EQ(server::runAdmin(storage(), {"release", kPlayer, std::to_string(batches[0].reportedAt)}, out, err), 0);
    EXPECT_EQ(substractable().size(), 1u);
}

TEST_P(ServiceTest, FiftyRacingListsEachSeeEveryWithdrawalAndEachIsAcknowledgedOnce) {
    std::int64_t now = server::nowMillis();
    std::set<std::string> stored;
    for (int i = 0; i < 200; ++i) {
        server::Withdrawal w = playerRequest("0.00" + std::to_string(1000 + i), now);  // distinct, so none is a repeat
        w.source = server::kSourceWeb;
        ASSERT_EQ(storage().insertWithdrawal(w, now - 60000).kind, server::InsertOutcome::Kind::kCreated);
        stored.insert(w.id);
    }
    std::vector<std::vector<std::string>> got(50);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int t = 0; t < 50; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            const Reply listed = askedUntilServed([&] { return listSubstractable(); });
            EXPECT_EQ(listed.status, 200) << listed.body;
            if (listed.status != 200) return;
            for (const auto& w : json::parse(listed.body)) got[static_cast<std::size_t>(t)].push_back(w["_id"]);
        });
    go = true;
    for (auto& t : threads) t.join();
    for (const auto& g : got) EXPECT_EQ(std::set<std::string>(g.begin(), g.end()), stored);
    // Fifty racing acknowledgements of the whole list: each id is taken out once.
    const std::vector<std::string> ids(stored.begin(), stored.end());
    std::vector<int> counted(50);
    threads.clear();
    go = false;
    for (int t = 0; t < 50; ++t)
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            const Reply acked = askedUntilServed([&] { return acknowledge(ids); });
            EXPECT_EQ(acked.status, 200) << acked.body;
            if (acked.status == 200)
                counted[static_cast<std::size_t>(t)] = json::parse(acked.body)["acknowledged"].get<int>();
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::accumulate(counted.begin(), counted.end(), 0), 200);
    EXPECT_EQ(substractable(), json::array());
}

// Writes that arrive together may be committed together: each still gets its own answer,
// a repeat among them is a repeat, one framework closes once, and one that fails or is
// refused after closing its framework spoils none of the others and leaves that open.
TEST_P(ServiceTest, RacingRequestsAreEachStoredOnceAndAFailedOneSpoilsNoOther) {
    std::int64_t now = server::nowMillis();
    server::Withdrawal first = playerRequest("0.5", now);
    ASSERT_EQ(storage().insertWithdrawal(first, now - 60000).kind, server::InsertOutcome::Kind::kCreated);
    server::Framework f{server::randomId(), "NON_LOGGED", "Fizzmarrow", "LTC", kPlayer, "{}", now, std::nullopt};
    storage().insertFramework(f);
    // The failing write closes a framework of its own before it fails: the close is undone.
    server::Framework g{server::randomId(), "NON_LOGGED", "Fizzmarrow", "LTC", kPlayer, "{}", now, std::nullopt};
    storage().insertFramework(g);
    server::Framework h{server::randomId(), "NON_LOGGED", "Fizzmarrow", "LTC", kPlayer, "{}", now, std::nullopt};
    storage().insertFramework(h);
    server::InsertRules nothingShown;
    nothingShown.shownBalance = server::Decimal::parse("0");

    enum class Kind { kDistinct, kRepeat, kSameFramework, kTakenId, kOverBalance };
    std::vector<Kind> kinds;
    for (int i = 0; i < 40; ++i) kinds.push_back(Kind::kDistinct);
    for (int i = 0; i < 8; ++i) kinds.push_back(Kind::kRepeat);
    for (int i = 0; i < 8; ++i) kinds.push_back(Kind::kSameFramework);
    kinds.push_back(Kind::kTakenId);
    kinds.push_back(Kind::kOverBalance);
    std::vector<std::optional<server::InsertOutcome::Kind>> outcomes(kinds.size());
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (std::size_t t = 0; t < kinds.size(); ++t)
        threads.emplace_back([&, t] {
            server::Withdrawal w = playerRequest("0.00" + std::to_string(1000 + t), now);
            if (kinds[t] == Kind::kRepeat) w.weiRequested = "0.25";
            if (kinds[t] == Kind::kSameFramework) w.frameworkId = f.id;
            if (kinds[t] == Kind::kTakenId) {
                w.id = first.id;
                w.frameworkId = g.id;
            }
            if (kinds[t] == Kind::kOverBalance) w.frameworkId = h.id;
            const server::InsertRules rules = kinds[t] == Kind::kOverBalance ? nothingShown : server::InsertRules{};
            while (!go) std::this_thread::yield();
            try {
                outcomes[t] = storage().insertWithdrawal(w, now - 60000, rules).kind;
            } catch (const engine::Error&) {
            }
        });
    go = true;
    for (auto& t : threads) t.join();

    std::map<Kind, std::multiset<std::optional<server::InsertOutcome::Kind>>> by;
    for (std::size_t t = 0; t < kinds.size(); ++t) by[kinds[t]].insert(outcomes[t]);
    using K = server::InsertOutcome::Kind;
    EXPECT_EQ(by[Kind::kDistinct].count(K::kCreated), 40u);
    EXPECT_EQ(by[Kind::kRepeat].count(K::kCreated), 1u);
    EXPECT_EQ(by[Kind::kRepeat].count(K::kDuplicate), 7u);
    EXPECT_EQ(by[Kind::kSameFramework].count(K::kCreated), 1u);
    EXPECT_EQ(by[Kind::kSameFramework].count(K::kFrameworkUsed), 7u);
    EXPECT_EQ(by[Kind::kTakenId].count(std::nullopt), 1u);  // refused with an error
    EXPECT_EQ(by[Kind::kOverBalance].count(K::kOverBalance), 1u);
    EXPECT_FALSE(storage().framework(g.id).value().usedAt);
    EXPECT_FALSE(storage().framework(h.id).value().usedAt);
    EXPECT_EQ(storage().history(kPlayer, "Fizzmarrow", 1000).size(), 1u + 40u + 1u + 1u);
}

// Many players' requests at once, so that a commit holds many of them (on PostgreSQL
// their statements go to the server together): each request is held to its own
// installation's secret (kept, bound now, or refused), a player's second request in the
// same commit sees the first, and one that fails spoils none of the others.
TEST_P(ServiceTest, RacingPlayersAreEachHeldToTheirOwnSecretAndRequests) {
    const std::int64_t now = server::nowMillis();
    server::Withdrawal taken = playerRequest("0.5", now);
    ASSERT_EQ(storage().insertWithdrawal(taken, now - 60000).kind, server::InsertOutcome::Kind::kCreated);
    // Players by what their requests bring: a kept secret, another one, none against a
    // kept one, none (never bound), a first secret (bound now), the same request twice,
    // a wallet that others pay to as well (its day's cap lets two through).
    enum class Kind { kKept, kOther, kNoneBound, kNone, kFirst, kTwice, kSharedWallet, kTakenId };
    constexpr int kPlayers = 56;
    auto playerOf = [](int i) { return "17100" + std::to_string(10000 + i); };
    auto hashOf = [](int i) { return server::secretHash(std::string(64, static_cast<char>('a' + i % 7))); };
    std::vector<Kind> kindOf(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        kindOf[static_cast<std::size_t>(i)] = static_cast<Kind>(i % 7);
        if (i % 7 <= 2) storage().bindInstallationSecret(playerOf(i), hashOf(i), now);
        fund(storage(), playerOf(i));
    }
    struct Sent {
        Kind kind;
        int player;
    };
    std::vector<Sent> sent;
    for (int i = 0; i < kPlayers; ++i) {
        sent.push_back({kindOf[static_cast<std::size_t>(i)], i});
        if (kindOf[static_cast<std::size_t>(i)] == Kind::kTwice) sent.push_back({Kind::kTwice, i});
    }
    sent.push_back({Kind::kTakenId, 0});
    std::vector<std::optional<server::InsertOutcome::Kind>> outcomes(sent.size());
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (std::size_t t = 0; t < sent.size(); ++t)
        threads.emplace_back([&, t] {
            const Sent& s = sent[t];
            server::Withdrawal w = playerRequest("0.0015", now);
            w.unityId = s.kind == Kind::kTakenId ? std::string(kPlayer) : playerOf(s.player);
            if (s.kind == Kind::kTakenId) w.id = taken.id;
            server::InsertRules rules;
            if (s.kind != Kind::kTakenId) {
                w.walletAddress = "LZx9vUQzq4tYxJ7pWkcR2mN8b" +
                                  std::to_string(s.kind == Kind::kSharedWallet ? 100000000 : 200000000 + s.player);
                w.email = "p" + std::to_string(s.player) + "@example.com";
                rules.payeeDailyCap = server::Decimal::parse("0.003");
            }
            std::string hash;
            if (s.kind == Kind::kKept || s.kind == Kind::kFirst) hash = hashOf(s.player);
            if (s.kind == Kind::kOther) hash = hashOf(s.player + 1);
            rules.secret = server::InsertRules::Secret{hash, now};
            while (!go) std::this_thread::yield();
            try {
                outcomes[t] = storage().insertWithdrawal(w, now - 60000, rules).kind;
            } catch (const engine::Error&) {
            }
        });
    go = true;
    for (auto& t : threads) t.join();

    using K = server::InsertOutcome::Kind;
    std::map<Kind, std::multiset<std::optional<K>>> by;
    for (std::size_t t = 0; t < sent.size(); ++t) by[sent[t].kind].insert(outcomes[t]);
    EXPECT_EQ(by[Kind::kKept].count(K::kCreated), 8u);
    EXPECT_EQ(by[Kind::kOther].count(K::kSecretOther), 8u);
    EXPECT_EQ(by[Kind::kNoneBound].count(K::kSecretMissing), 8u);
    EXPECT_EQ(by[Kind::kNone].count(K::kCreated), 8u);
    EXPECT_EQ(by[Kind::kFirst].count(K::kCreated), 8u);
    EXPECT_EQ(by[Kind::kTwice].count(K::kCreated), 8u);
    EXPECT_EQ(by[Kind::kTwice].count(K::kDuplicate), 8u);
    EXPECT_EQ(by[Kind::kSharedWallet].count(K::kCreated), 2u);
    EXPECT_EQ(by[Kind::kSharedWallet].count(K::kOverPayeeCap), 6u);
    EXPECT_EQ(by[Kind::kTakenId].count(std::nullopt), 1u);  // refused with an error
    for (int i = 0; i < kPlayers; ++i) {
        const Kind k = kindOf[static_cast<std::size_t>(i)];
        const auto bound = storage().installationSecret(playerOf(i));
        if (k == Kind::kNone || k == Kind::kTwice || k == Kind::kSharedWallet)
            EXPECT_FALSE(bound) << i;
        else
            EXPECT_EQ(bound.value_or(""), hashOf(i)) << i;
        const bool stored = k == Kind::kKept || k == Kind::kNone || k == Kind::kFirst || k == Kind::kTwice;
        if (k != Kind::kSharedWallet) {
            EXPECT_EQ(storage().history(playerOf(i), "Fizzmarrow", 10).size(), stored ? 1u : 0u) << i;
        }
    }
}

TEST_P(ServiceTest, RefusesBadRequestsWithAReasonAndStoresNothing) {
    for (const char* other : {"1700000002", "1700000003", "1700000004"}) fund(storage(), other);
    const std::string good = snapshotWithBalance("LTC", "0.00200000");
    storage().setNetworkDisabled("DOGE", true);
    const std::string dogeSnapshot = snapshotWithBalance("DOGE", "5.00000000");
    struct Case {
        const char* name;
        std::string body;
        const char* reasonPart;
    };
    std::vector<Case> cases = {
        {"zero", withdrawalForm("0", good), "more than zero"},
        {"negative", withdrawalForm("-1", good), "plain number"},
        {"exponent", withdrawalForm("1e3", good), "plain number"},
        {"nan", withdrawalForm("NaN", good), "plain number"},
        {"too many places", withdrawalForm("0.001000001", good), "decimal places"},
        {"below minimum", withdrawalForm("0.0009", good), "below the minimum of 0.001"},
        {"above snapshot", withdrawalForm("0.0021", good), "above the balance"},
        {"balance past the places", withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.002000001")),
         "balance in the request has more than 8 decimal places"},
        {"balance of 29 digits", withdrawalForm("0.0015", snapshotWithBalance("LTC", "1" + std::string(28, '0'))),
         "balance in the request has too many digits"},
        {"amount of 29 digits",
         withdrawalForm("100000000000000000000.00000001", snapshotWithBalance("LTC", "1" + std::string(27, '0'))),
         "amount has too many digits"},
        {"above the request cap", withdrawalForm("0.1000001", snapshotWithBalance("LTC", "5")),
         "single withdrawal on LTC is limited to 0.1 LTC"},
        {"snapshot of another key", withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.002", "OTHER")),
         "no balance"},
        {"snapshot without the network", withdrawalForm("0.0015", snapshotWithBalance("ETH", "0.002")), "no balance"},
        {"unknown network", withdrawalForm("0.0015", good, "XRP"), "not known"},
        {"disabled network", withdrawalForm("2", dogeSnapshot, "DOGE"), "closed"},
        {"bad e-mail", withdrawalForm("0.0015", good, "LTC", kWallet, "player@@example.com"), "e-mail"},
        {"e-mail ending in a dot", withdrawalForm("0.0015", good, "LTC", kWallet, "player@example.com."), "e-mail"},
        {"long e-mail", withdrawalForm("0.0015", good, "LTC", kWallet, std::string(250, 'a') + "@b.co"), "e-mail"},
        {"sql in e-mail", withdrawalForm("0.0015", good, "LTC", kWallet, "x@y.com'; DROP TABLE withdrawals;--"),
         "e-mail"},
        {"sql in address", withdrawalForm("0.0015", good, "LTC", "abc' OR '1'='1abcdefghij"), "wallet address"},
        {"short address", withdrawalForm("0.0015", good, "LTC", "abc"), "wallet address"},
        {"long address", withdrawalForm("0.0015", good, "LTC", std::string(129, 'a')), "wallet address"},
        {"sql in network", withdrawalForm("0.0015", good, "LTC' --"), "not known"},
        {"sql in amount", withdrawalForm("1;DELETE FROM withdrawals", good), "plain number"},
        {"long amount", withdrawalForm(std::string(70, '1'), good), "plain number"},
        {"sql in game",
         form({{"game", "F'; DROP TABLE withdrawals;--"},
               {"network", "LTC"},
               {"walletAddress", kWallet},
               {"email", "p@example.com"},
               {"unityId", kPlayer},
               {"weiRequested", "0.0015"},
               {"playerPrefsOnRequest", good}}),
         "game name"},
        {"sql in player",
         form({{"game", "Fizzmarrow"},
               {"network", "LTC"},
               {"walletAddress", kWallet},
               {"email", "p@example.com"},
               {"unityId", "1' OR 1=1"},
               {"weiRequested", "0.0015"},
               {"playerPrefsOnRequest", good}}),
         "player identifier"},
        {"snapshot not JSON", withdrawalForm("0.0015", "'; DROP TABLE withdrawals;--"), "no balance"},
        {"broken escape", "game=%zz", "could not be read"},
    };
    for (const auto& c : cases) {
        auto r = request(port(), "POST", "/withdraws/", c.body);
        EXPECT_GE(r.status, 400) << c.name;
        EXPECT_LT(r.status, 500) << c.name;
        EXPECT_NE(r.body.find(c.reasonPart), std::string::npos) << c.name << ": " << r.body;
    }
    EXPECT_TRUE(storage().byStatus(std::nullopt, 100).empty());
    // The limits are inclusive: the minimum itself and the whole balance pass. (Each of
    // these is another installation's, since one balance is spent once.)
    EXPECT_EQ(request(port(), "POST", "/withdraws/", withdrawalForm("0.001", good)).status, 201);
    EXPECT_EQ(request(port(), "POST", "/withdraws/",
                      withdrawalForm("0.00200000", good, "LTC", kWallet, "player@example.com", "1700000002"))
                  .status,
              201);
    // An apostrophe is a legal e-mail character and is stored as it came.
    auto quoted = request(port(), "POST", "/withdraws/",
                          withdrawalForm("0.0012", good, "LTC", kWallet, "o'neil@example.com", "1700000003"));
    ASSERT_EQ(quoted.status, 201) << quoted.body;
    EXPECT_EQ(json::parse(quoted.body)["email"], "o'neil@example.com");
    // A balance the game wrote with a decimal comma, under the fallback key.
    auto comma = request(port(), "POST", "/withdraws/",
                         withdrawalForm("0.0013", snapshotWithBalance("LTC", "0,00200000", kFallbackKey), "LTC",
                                        kWallet, "player@example.com", "1700000004"));
    EXPECT_EQ(comma.status, 201) << comma.body;
    EXPECT_EQ(storage().byStatus(std::nullopt, 100).size(), 4u);
}

TEST_P(ServiceTest, TheSameRequestWithinAMinuteIsStoredOnce) {
    const std::string body = withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.004"));
    auto first = request(port(), "POST", "/withdraws/", body);
    auto second =
        request(port(), "POST", "/withdraws/", withdrawalForm("0.00150", snapshotWithBalance("LTC", "0.004")));
    EXPECT_EQ(first.status, 201);
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(json::parse(first.body)["_id"], json::parse(second.body)["_id"]);
    EXPECT_EQ(storage().history(kPlayer, "Fizzmarrow", 1000).size(), 1u);
    // Another address is another request (from the balance the first one left).
    EXPECT_EQ(
        request(port(), "POST", "/withdraws/",
                withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.0025"), "LTC", "LAnotherWalletAddress12345"))
            .status,
        201);
}

TEST_P(ServiceTest, OperatorCompletesAndDeniesRequests) {
    auto a = json::parse(
        request(port(), "POST", "/withdraws/", withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.003"))).body);
    auto b = json::parse(
        request(port(), "POST", "/withdraws/", withdrawalForm("0.0011", snapshotWithBalance("LTC", "0.0015"))).body);
    std::ostringstream out, err;
    EXPECT_EQ(server::runAdmin(storage(), {"complete", a["_id"], "0xabc123"}, out, err), 0) << err.str();
    EXPECT_EQ(server::runAdmin(storage(), {"deny", b["_id"], "address", "not", "valid"}, out, err), 0) << err.str();
    EXPECT_EQ(server::runAdmin(storage(), {"complete", b["_id"], "0xdef"}, out, err), 1);  // settled already
    auto history = json::parse(request(port(), "GET", std::string("/withdraws/") + kPlayer + "/Fizzmarrow").body);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["status"], "completed");
    EXPECT_EQ(history[0]["transactionHash"], "0xabc123");
    EXPECT_TRUE(history[0]["completedOn"].is_string());
    EXPECT_EQ(history[0]["__v"], 1);
    EXPECT_EQ(history[1]["status"], "error");
    EXPECT_TRUE(history[1]["errorOn"].is_string());
    EXPECT_EQ(storage().withdrawal(b["_id"])->errorReason, "address not valid");

    std::ostringstream listed;
    EXPECT_EQ(server::runAdmin(storage(), {"requests", "completed"}, listed, err), 0);
    EXPECT_NE(listed.str().find(a["_id"].get<std::string>()), std::string::npos);

    EXPECT_EQ(server::runAdmin(storage(),
                               {"network-add", "XMR", "--decimals", "9", "--min", "0.000000000001", "--reward", "1000",
                                "--unit", "XMR"},
                               out, err),
              0)
        << err.str();
    EXPECT_EQ(server::runAdmin(storage(), {"network-update", "LTC", "--reward", "150"}, out, err), 0);
    EXPECT_EQ(server::runAdmin(storage(), {"network-disable", "BTC"}, out, err), 0);
    auto chains = json::parse(request(port(), "GET", "/chainsAvalaible").body);
    ASSERT_EQ(chains.size(), 5u);
    EXPECT_EQ(chains[0]["baseReward"], 150);
    EXPECT_EQ(chains[2]["disabled"], true);
    EXPECT_EQ(chains[4]["symbol"], "XMR");
}

TEST_P(ServiceTest, AStoreLockedElsewhereStallsNothingAndWritesAnswerBusy) {
    // Another process holds the write lock (SQLite) or this player's lock (PostgreSQL).
    std::unique_ptr<server::SqlConnection> holder;
    if (GetParam() == StoreKind::kSqlite) {
        holder = server::openSqlite(url_.substr(9));
        holder->execute("BEGIN IMMEDIATE");
    } else {
        holder = server::openPostgres(url_);
        holder->query("SELECT pg_advisory_lock(hashtext(?))", {std::string(kPlayer)});
    }
    EXPECT_EQ(request(port(), "GET", "/generate_204").status, 204);
    EXPECT_EQ(request(port(), "GET", "/chainsAvalaible").status, 200);
    const std::string body = withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.002"));
    auto busy = request(port(), "POST", "/withdraws/", body);
    EXPECT_EQ(busy.status, 503) << busy.body;
    EXPECT_EQ(busy.retryAfter, "1");
    if (GetParam() == StoreKind::kSqlite)
        holder->execute("ROLLBACK");
    else
        holder->query("SELECT pg_advisory_unlock(hashtext(?))", {std::string(kPlayer)});
    EXPECT_EQ(request(port(), "POST", "/withdraws/", body).status, 201);
}

TEST_P(ServiceTest, AnIdentifierBoundToASecretRefusesEveryoneElse) {
    const std::string mine(64, 'a'), theirs(64, 'b');
    const std::string snapshot = snapshotWithBalance("LTC", "0.002");
    const std::string id = kPlayer;
    const std::string frameworkForm = form({{"sub", "NON_LOGGED"},
                                            {"game", "Fizzmarrow"},
                                            {"network", "LTC"},
                                            {"unityId", id},
                                            {"playerPrefsOnRequest", snapshot}});
    struct Call {
        const char* method;
        std::string target, body;
    };
    // Every request that names the identifier.
    const std::vector<Call> calls = {
        {"POST", "/withdraws/createWithdrawFramework/" + id, frameworkForm},
        {"GET", "/getSubstractableWithdraws/" + id + "/Fizzmarrow", ""},
        {"GET", "/withdraws/" + id + "/Fizzmarrow", ""},
        {"POST", "/withdraws/", withdrawalForm("0.0015", snapshot)},
    };
    auto send = [&](const Call& c, const std::string& secret) {
        return request(port(), c.method, c.target, c.body, "application/x-www-form-urlencoded",
                       secret.empty() ? Headers{} : Headers{{"X-Fizzmarrow-Secret", secret}});
    };
    // Never bound: an older game without a secret is served.
    EXPECT_EQ(send(calls[2], "").status, 200);
    // The first secret seen binds the identifier.
    EXPECT_EQ(send(calls[0], mine).status, 201);
    for (const auto& c : calls) {
        auto other = send(c, theirs);
        EXPECT_EQ(other.status, 403) << c.target;
        EXPECT_NE(other.body.find("another installation"), std::string::npos) << other.body;
        auto none = send(c, "");
        EXPECT_EQ(none.status, 403) << c.target;
        EXPECT_NE(none.body.find("no installation secret"), std::string::npos) << none.body;
        EXPECT_EQ(send(c, "not-a-secret").status, 400) << c.target;
    }
    EXPECT_TRUE(storage().history(kPlayer, "Fizzmarrow", 1000).empty());  // nothing got through
    for (const auto& c : calls) EXPECT_LT(send(c, mine).status, 300) << c.target;
    // The store keeps a hash of it, not the secret.
    ASSERT_TRUE(storage().installationSecret(kPlayer));
    EXPECT_EQ(storage().installationSecret(kPlayer)->find(mine), std::string::npos);

    // The operator releases the binding; the next secret seen is bound.
    std::ostringstream out, err;
    EXPECT_EQ(server::runAdmin(storage(), {"release-secret", kPlayer}, out, err), 0) << err.str();
    EXPECT_EQ(server::runAdmin(storage(), {"release-secret", kPlayer}, out, err), 1);
    EXPECT_EQ(send(calls[2], theirs).status, 200);
    EXPECT_EQ(send(calls[2], mine).status, 403);
}

TEST_P(ServiceTest, ARepeatedRequestAnswersWithThePublicView) {
    const std::string body = withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.002"));
    auto first = json::parse(request(port(), "POST", "/withdraws/", body).body);
    EXPECT_EQ(first["email"], "player@example.com");
    auto repeat = request(port(), "POST", "/withdraws/", body);
    ASSERT_EQ(repeat.status, 200);
    auto again = json::parse(repeat.body);
    EXPECT_EQ(again["_id"], first["_id"]);
    EXPECT_EQ(again["email"], "p***@example.com");
    EXPECT_EQ(again["playerPrefsOnRequest"], "");
}

TEST_P(ServiceTest, ADenialIsHandedBackOnceAndHeadHandsNothingOut) {
    auto a = json::parse(
        request(port(), "POST", "/withdraws/", withdrawalForm("0.0015", snapshotWithBalance("LTC", "0.002"))).body);
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdmin(storage(), {"deny", a["_id"], "address", "not", "valid"}, out, err), 0) << err.str();
    const std::string sub = std::string("/getSubstractableWithdraws/") + kPlayer + "/Fizzmarrow";
    EXPECT_EQ(request(port(), "HEAD", sub).status, 405);
    // The refund goes back beside the request itself, which stays listed until the device
    // shows it took it off (its reply may have been lost): a device that never took it off
    // takes it off and gets it back in one pass; one that did gets it back once.
    auto first = substractable();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0]["_id"], a["_id"]);  // an _id of its own, so the game applies it once
    EXPECT_EQ(first[0]["weiRequested"].dump(), "-0.0015");
    EXPECT_EQ(first[0]["network"], "LTC");
    EXPECT_EQ(first[1]["_id"], a["_id"]);
    EXPECT_EQ(substractable(), first);  // until acknowledged
    ASSERT_EQ(acknowledge(idsOf(first)).status, 200);
    EXPECT_EQ(substractable(), json::array());
    // A second denial of the settled request hands nothing back again.
    EXPECT_EQ(server::runAdmin(storage(), {"deny", a["_id"], "again"}, out, err), 1);
    EXPECT_EQ(substractable(), json::array());
    // The ledger got back exactly what it took.
    ASSERT_EQ(storage().ledgerAccounts(kPlayer).size(), 2u);
    EXPECT_EQ(storage().ledgerAccounts(kPlayer)[1].network, "LTC");
    EXPECT_EQ(server::Decimal::parse(storage().ledgerAccounts(kPlayer)[1].balance), server::Decimal::parse("1000"));
    // The history still shows the request once, denied.
    auto listed = history();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["status"], "error");
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return storeName(p.param); });

TEST(ServiceLookups, LookupsThatFindNothingAreLimitedPerAddressAndIdentifierPrefix) {
    TempDir dir;
    server::ServiceOptions options;
    options.lookupMissesPerMinute = 5;
    RunningService s(freshStoreUrl(StoreKind::kSqlite, dir.path), options);
    auto posted = request(s.port, "POST", "/withdraws/createWithdrawFramework/1700000030",
                          frameworkForm("1700000030", snapshotWithBalance("LTC", "0.002", kTestKey, true)));
    ASSERT_EQ(posted.status, 201) << posted.body;
    const std::string link = nlohmann::json::parse(posted.body)["_id"];
    // Someone trying identifiers one after another.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(request(s.port, "GET", "/withdraws/17000000" + std::to_string(10 + i) + "/Fizzmarrow").status, 200);
    auto limited = request(s.port, "GET", "/withdraws/1700000020/Fizzmarrow");
    EXPECT_EQ(limited.status, 429);
    EXPECT_FALSE(limited.retryAfter.empty());
    EXPECT_EQ(request(s.port, "GET", "/getSubstractableWithdraws/1700000021/Fizzmarrow").status, 429);
    // A lookup that finds its record is never refused; one far from the scan has its own count.
    EXPECT_EQ(request(s.port, "GET", "/web/frameworks/" + link).status, 200);
    EXPECT_EQ(request(s.port, "GET", "/withdraws/1700099999/Fizzmarrow").status, 200);
    // Links count apart from identifiers, by their own prefix.
    const std::string near = link.substr(0, 2) + std::string(22, '0');
    for (int i = 0; i < 5; ++i) EXPECT_EQ(request(s.port, "GET", "/web/frameworks/" + near).status, 404);
    EXPECT_EQ(request(s.port, "GET", "/web/frameworks/" + near).status, 429);
    EXPECT_EQ(request(s.port, "GET", "/web/frameworks/" + link).status, 200);
    // What needs no lookup is not limited.
    EXPECT_EQ(request(s.port, "GET", "/chainsAvalaible").status, 200);
    // The forwarded address is nobody's to claim but a named proxy's.
    auto from = [&](std::uint16_t port, const char* client) {
        return request(port, "GET", "/withdraws/1700000020/Fizzmarrow", "", "", {{"X-Forwarded-For", client}}).status;
    };
    EXPECT_EQ(from(s.port, "203.0.113.9"), 429);
    RunningService behindProxy(freshStoreUrl(StoreKind::kSqlite, dir.path), options, 4, {"127.0.0.1"});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(from(behindProxy.port, "198.51.100.7, 203.0.113.5"), 200);
    EXPECT_EQ(from(behindProxy.port, "203.0.113.5"), 429);
    EXPECT_EQ(from(behindProxy.port, "203.0.113.6"), 200);
}

TEST(ServiceKey, IsGeneratedOnceAndKeptInTheStore) {
    TempDir dir;
    std::string url = "sqlite://" + (dir.path / "k.db").string();
    std::string first, second;
    {
        auto storage = server::openStorage(url);
        server::Service s(*storage, {});
        s.start();
        first = storage->setting("dynamic_key").value_or("");
    }
    {
        auto storage = server::openStorage(url);
        server::Service s(*storage, {});
        s.start();
        second = storage->setting("dynamic_key").value_or("");
    }
    EXPECT_GE(first.size(), 20u);
    EXPECT_EQ(first, second);
}

}  // namespace
