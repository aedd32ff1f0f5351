// The ledger on the real service over loopback, on both stores: what a copy of the game
// and curl could take before it (each case with the figure it now comes to), level
// tickets and their win reports, the opening of installations known before the ledger,
// and a long random run of honest play, crashes, lost replies and replays after which the
// device holds what the ledger holds and nothing was paid beyond what it credited.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "server/Admin.h"
#include "server/SqlConnection.h"
#include "server/SqlStorage.h"
#include "server/Text.h"

using namespace servertest;
using nlohmann::json;
using server::Decimal;

namespace {

const char* kWallet = "LZx9vUQzq4tYxJ7pWkcR2mN8bH3sD5fG6a";
const char* kGame = "Fizzmarrow";

std::string secretFor(const std::string& id) {
    std::string s = id;
    while (s.size() < 64) s += 'a';
    return s.substr(0, 64);
}

// Every level's clock at 0 s, so that a test need not wait for a level to be won;
// level 7's at an hour, for the reports that come too early.
server::LevelTable quickLevels() {
    json levels = json::array();
    for (int n = 1; n <= 50; ++n) levels.push_back({{"number", n}, {"seconds", n == 7 ? 3600 : 0}});
    return server::LevelTable::parse(json{{"levels", levels}}.dump());
}

class LedgerTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        url_ = freshStoreUrl(GetParam(), dir_.path);
        start();
    }
    void start() {
        running_.reset();
        server::ServiceOptions options;
        options.levels = quickLevels();
        running_ = std::make_unique<RunningService>(url_, options);
    }
    std::uint16_t port() const { return running_->port; }
    server::Storage& storage() { return *running_->storage; }

    Reply post(const std::string& target, const std::string& body, const std::string& id) {
        return request(port(), "POST", target, body, "application/x-www-form-urlencoded",
                       {{"X-Fizzmarrow-Secret", secretFor(id)}});
    }
    Reply get(const std::string& target, const std::string& id) {
        return request(port(), "GET", target, "", "application/x-www-form-urlencoded",
                       {{"X-Fizzmarrow-Secret", secretFor(id)}});
    }
    Reply ticket(const std::string& id, int level, const std::string& difficulty = "MEDIUM",
                 const std::string& network = "LTC") {
        return post(
            "/levels/" + id + "/tickets",
            form({{"game", kGame}, {"level", std::to_string(level)}, {"difficulty", difficulty}, {"network", network}}),
            id);
    }
    Reply win(const std::string& id, const std::string& ticketId) {
        return post("/levels/" + id + "/wins", form({{"game", kGame}, {"ticket", ticketId}}), id);
    }
    // A level asked for and won at once (the quick table's clocks allow it).
    std::string play(const std::string& id, int level, const std::string& difficulty = "MEDIUM") {
        auto t = ticket(id, level, difficulty);
        EXPECT_EQ(t.status, 201) << t.body;
        auto w = win(id, json::parse(t.body)["ticket"]);
        EXPECT_EQ(w.status, 200) << w.body;
        return json::parse(w.body)["credited"];
    }
    std::string withdrawalForm(const std::string& id, const std::string& amount, const std::string& shown,
                               const std::string& wallet = kWallet) {
        return form({{"game", kGame},
                     {"transactionHash", ""},
                     {"network", "LTC"},
                     {"walletAddress", wallet},
                     {"email", "player@example.com"},
                     {"unityId", id},
                     {"weiRequested", amount},
                     {"playerPrefsOnRequest", snapshotWithBalance("LTC", shown)}});
    }
    Reply withdraw(const std::string& id, const std::string& amount, const std::string& shown,
                   const std::string& wallet = kWallet) {
        return post("/withdraws/", withdrawalForm(id, amount, shown, wallet), id);
    }
    Decimal ledger(const std::string& id) {
        for (const auto& a : storage().ledgerAccounts(id))
            if (a.network == "LTC") return Decimal::parse(a.balance);
        return Decimal();
    }
    int admin(std::vector<std::string> args) {
        std::ostringstream out, err;
        return server::runAdmin(storage(), args, out, err);
    }

    TempDir dir_;
    std::string url_;
    std::unique_ptr<RunningService> running_;
};

// Each attack of the list measured before the ledger, with what it takes now.
TEST_P(LedgerTest, WhatCurlCouldTakeBeforeIsRefusedOrExact) {
    // 40 fresh identifiers each claiming a first balance of 0.02 LTC: 0.80 LTC accepted
    // before; nothing now, as none of them won a level here.
    int accepted = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string id = "17000000" + std::to_string(10000000 + i);  // 16 digits, as the game's
        auto r = withdraw(id, "0.02", "0.02", "LWalletOfTheFarm" + std::to_string(1000 + i));
        if (r.status == 201) ++accepted;
        EXPECT_NE(r.body.find("balance on the service: at most 0 LTC"), std::string::npos) << r.body;
    }
    EXPECT_EQ(accepted, 0);

    // An honest player with 0.01 LTC on the ledger withdraws it; the reply is lost, and the
    // same request is sent again after its minute (or replayed byte for byte, or sent from a
    // restored copy of the store, or after a key rotation): 0.012 and 0.004 and a second
    // 0.01 were paid before; the ledger holds nothing more to take.
    const std::string honest = "1700000000123456";
    fund(storage(), honest, "LTC", "0.01");
    ASSERT_EQ(withdraw(honest, "0.01", "0.01").status, 201);
    const std::string replay = withdrawalForm(honest, "0.01", "0.01", "LAnotherWalletAddress12345");
    auto again = post("/withdraws/", replay, honest);
    EXPECT_EQ(again.status, 422) << again.body;
    EXPECT_EQ(ledger(honest), Decimal());

    // Denying that request: its reply was lost, so the device never took it off. The
    // ledger gets the 0.01 back; the device gets no refund of coin it never gave (0.012
    // payable before), only the request itself, then the refund once it shows it applied.
    const std::string id = storage().history(honest, kGame, 10).at(0).id;
    ASSERT_EQ(admin({"deny", id, "wrong", "address"}), 0);
    EXPECT_EQ(ledger(honest), Decimal::parse("0.01"));
    auto listed = json::parse(get(std::string("/getSubstractableWithdraws/") + honest + "/" + kGame, honest).body);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["weiRequested"].dump(), "-0.01");
    EXPECT_EQ(listed[1]["_id"], id);
    EXPECT_EQ(listed[1]["weiRequested"].dump(), "0.01");

    // A resend within the minute of the denied request is a new request, judged by the
    // ledger: never the denied record shown as if it were on its way.
    auto resent = withdraw(honest, "0.01", "0.01");
    ASSERT_EQ(resent.status, 201) << resent.body;
    EXPECT_NE(json::parse(resent.body)["_id"], id);
    EXPECT_EQ(json::parse(resent.body)["status"], "pending");
    EXPECT_EQ(ledger(honest), Decimal());

    // A snapshot that shows more than the ledger holds is flagged for the operator.
    const std::string claimer = "1700000000777777";
    fund(storage(), claimer, "LTC", "0.001");
    ASSERT_EQ(withdraw(claimer, "0.001", "0.5", "LThirdWalletAddress123456").status, 201);
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdmin(storage(), {"review"}, out, err), 0);
    EXPECT_NE(out.str().find("the snapshot shows 0.5 LTC, the ledger holds 0.001 LTC"), std::string::npos) << out.str();

    // The leaderboard took any best level: 120 invented players at 50 before; none now.
    int boarded = 0;
    for (int i = 0; i < 120; ++i) {
        const std::string player = "18000000" + std::to_string(10000000 + i);
        post("/leaderboards/Fizzmarrow/players", form({{"unityId", player}, {"name", "Bot"}}), player);
        if (post("/leaderboards/Fizzmarrow/LeaderBoard_Fizzmarrow/scores", form({{"unityId", player}, {"score", "50"}}),
                 player)
                .status == 200)
            ++boarded;
    }
    EXPECT_EQ(boarded, 0);
}

TEST_P(LedgerTest, ATicketPaysItsLevelOnceAndOnlyAfterItsClock) {
    const std::string id = "1700000000654321";
    // The reward is the network's, by the game's formula: level 3 on medium is
    // 100 / 10^8 x 3 x 1.25; easy x 1, hard x 1.5.
    EXPECT_EQ(play(id, 3), "0.00000375");
    EXPECT_EQ(play(id, 3, "EASY"), "0.000003");
    EXPECT_EQ(play(id, 3, "HARD"), "0.0000045");
    EXPECT_EQ(ledger(id), Decimal::parse("0.00001125"));

    auto t = json::parse(ticket(id, 4).body);
    EXPECT_EQ(t["reward"], "0.000005");
    auto first = win(id, t["ticket"]);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(json::parse(first.body)["repeat"], false);
    // The reply was lost and the game sends the report again: the same figure, paid once.
    auto repeat = win(id, t["ticket"]);
    ASSERT_EQ(repeat.status, 200);
    EXPECT_EQ(json::parse(repeat.body)["repeat"], true);
    EXPECT_EQ(ledger(id), Decimal::parse("0.00001625"));

    // Level 7's clock is an hour: a report now is too early and spends the ticket.
    auto early = json::parse(ticket(id, 7).body);
    EXPECT_EQ(win(id, early["ticket"]).status, 409);
    EXPECT_EQ(win(id, early["ticket"]).status, 409);
    // One open ticket at a time: a second level asked for replaces the first, which is no
    // longer paid unless its clock had run out before (a report lost, then the next level).
    auto slow = json::parse(ticket(id, 7).body);
    auto next = json::parse(ticket(id, 8).body);
    EXPECT_EQ(win(id, slow["ticket"]).status, 410);
    EXPECT_EQ(win(id, next["ticket"]).status, 200);
    auto lost = json::parse(ticket(id, 9).body);
    ticket(id, 10);
    EXPECT_EQ(win(id, lost["ticket"]).status, 200);

    // Another installation's ticket, an unknown one, and requests without the secret.
    EXPECT_EQ(win("1700000000999999", next["ticket"]).status, 404);
    EXPECT_EQ(win(id, "000000000000000000000000").status, 404);
    EXPECT_EQ(request(port(), "POST", "/levels/" + id + "/tickets", form({{"game", kGame}, {"level", "1"}})).status,
              403);
    for (const auto& [level, network] : std::vector<std::pair<int, std::string>>{{51, "LTC"}, {1, "XYZ"}})
        EXPECT_EQ(ticket(id, level, "MEDIUM", network).status, 422) << level << network;
    EXPECT_EQ(ticket(id, 1, "medium; DROP").status, 422);
    // The board counts what the ledger paid: level 10 is this player's best.
    post("/leaderboards/Fizzmarrow/players", form({{"unityId", id}, {"name", "Ann"}}), id);
    auto board = [&](const char* score) {
        return post("/leaderboards/Fizzmarrow/LeaderBoard_Fizzmarrow/scores", form({{"unityId", id}, {"score", score}}),
                    id)
            .status;
    };
    EXPECT_EQ(board("11"), 422);
    EXPECT_EQ(board("9"), 200);
}

// An installation the store knew before the ledger opens with what its snapshot shows, up
// to the cap, flagged; a new one starts at zero whatever its snapshot claims.
TEST_P(LedgerTest, KnownInstallationsOpenUpToTheCapAndNewOnesAtZero) {
    running_.reset();
    const std::string known = "1500000000";
    {
        auto connection =
            GetParam() == StoreKind::kSqlite ? server::openSqlite(url_.substr(9)) : server::openPostgres(url_);
        auto steps = server::migrationSteps(GetParam() == StoreKind::kSqlite ? server::SqlDialect::kSqlite
                                                                             : server::SqlDialect::kPostgres);
        std::size_t ledgerStep = 0;
        while (ledgerStep < steps.size() && steps[ledgerStep].find("CREATE TABLE ledger_entries") == std::string::npos)
            ++ledgerStep;
        ASSERT_LT(ledgerStep, steps.size());
        connection->execute("DROP TABLE IF EXISTS schema_version");
        // The ledger's tables, and those of the steps after it.
        for (const auto& t : {"ledger_entries", "ledger_accounts", "ledger_known", "level_tickets", "acknowledgements",
                              "payee_days", "payee_installations", "board_day_counts"})
            connection->execute(std::string("DROP TABLE IF EXISTS ") + t);
        // Back to the store as it was before the ledger's step, with one player in it.
        connection->execute("CREATE TABLE schema_version (version INTEGER NOT NULL)");
        connection->query("INSERT INTO schema_version (version) VALUES (?)", {static_cast<std::int64_t>(ledgerStep)});
        connection->query(
            "INSERT INTO frameworks (id, sub, game, network, unity_id, snapshot, created_at) VALUES (?, ?, ?, ?, ?, ?, "
            "?)",
            {server::randomId(), "NON_LOGGED", kGame, "LTC", known, "{}", std::int64_t{1}});
    }
    start();
    // It shows 0.005: the account opens at 0.002 and the rest waits for the operator.
    auto big = post("/withdraws/", withdrawalForm(known, "0.003", "0.005"), known);
    EXPECT_EQ(big.status, 422) << big.body;
    EXPECT_NE(big.body.find("at most 0.002 LTC"), std::string::npos) << big.body;
    EXPECT_EQ(ledger(known), Decimal::parse("0.002"));
    ASSERT_EQ(admin({"credit", known, "LTC", "0.003", "checked", "by", "hand"}), 0);
    EXPECT_EQ(ledger(known), Decimal::parse("0.005"));
    EXPECT_EQ(admin({"credit", known, "LTC", "-1", "too", "much"}), 1);
    EXPECT_EQ(admin({"credit", known, "NOPE", "1", "x"}), 2);
    // The opening happens once: a later snapshot showing more opens nothing again.
    ASSERT_EQ(withdraw(known, "0.005", "0.009").status, 201);
    EXPECT_EQ(ledger(known), Decimal());
    EXPECT_EQ(withdraw(known, "0.001", "0.009").status, 422);
}

// Across installations: one wallet fed by many is flagged, and capped per day.
TEST_P(LedgerTest, OneWalletFedByManyInstallationsIsFlaggedAndCapped) {
    for (int i = 0; i < 3; ++i) {
        const std::string id = "170000000000000" + std::to_string(i);
        fund(storage(), id, "LTC", "0.15");
        EXPECT_EQ(withdraw(id, "0.09", "0.15").status, i < 2 ? 201 : 429) << i;
    }
    std::ostringstream out, err;
    ASSERT_EQ(server::runAdmin(storage(), {"review"}, out, err), 0);
    EXPECT_EQ(out.str().find("installations feed this wallet address"), std::string::npos) << out.str();
    fund(storage(), "1700000000000009", "LTC", "0.15");
    ASSERT_EQ(withdraw("1700000000000009", "0.01", "0.15").status, 201);
    out.str("");
    ASSERT_EQ(server::runAdmin(storage(), {"review"}, out, err), 0);
    EXPECT_NE(out.str().find("3 installations feed this wallet address"), std::string::npos) << out.str();
}

// A device as the game keeps it: its balance, the ids it applied and the hand-outs it
// holds, all flushed together, and the reports of won levels it has not had answered.
struct Device {
    std::string id;
    Decimal balance;
    std::set<std::string> applied;
    std::vector<std::pair<std::string, Decimal>> pending;   // hand-outs kept, not yet applied
    std::vector<std::string> reports;                       // tickets won, not yet answered
    std::optional<std::pair<std::string, Decimal>> ticket;  // the level in play (memory only)
};

TEST_P(LedgerTest, RandomPlayWithCrashesLostRepliesAndReplaysEndsWithTheLedgersBalance) {
    const int seeds = GetParam() == StoreKind::kSqlite ? 12 : 6;
    // What the runs did, so that a run that never denied or restarted cannot pass quietly.
    int denials = 0, restarts = 0, completions = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
        Device d;
        d.id = "17100000000000" + std::to_string(10 + seed);
        const std::string sub = std::string("/getSubstractableWithdraws/") + d.id + "/" + kGame;
        std::vector<std::string> captured;
        Decimal paid;
        // What the player won before this run, on the ledger and the device alike; levels
        // alone would take longer than a test should to pass the network's minimum.
        fund(storage(), d.id, "LTC", "0.01");
        d.balance = Decimal::parse("0.01");
        auto apply = [&](const std::string& wid, const Decimal& amount) {
            if (d.applied.count(wid)) return;
            d.balance = d.balance - amount;
            if (d.balance.isNegative()) d.balance = Decimal();
            d.applied.insert(wid);
        };
        auto reconcile = [&](bool reliable) {
            auto r = get(sub, d.id);
            if (!reliable && chance(25)) return;  // the reply is lost
            ASSERT_EQ(r.status, 200) << r.body;
            std::vector<std::string> seen;
            for (const auto& w : json::parse(r.body)) {
                const std::string wid = w["_id"];
                seen.push_back(wid);
                const bool held =
                    std::any_of(d.pending.begin(), d.pending.end(), [&](const auto& p) { return p.first == wid; });
                if (!held && !d.applied.count(wid))
                    d.pending.emplace_back(wid, Decimal::parse(w["weiRequested"].dump()));
            }
            if (!reliable && chance(10)) return;  // the game crashed after storing the list
            for (const auto& [wid, amount] : d.pending) apply(wid, amount);
            d.pending.clear();
            std::string ids;
            for (const auto& wid : seen)
                if (d.applied.count(wid)) ids += (ids.empty() ? "" : ",") + wid;
            if (ids.empty() || (!reliable && chance(25))) return;  // the acknowledgement is lost
            ASSERT_EQ(post(sub + "/acknowledged", form({{"ids", ids}}), d.id).status, 200);
        };
        auto sendReports = [&](bool reliable) {
            for (auto it = d.reports.begin(); it != d.reports.end();) {
                auto r = win(d.id, *it);
                if (!reliable && chance(30)) {
                    ++it;  // the reply is lost: sent again later
                    continue;
                }
                EXPECT_TRUE(r.status == 200 || r.status == 410) << r.status << " " << r.body;
                it = d.reports.erase(it);
            }
        };
        for (int step = 0; step < 60; ++step) {
            const int what = static_cast<int>(rng() % 10);
            if (what <= 2) {  // a level: asked for, won, credited on the device and reported
                const int level = 8 + static_cast<int>(rng() % 43);  // level 7's clock is an hour
                auto t = ticket(d.id, level, chance(50) ? "MEDIUM" : "HARD");
                ASSERT_EQ(t.status, 201) << t.body;
                auto reply = json::parse(t.body);
                d.ticket = {reply["ticket"], Decimal::parse(reply["reward"].get<std::string>())};
                if (chance(15)) continue;  // lost: the level is left, or the game dies
                d.balance = d.balance + d.ticket->second;
                d.reports.push_back(d.ticket->first);
                d.ticket.reset();
                sendReports(false);
            } else if (what == 3 || what == 4) {  // a withdrawal in the game
                if (d.balance.isZero()) continue;
                const Decimal amount = chance(40) ? d.balance : Decimal::fromParts(1 + rng() % 3, 3);
                const std::string body = withdrawalForm(d.id, amount.toString(), d.balance.toString());
                captured.push_back(body);
                auto r = post("/withdraws/", body, d.id);
                if (chance(30)) continue;  // the reply is lost: the list brings it later
                if (r.status == 201 || r.status == 200) apply(json::parse(r.body)["_id"], amount);
            } else if (what == 5) {  // a web withdrawal
                if (d.balance.isZero()) continue;
                auto f =
                    post("/withdraws/createWithdrawFramework/" + d.id,
                         frameworkForm(d.id, snapshotWithBalance("LTC", d.balance.toString(), kTestKey, true)), d.id);
                ASSERT_EQ(f.status, 201);
                request(port(), "POST", "/web/withdraws",
                        form({{"framework", json::parse(f.body)["_id"]},
                              {"network", "LTC"},
                              {"walletAddress", kWallet},
                              {"email", "player@example.com"},
                              {"weiRequested", d.balance.toString()}}));
            } else if (what == 6) {  // the operator settles the oldest pending request
                auto list = storage().byStatus("pending", 1);
                if (list.empty()) continue;
                if (chance(50)) {
                    ASSERT_EQ(admin({"complete", list[0].id, "0xpaid"}), 0);
                    paid = paid + Decimal::parse(list[0].weiRequested);
                    ++completions;
                } else {
                    ASSERT_EQ(admin({"deny", list[0].id, "no"}), 0);
                    ++denials;
                }
            } else if (what == 7) {
                reconcile(false);
            } else if (what == 8) {  // a captured request replayed, or the service restarted
                if (chance(50) && !captured.empty()) {
                    post("/withdraws/", captured[rng() % captured.size()], d.id);
                } else {
                    start();
                    ++restarts;
                }
            } else {
                sendReports(false);
            }
        }
        // Everything settles once the connection is good.
        sendReports(true);
        for (auto& w : storage().byStatus("pending", 1000)) {
            ASSERT_EQ(admin({"complete", w.id, "0xpaid"}), 0);
            paid = paid + Decimal::parse(w.weiRequested);
        }
        for (int pass = 0; pass < 4; ++pass) reconcile(true);
        EXPECT_EQ(json::parse(get(sub, d.id).body), json::array()) << "seed " << seed;
        EXPECT_EQ(d.balance, ledger(d.id)) << "seed " << seed;
        Decimal credited;
        for (const auto& e : storage().ledgerEntries(d.id, 100'000))
            if (e.kind == server::kLedgerWin || e.kind == server::kLedgerOperator)
                credited = credited + Decimal::parse(e.amount);
        EXPECT_LE(paid, credited) << "seed " << seed;
    }
    EXPECT_GT(denials, 0);
    EXPECT_GT(restarts, 0);
    EXPECT_GT(completions, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, LedgerTest, ::testing::Values(StoreKind::kSqlite, StoreKind::kPostgres),
                         [](const ::testing::TestParamInfo<StoreKind>& p) { return storeName(p.param); });

}  // namespace
