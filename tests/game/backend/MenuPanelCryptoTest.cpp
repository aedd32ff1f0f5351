// The crypto panel against a real peer on loopback and a real opener program: which
// framework replies open the web withdrawal page, and how focus changes reconcile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/backend/MenuPanelCrypto.h"
#include "game/backend/StatsLoader.h"
#include "game/records/Coordinator.h"
#include "game/records/PendingWithdraws.h"
#include "game/records/WithdrawLedger.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/net/HttpClient.h"
#include "platform/services/DesktopBrowserOpener.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/text/Culture.h"
#include "support/LoopbackHttpServer.h"
#include "support/OpenerScript.h"
#include "support/PathBackend.h"

namespace {

using engine::Prefs;
using engine::text::Decimal;
using testsupport::HttpAnswer;
using testsupport::stepUntil;

constexpr const char* kPlayer = "1700000000";
const std::string kFramework = std::string("/withdraws/createWithdrawFramework/") + kPlayer;
const std::string kSubstractable = std::string("/getSubstractableWithdraws/") + kPlayer + "/Fizz%20marrow";
const std::string kAcknowledged = kSubstractable + "/acknowledged";

class MenuPanelCryptoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedSettings_ = engine::Settings::global();
        engine::Settings::global().set(engine::setting::kProductName, "Fizz marrow");
        engine::text::Culture::setCurrent("en_US");
        engine::Log::setEcho(false);
        engine::Log::clear();
        Coordinator::HOST = backend.url();
        Coordinator::FRONTEND_WEB = "https://web.example";
        Prefs::setString("TIMESTAMP_ID", kPlayer);
        Prefs::setString("SELECTED_CHAIN", "LTC");
        // The loader's own loads go to paths this peer does not answer: its list and
        // key are set by each test.
        loader = &engine.createObject("StatsLoader").addComponent<StatsLoader>();
        panel = &engine.createObject("CryptoPanel").addComponent<MenuPanelCrypto>();
        // What the panel tells the player is collected here, so that tests can count the messages
        // and read them.
        panel->showMessage = [this](const std::string& m) { messages.push_back(m); };
        engine.step(1.0f / 60);
        // Waits for the loader's own requests to end, so that none of them can come in the middle
        // of a test.
        EXPECT_TRUE(stepUntil(engine, [&] { return http.inFlight() == 0; }));
    }
    void TearDown() override {
        // The engine goes down before the addresses and settings are cleared, while its objects
        // can still rely on them.
        engine.shutdown();
        Coordinator::HOST.clear();
        Coordinator::FRONTEND_WEB.clear();
        engine::text::Culture::setCurrent("");
        engine::Settings::global() = savedSettings_;
    }

    void listAndKeyIn() {
        ChainAvalaible ltc;
        ltc.symbol = "LTC";
        ltc.unitName = "LTC";
        ltc.decimals = 8;
        loader->avaibleChains = std::vector<ChainAvalaible>{ltc};
        loader->statsHandled = true;
    }
    void setBalance(const char* amount) { Coordinator::setCryptoAmount("LTC", Decimal::parse(amount)); }
    std::string balance() { return Coordinator::getCryptoAmount("LTC").toString(); }
    // Steps until no request, pass or opener is under way.
    void settle() {
        ASSERT_TRUE(stepUntil(
            engine, [&] { return http.inFlight() == 0 && !MenuPanelCrypto::reconciling() && browser.running() == 0; }));
        engine.step(1.0f / 60);
    }
    // The body of the nth acknowledgement the peer was sent.
    std::string acknowledgement(std::size_t n) {
        std::vector<std::string> bodies;
        for (const auto& r : backend.requests()) {
            if (r.target == kAcknowledged) bodies.push_back(r.body);
        }
        return n < bodies.size() ? bodies[n] : "<none>";
    }
    // Presses the web withdrawal and waits for all it started.
    void pressWebWithdraw() {
        panel->onWithdrawClickWrapper();
        engine.step(1.0f / 60);
        settle();
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // client and the browser opener go before the engine they point to, the engine before the
    // peer, and each binding before what it binds.
    engine::Settings savedSettings_;
    engine::MemoryPreferenceStore store;
    Prefs::Binding storeBinding{&store};
    testsupport::PathBackend backend;
    testsupport::OpenerScript opener;
    engine::Engine engine;
    engine::HttpClient http{&engine, engine::HttpClient::Options{5, 5}};
    engine::DesktopBrowserOpener browser{&engine, {opener.program(), 10}};
    engine::BrowserOpener::Binding browserBinding{&browser};
    // Both are owned by their scene objects; the panel's pointer dangles once a test destroys its
    // object.
    StatsLoader* loader = nullptr;
    MenuPanelCrypto* panel = nullptr;
    std::vector<std::string> messages;
};

// Success takes both a good status and a JSON object with a non-empty _id. The rows break one of
// these at a time, or drop the connection.
TEST_F(MenuPanelCryptoTest, OnlyAFrameworkTheBackendMadeOpensItsPage) {
    listAndKeyIn();
    struct Case {
        const char* what;
        HttpAnswer answer;
        bool opens;
    } cases[] = {
        {"created", HttpAnswer::json(R"({"_id":"abc","game":"Fizz marrow"})", 201), true},
        {"an error status with an _id", HttpAnswer::json(R"({"_id":"abc"})", 500), false},
        {"no _id", HttpAnswer::json(R"({"game":"Fizz marrow"})", 200), false},
        {"an empty _id", HttpAnswer::json(R"({"_id":""})", 200), false},
        {"not JSON", HttpAnswer::html("<html>oops</html>", 200), false},
        {"an array", HttpAnswer::json(R"([{"_id":"abc"}])", 200), false},
        {"no connection", HttpAnswer::close(), false},
    };
    for (const Case& c : cases) {
        backend.answer(kFramework, c.answer);
        messages.clear();
        // The opener's record grows through the whole loop, so each row is judged by what it adds:
        // two lines for an opened page, none for a refusal.
        const std::size_t before = opener.lines().size();
        pressWebWithdraw();
        const auto lines = opener.lines();
        if (c.opens) {
            ASSERT_EQ(lines.size(), before + 2) << c.what;
            EXPECT_EQ(lines[before], "1");
            EXPECT_EQ(lines[before + 1],
                      "https://web.example/withdraws.html?id=abc&game=Fizz%20marrow&unityId=1700000000");
            EXPECT_TRUE(messages.empty()) << c.what;
        } else {
            EXPECT_EQ(lines.size(), before) << c.what;
            // A refusal is told once, neither silently nor twice.
            EXPECT_EQ(messages.size(), 1u) << c.what;
        }
    }
}

// listAndKeyIn is not called, so there is no active network and the press must end before any
// request to the framework path.
TEST_F(MenuPanelCryptoTest, WithoutANetworkNothingIsSentAndThePlayerIsTold) {
    pressWebWithdraw();
    EXPECT_EQ(backend.countOf(kFramework), 0u);
    EXPECT_TRUE(opener.lines().empty());
    ASSERT_EQ(messages.size(), 1u);
}

TEST_F(MenuPanelCryptoTest, APageTheBrowserCannotTakeIsReportedWithItsAddress) {
    listAndKeyIn();
    backend.answer(kFramework, HttpAnswer::json(R"({"_id":"abc"})", 201));
    // This program does not exist, so opening fails although the backend made the framework. The
    // binding below puts this opener in the place of the fixture's for the rest of the test.
    engine::DesktopBrowserOpener broken(nullptr, {"/nonexistent/opener", 10});
    engine::BrowserOpener::Binding brokenBinding(&broken);
    pressWebWithdraw();
    ASSERT_EQ(messages.size(), 1u);
    // The message has to carry the address itself, so that the player still has a way to the page.
    EXPECT_NE(messages[0].find("withdraws.html?id=abc"), std::string::npos) << messages[0];
}

TEST_F(MenuPanelCryptoTest, AFocusChangeWaitsForTheListAndKeyThenSubtractsOnce) {
    backend.answer(kSubstractable, HttpAnswer::json(R"([{"_id":"w1","weiRequested":0.5,"network":"LTC"}])"));
    panel->onFocus(false);
    for (int i = 0; i < 30; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(backend.countOf(kSubstractable), 0u);  // nothing asked before it could be applied

    listAndKeyIn();
    setBalance("2");
    ASSERT_TRUE(stepUntil(engine, [&] { return backend.countOf(kSubstractable) == 1; }));
    settle();
    EXPECT_EQ(balance(), "1.50000000");
    // Applied and flushed, then acknowledged.
    ASSERT_EQ(backend.countOf(kAcknowledged), 1u);
    EXPECT_EQ(acknowledgement(0), "ids=w1");

    // The same element handed out again by mistake, and the reply carries the secret.
    panel->onFocus(true);
    engine.step(1.0f / 60);
    settle();
    EXPECT_EQ(backend.countOf(kSubstractable), 2u);
    EXPECT_EQ(balance(), "1.50000000");
    // Not taken twice, and acknowledged again: the first acknowledgement may have been lost.
    ASSERT_EQ(backend.countOf(kAcknowledged), 2u);
    EXPECT_EQ(acknowledgement(1), "ids=w1");
    for (const auto& r : backend.requests()) {
        if (r.target.rfind("/getSubstractableWithdraws/", 0) == 0) {
            EXPECT_NE(r.headers.find("X-Fizzmarrow-Secret: "), std::string::npos);
        }
    }
}

TEST_F(MenuPanelCryptoTest, TwoPassesNeverOverlapAndAReplyAfterThePanelIsGoneStillCounts) {
    listAndKeyIn();
    setBalance("2");
    backend.answer(kSubstractable, HttpAnswer::json(R"([{"_id":"w1","weiRequested":0.5,"network":"LTC"}])"));
    backend.beforeAnswer(kSubstractable, [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    // Leaving for the browser and coming back, in quick succession.
    panel->onFocus(false);
    engine.step(1.0f / 60);
    panel->onFocus(true);
    engine.step(1.0f / 60);
    ASSERT_TRUE(MenuPanelCrypto::reconciling());
    ASSERT_TRUE(stepUntil(engine, [&] { return backend.countOf(kSubstractable) >= 1; }));
    for (int i = 0; i < 5; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(backend.countOf(kSubstractable), 1u);

    // The player leaves the panel while the reply is on its way.
    engine.destroy(panel->gameObject());
    engine.step(1.0f / 60);
    backend.answer(kSubstractable, HttpAnswer::json("[]"));
    settle();
    EXPECT_EQ(balance(), "1.50000000");
    // The second focus change's pass ran after the first, on its own.
    EXPECT_EQ(backend.countOf(kSubstractable), 2u);
    EXPECT_TRUE(PendingWithdraws::all().empty());
    EXPECT_TRUE(WithdrawLedger::contains("w1"));
}

// Focus changes reconcile in every scene, not only on the panel, and so does opening
// the panel: a player back from the web page may land anywhere.
TEST_F(MenuPanelCryptoTest, EveryFocusChangeAndOpeningThePanelReconcile) {
    engine.destroy(panel->gameObject());
    engine.step(1.0f / 60);
    settle();
    listAndKeyIn();
    setBalance("2");
    loader->statsHandled = false;
    backend.answer(kSubstractable, HttpAnswer::json(R"([{"_id":"w1","weiRequested":0.5,"network":"LTC"}])"));
    // No panel, and the key not in yet: the ask waits for it.
    loader->onFocus(false);
    for (int i = 0; i < 30; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(backend.countOf(kSubstractable), 0u);
    loader->statsHandled = true;
    ASSERT_TRUE(stepUntil(engine, [&] { return backend.countOf(kSubstractable) == 1; }));
    settle();
    EXPECT_EQ(backend.countOf(kSubstractable), 1u);
    EXPECT_EQ(balance(), "1.50000000");
    backend.answer(kSubstractable, HttpAnswer::json("[]"));
    engine.createObject("CryptoPanel").addComponent<MenuPanelCrypto>();
    ASSERT_TRUE(stepUntil(engine, [&] { return backend.countOf(kSubstractable) == 2; }));
    settle();
    EXPECT_EQ(backend.countOf(kSubstractable), 2u);
    EXPECT_EQ(balance(), "1.50000000");
}

}  // namespace
