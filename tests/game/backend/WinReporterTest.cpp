// The reporter's side of level tickets and win reports against a scripted peer on
// loopback, for what the service itself never answers (a 429, a 5xx, a dropped
// connection, a malformed ticket): what it sends, which replies end a report and
// which keep it for later.
#include <gtest/gtest.h>

#include "game/backend/StatsLoader.h"
#include "game/backend/WinReporter.h"
#include "game/records/Coordinator.h"
#include "game/records/InstallationSecret.h"
#include "game/records/WinReports.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Reachability.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "support/FixedReachability.h"
#include "support/LoopbackHttpServer.h"
#include "support/PathBackend.h"

namespace {

using engine::Prefs;
using testsupport::HttpAnswer;
using testsupport::stepUntil;

// The player id is part of both paths, so SetUp stores this same value under TIMESTAMP_ID. With
// another id there, the requests would go to targets that have no scripted answer.
constexpr const char* kPlayer = "1700000000";
const std::string kTickets = std::string("/levels/") + kPlayer + "/tickets";
const std::string kWins = std::string("/levels/") + kPlayer + "/wins";
constexpr const char* kTicket = "0123456789abcdef01234567";

// Runs the real loader and reporter against scripted replies. The reporter is looked up on the
// loader's object, the tests drive it through the WinReports calls, and results are read back from
// the backend's request list and the preference store.
class WinReporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSettings_ = engine::Settings::global();
        // The space in the name is deliberate: the form body must carry it as Fizz%20marrow, while
        // the secret's header name drops it.
        engine::Settings::global().set(engine::setting::kProductName, "Fizz marrow");
        engine::Log::setEcho(false);
        WinReports::resetForTests();
        Coordinator::HOST = backend.url();
        Prefs::setString("TIMESTAMP_ID", kPlayer);
        Prefs::setString("SELECTED_CHAIN", "LTC");
        // The loader's own loads go to paths this peer does not answer: the key and
        // the list are set here.
        loader = &engine.createObject("StatsLoader").addComponent<StatsLoader>();
        engine.step(1.0f / 60);
        ChainAvalaible ltc;
        // Matches SELECTED_CHAIN above, so the active network is one the loader's list contains.
        ltc.symbol = "LTC";
        ltc.decimals = 8;
        loader->avaibleChains = std::vector<ChainAvalaible>{ltc};
        loader->statsHandled = true;
        settle();
    }
    void TearDown() override {
        // The engine goes down first, while the host and settings its components may read are
        // still in place. The settings are global to the process, so they are put back for later
        // tests.
        engine.shutdown();
        Coordinator::HOST.clear();
        WinReports::resetForTests();
        engine::Settings::global() = savedSettings_;
    }
    // Waits for the client and the reporter together, then gives one more frame. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void settle() {
        WinReporter* reporter = loader->gameObject().getComponent<WinReporter>();
        ASSERT_TRUE(stepUntil(engine, [&] { return http.inFlight() == 0 && !reporter->sending(); }));
        engine.step(1.0f / 60);
    }
    static std::string waitingText() { return Prefs::getString("PENDING_WIN_REPORTS"); }

    engine::Settings savedSettings_;
    // Member order matters: destruction runs in reverse, so the client goes before the engine it
    // points to, and each binding before the object it binds.
    engine::MemoryPreferenceStore store;
    Prefs::Binding storeBinding{&store};
    testsupport::FixedReachability net;
    engine::Reachability::Binding netBinding{&net};
    testsupport::PathBackend backend;
    engine::Engine engine;
    engine::HttpClient http{&engine, engine::HttpClient::Options{5, 5}};
    StatsLoader* loader = nullptr;
};

TEST_F(WinReporterTest, ATicketIsAskedForWithTheRunsLevelDifficultyAndNetwork) {
    Prefs::setString("DIFFICULTY", "HARD");
    backend.answer(kTickets, HttpAnswer::json(std::string(R"({"ticket":")") + kTicket +
                                                  R"(","level":3,"network":"LTC","reward":"0.0000045","seconds":90})",
                                              201));
    WinReports::levelStarted(3);
    settle();
    ASSERT_EQ(backend.countOf(kTickets), 1u);
    // The list also holds requests to other paths, so they are filtered by target. The count
    // asserted above keeps this loop from passing without checking anything.
    for (const auto& r : backend.requests()) {
        if (r.target != kTickets) continue;
        EXPECT_EQ(r.body, "game=Fizz%20marrow&level=3&difficulty=HARD&network=LTC");
        EXPECT_NE(r.headers.find("X-Fizzmarrow-Secret: " + InstallationSecret::get()), std::string::npos);
    }
    EXPECT_TRUE(WinReports::hasTicketFor(3));
}

TEST_F(WinReporterTest, ARunStartedBeforeTheFirstCheckAsksOnlyOnceItSaysConnected) {
    backend.answer(kTickets, HttpAnswer::json(std::string(R"({"ticket":")") + kTicket + R"(","level":3})", 201));
    // The first pass ends without a connection and must send nothing, which the zero count in the
    // second pass confirms. Only the second pass asks, so the total is one.
    for (const auto then :
         {engine::Reachability::Status::kNoNameResolution, engine::Reachability::Status::kConnected}) {
        net.value = engine::Reachability::Status::kCheckPending;
        WinReports::levelStarted(3);
        for (int i = 0; i < 10; ++i) engine.step(1.0f / 60);
        EXPECT_EQ(backend.countOf(kTickets), 0u);
        net.value = then;
        // These frames let the new status be noticed before settle, which waits only for work
        // already under way.
        engine.step(1.0f / 60);
        engine.step(1.0f / 60);
        settle();
    }
    EXPECT_EQ(backend.countOf(kTickets), 1u);
    EXPECT_TRUE(WinReports::hasTicketFor(3));
}

TEST_F(WinReporterTest, AReplyThatNamesNoTicketForTheLevelGivesTheRunNone) {
    // A success status is not enough: the second reply has a ticket but names level 4 for a run of
    // level 3, the third has no ticket, and the fourth is not JSON.
    const HttpAnswer replies[] = {
        HttpAnswer::html("The level is not one of this game's.", 422),
        HttpAnswer::json(std::string(R"({"ticket":")") + kTicket + R"(","level":4})", 201),
        HttpAnswer::json(R"({"level":3})", 201),
        HttpAnswer::html("<html>ok</html>", 200),
        HttpAnswer::close(),
    };
    for (const HttpAnswer& reply : replies) {
        backend.answer(kTickets, reply);
        WinReports::levelStarted(3);
        settle();
        EXPECT_FALSE(WinReports::hasTicketFor(3)) << reply.body;
    }
}

TEST_F(WinReporterTest, AReportStaysUntilTheServiceGivesAFinalAnswer) {
    // 404, 409 and 410 end a report just as a credit does; 429, 5xx and a dropped connection keep
    // it.
    const struct Case {
        HttpAnswer reply;
        bool kept;
    } cases[] = {
        {HttpAnswer::json(std::string(R"({"ticket":")") + kTicket + R"(","credited":"0.00000375","repeat":false})"),
         false},
        {HttpAnswer::html("The win came sooner than the level's clock.", 409), false},
        {HttpAnswer::html("No such ticket.", 404), false},
        {HttpAnswer::html("The ticket was closed by a newer one.", 410), false},
        {HttpAnswer::html("Too many requests.", 429), true},
        {HttpAnswer::html("<html>busy</html>", 503), true},
        {HttpAnswer::html("<html>broken</html>", 500), true},
        {HttpAnswer::close(), true},
    };
    const std::string stored = std::string(R"([{"level":3,"ticket":")") + kTicket + R"("}])";
    for (const Case& c : cases) {
        // Written anew for each case, because a final answer empties the list.
        Prefs::setString("PENDING_WIN_REPORTS", stored);
        backend.answer(kWins, c.reply);
        const std::size_t before = backend.countOf(kWins);
        WinReports::sendWaiting();
        settle();
        // Requests add up over the cases, hence the difference. Exactly one more also shows that a
        // kept report is not retried within the same pass.
        EXPECT_EQ(backend.countOf(kWins), before + 1);
        // A kept list must match the stored text exactly.
        EXPECT_EQ(waitingText(), c.kept ? stored : "") << c.reply.status << " " << c.reply.body;
    }
    for (const auto& r : backend.requests()) {
        if (r.target == kWins) {
            EXPECT_EQ(r.body, std::string("game=Fizz%20marrow&ticket=") + kTicket);
        }
    }
}

TEST_F(WinReporterTest, AListThatCannotBeReadIsLoggedAndNeitherSentNorDropped) {
    engine::Log::clear();
    // Cut off in the middle of an object, so it cannot be parsed. The text must survive unchanged,
    // as it may still hold unsent wins.
    Prefs::setString("PENDING_WIN_REPORTS", "[{\"ticket\":");
    WinReports::sendWaiting();
    settle();
    EXPECT_EQ(backend.countOf(kWins), 0u);
    EXPECT_EQ(waitingText(), "[{\"ticket\":");
    bool logged = false;
    for (const std::string& line : engine::Log::lines()) {
        // Looks only for the preference key, so the wording of the log line may change.
        logged = logged || line.find("PENDING_WIN_REPORTS") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
