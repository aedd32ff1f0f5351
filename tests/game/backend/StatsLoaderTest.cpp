/*
 * Runs the stats loader in a frame-stepped engine against a scripted loopback server and checks
 * its fields, the preference store and the log. Starting the component sends two requests, one for
 * the stats with the cipher key and one for the network list; stepping the engine brings the
 * replies back. Balances and counters are stored encrypted, so reading one with a given key also
 * shows which key wrote it. Tests that loop over stats replies build an engine, client and server
 * per case and empty the store first. The rest covers the form snapshot, web withdrawals and the
 * withdrawal history.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "game/backend/BackendAddress.h"
#include "game/backend/MenuPanelCryptoGameData.h"
#include "game/backend/StatsLoader.h"
#include "game/backend/WithdrawRequest.h"
#include "game/records/CipherKey.h"
#include "game/records/Coordinator.h"
#include "game/records/Crypto.h"
#include "game/records/InstallationSecret.h"
#include "game/records/Withdraw.h"
#include "game/records/WithheldRewards.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/net/HttpClient.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "server/Service.h"
#include "server/Validation.h"
#include "support/FixedReachability.h"
#include "support/LoopbackHttpServer.h"
#include "support/PathBackend.h"

namespace {

using engine::Prefs;
using testsupport::HttpAnswer;
using testsupport::HttpRequestSeen;
using testsupport::LoopbackHttpServer;
using testsupport::stepUntil;

constexpr const char* kServerKey = "SERVER_KEY_7f3a";

using Backend = testsupport::PathBackend;

class StatsLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings and the coordinator's addresses are process-wide, so the settings are
        // copied here and put back in TearDown; otherwise a product name or version set by one
        // test would reach the next.
        savedSettings_ = engine::Settings::global();
        engine::Settings::global().set(engine::setting::kProductName, "Fizzmarrow");
        engine::Log::clear();
        Coordinator::HOST = backend.url();
        Coordinator::FRONTEND_WEB = "https://web.example";
    }
    void TearDown() override {
        // The engine is shut down before the host is cleared, so no component is still running
        // when the address goes empty.
        engine.shutdown();
        Coordinator::HOST.clear();
        Coordinator::FRONTEND_WEB.clear();
        engine::Settings::global() = savedSettings_;
    }

    // Starts a loader and steps until both loads are over.
    StatsLoader& startLoader(std::size_t expectedRequests = 2) {
        auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
        // Both conditions are needed: before the first request goes out nothing is in flight
        // either, and the server may have counted a request whose reply the client has not yet
        // received. The frame after it gives the loader's waiting code a chance to handle the
        // replies.
        EXPECT_TRUE(stepUntil(engine, [&] { return backend.count() >= expectedRequests && http.inFlight() == 0; }));
        engine.step(1.0f / 60);
        return loader;
    }

    // The key is passed in rather than taken from the one in force, so that a test can pin down
    // which key a value was stored under.
    std::string decrypt(const std::string& key, const std::string& with) {
        return Crypto::decryptData(Prefs::getString(key), with);
    }

    // Fills in the symbol alone, which is enough for tests of lookup and list order; the other
    // fields keep their defaults.
    static ChainAvalaible chain(std::string symbol) {
        ChainAvalaible c;
        c.symbol = std::move(symbol);
        return c;
    }

    engine::Settings savedSettings_;
    engine::MemoryPreferenceStore store;
    // Has to follow the store it points to: members are destroyed in reverse, so the binding is
    // gone before the store is.
    Prefs::Binding storeBinding{&store};
    Backend backend;
    engine::Engine engine;
    // Declared after the engine for the same reason: the client is given a pointer to it and must
    // be destroyed first.
    engine::HttpClient http{&engine, engine::HttpClient::Options{5, 5}};
};

TEST_F(StatsLoaderTest, WithoutAServiceTheFallbackFiguresStay) {
    Coordinator::HOST = "http://127.0.0.1:1";  // nothing listens there
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // The frame count keeps the wait from ending at once, since nothing is in flight before the
    // loader has started.
    ASSERT_TRUE(stepUntil(engine, [&] { return http.inFlight() == 0 && engine.time().frameCount() > 2; }));
    std::string id = Prefs::getString("TIMESTAMP_ID");
    // Ten digits of Unix seconds and six random ones, 16 in all. The identifier is made even
    // though no reply arrives.
    EXPECT_EQ(id.size(), 16u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_EQ(loader.dynamic_key, CipherKey::fallback());
    EXPECT_EQ(CipherKey::inForce(), CipherKey::fallback());
    EXPECT_EQ(loader.base_reward, 100);
    EXPECT_EQ(loader.minimum_gwei, 0);
    EXPECT_FALSE(loader.avaibleChains);
    EXPECT_EQ(loader.findBySymbolActiveChain("LTC"), nullptr);
    // Without a network list there is no active network to name, so no form is built.
    EXPECT_FALSE(loader.getFormMetadata("NON_LOGGED"));
    // The starting gold is written when the service's key arrives; under the fallback key the
    // store stays without it.
    EXPECT_FALSE(Prefs::hasKey("Gold"));
}

TEST_F(StatsLoaderTest, AFirstReplyBringsTheKeyFirstTimeAndFiveGold) {
    // The member "extra" is one the loader does not know; it must not make the reply unreadable.
    backend.answer("/stats", HttpAnswer::json(std::string(R"({"base_reward":50,"minimum_gwei":2000,"dynamic_key":")") +
                                              kServerKey + R"(","extra":true})"));
    backend.answer("/chainsAvalaible", HttpAnswer::json("[]"));
    // The clock is fixed before the loader starts, because both the first-time stamp and the new
    // identifier are taken from it.
    engine.wallClock().setSource([] {
        engine::LocalDateTime t;
        t.year = 2024, t.month = 3, t.day = 9, t.hour = 15, t.minute = 4, t.second = 5;
        t.unixSeconds = 1709996645;
        return t;
    });
    auto& loader = startLoader();
    EXPECT_EQ(loader.base_reward, 50);
    EXPECT_EQ(loader.minimum_gwei, 2000);
    EXPECT_EQ(loader.dynamic_key, kServerKey);
    EXPECT_EQ(CipherKey::inForce(), kServerKey);
    // The hour is written on a 12-hour clock with no morning or afternoon mark: 15:04:05 is stored
    // as 03:04:05. Stored values already in this form depend on that being kept.
    EXPECT_EQ(decrypt("FirstTime", kServerKey), "2024-03-09 03:04:05");
    EXPECT_EQ(decrypt("Gold", kServerKey), "5");
    EXPECT_EQ(Prefs::getString("TIMESTAMP_ID").substr(0, 10), "1709996645");
    for (const std::string& line : engine::Log::lines()) {
        EXPECT_EQ(line.find(kServerKey), std::string::npos) << "the key reached the log: " << line;
    }
}

// Every reply that cannot be used, malformed ones included, leaves the key out of the
// log: the reader's errors name where and what kind, never the text.
TEST_F(StatsLoaderTest, NoStatsReplyPutsTheKeyInTheLog) {
    const std::string key = kServerKey;
    // The key sits in a different place each time: before stray text, in a string cut short, ahead
    // of a fraction or a text where an integer belongs, beside a raw control character, as an
    // array item and as a member name. In the third and fourth the key itself is well formed and
    // comes before the bad value, yet it must not be taken over from a reply that fails later on.
    const std::string replies[] = {
        R"({"base_reward":1,"dynamic_key":")" + key + R"(" x})",
        R"({"base_reward":1,"dynamic_key":")" + key,
        R"({"dynamic_key":")" + key + R"(","base_reward":0.5})",
        R"({"dynamic_key":")" + key + R"(","base_reward":"many"})",
        R"({"dynamic_key":")" + key + "\x01\"}",
        R"([")" + key + R"("])",
        R"({")" + key + R"(":1}})",
    };
    for (const std::string& reply : replies) {
        // Removes what the previous reply's loader left, such as its identifier, so each reply
        // meets a fresh installation.
        store.deleteAll();
        engine::Log::clear();
        engine::Engine e;
        engine::HttpClient client(&e);
        Backend peer;
        peer.answer("/stats", HttpAnswer::json(reply));
        Coordinator::HOST = peer.url();
        auto& loader = e.createObject("StatsLoader").addComponent<StatsLoader>();
        ASSERT_TRUE(stepUntil(e, [&] { return peer.count() >= 2 && client.inFlight() == 0; })) << reply;
        e.step(1.0f / 60);
        EXPECT_EQ(loader.dynamic_key, CipherKey::fallback()) << reply;
        // Guards the loop below, which would pass without checking anything if the log were empty.
        EXPECT_FALSE(engine::Log::lines().empty()) << reply;
        for (const std::string& line : engine::Log::lines()) {
            EXPECT_EQ(line.find(key), std::string::npos) << "the key reached the log: " << line;
        }
        e.shutdown();
    }
    // The log is cleared at the start of each pass, so this looks at the lines of the last reply
    // in the list.
    EXPECT_TRUE(engine::Log::contains("ERROR The stats reply could not be read; nothing changed"));
}

TEST_F(StatsLoaderTest, ANewInstallationIdentifierIsTheSecondsAndSixRandomDigits) {
    StatsLoader::ensureInstallationId(1709996645);
    const std::string first = Prefs::getString("TIMESTAMP_ID");
    // Emptying the store stands for a second device: with no identifier stored, the next call has
    // to make a new one.
    store.deleteAll();
    StatsLoader::ensureInstallationId(1709996645);  // another installation in the same second
    const std::string second = Prefs::getString("TIMESTAMP_ID");
    for (const std::string& id : {first, second}) {
        EXPECT_EQ(id.size(), 16u) << id;
        EXPECT_EQ(id.rfind("1709996645", 0), 0u) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
        EXPECT_TRUE(server::isValidPlayerId(id)) << id;
    }
    // Both start with the same ten digits, so it is the six random ones that must tell the two
    // installations apart.
    EXPECT_NE(first, second);
    // The service's limit leaves room: a 20-digit identifier passes, a 21-digit one not.
    EXPECT_TRUE(server::isValidPlayerId("17099966451234567890"));
    EXPECT_FALSE(server::isValidPlayerId("170999664512345678901"));

    // An identifier of an earlier build is kept as it is, whatever the time.
    Prefs::setString("TIMESTAMP_ID", "1600000000");
    StatsLoader::ensureInstallationId(1709996645);
    // The loader's own start must leave the stored identifier alone too, not just the direct call
    // above.
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    engine.step(1.0f / 60);
    EXPECT_EQ(Prefs::getString("TIMESTAMP_ID"), "1600000000");
    EXPECT_EQ(loader.installationId(), "1600000000");
}

TEST_F(StatsLoaderTest, UnreadableAndNullStatsReplies) {
    struct Case {
        const char* name;
        HttpAnswer answer;
        std::int32_t base, minimum;
        bool firstTimeWritten;
    };
    // An unreadable reply changes nothing, so the minimum stays 0. A JSON null is readable but
    // empty, and the minimum becomes 1000 while the base stays at 100. None of the three brings a
    // key: "K" in the second is dropped along with the fraction that spoils its reply. So neither
    // FirstTime nor Gold is written.
    const Case cases[] = {
        {"HTML error page", HttpAnswer::html("<html><h1>502 Bad Gateway</h1></html>", 502), 100, 0, false},
        {"fraction in an integer", HttpAnswer::json(R"({"base_reward":0.5,"dynamic_key":"K"})"), 100, 0, false},
        {"JSON null", HttpAnswer::json("null"), 100, 1000, false},
    };
    for (const Case& c : cases) {
        store.deleteAll();
        engine::Engine e;
        engine::HttpClient client(&e);
        Backend peer;
        peer.answer("/stats", c.answer);
        Coordinator::HOST = peer.url();
        auto& loader = e.createObject("StatsLoader").addComponent<StatsLoader>();
        ASSERT_TRUE(stepUntil(e, [&] { return peer.count() >= 2 && client.inFlight() == 0; })) << c.name;
        e.step(1.0f / 60);
        EXPECT_EQ(loader.base_reward, c.base) << c.name;
        EXPECT_EQ(loader.minimum_gwei, c.minimum) << c.name;
        EXPECT_EQ(loader.dynamic_key, CipherKey::fallback()) << c.name;
        EXPECT_EQ(Prefs::hasKey("FirstTime"), c.firstTimeWritten) << c.name;
        EXPECT_FALSE(Prefs::hasKey("Gold")) << c.name;
        e.shutdown();
    }
}

// One failed load at start must not cost the session its key and its list: both are
// asked for again, with growing pauses, until they arrive, and then no more.
TEST_F(StatsLoaderTest, FailedLoadsAreAskedAgainUntilTheyArrive) {
    // Two kinds of failure at once: a connection closed without a reply, and an error status with
    // a page that is not JSON. Both have to lead to another attempt.
    backend.answer("/stats", HttpAnswer::close());
    backend.answer("/chainsAvalaible", HttpAnswer::html("<html>busy</html>", 503));
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // Three requests on each path mean that a retry which failed was itself followed by another.
    ASSERT_TRUE(
        stepUntil(engine, [&] { return backend.countOf("/stats") >= 3 && backend.countOf("/chainsAvalaible") >= 3; }));
    EXPECT_EQ(loader.dynamic_key, CipherKey::fallback());
    EXPECT_FALSE(loader.avaibleChains);
    // The answers change while the loader is still retrying; nothing in the test calls it again,
    // so the key and the list can arrive only through its own next attempts.
    backend.answer("/stats",
                   HttpAnswer::json(std::string(R"({"base_reward":50,"dynamic_key":")") + kServerKey + "\"}"));
    backend.answer("/chainsAvalaible", HttpAnswer::json(R"([{"symbol":"LTC","decimals":8}])"));
    ASSERT_TRUE(stepUntil(
        engine, [&] { return loader.dynamic_key == kServerKey && loader.hasChains(); }, 20.0));
    EXPECT_TRUE(loader.statsHandled);
    const std::size_t asked = backend.countOf("/stats") + backend.countOf("/chainsAvalaible");
    // 60 x 130 frames of 1/60 s are 130 s of engine time, passed without any real waiting. A retry
    // still scheduled would come due in that time and raise the count.
    for (int i = 0; i < 60 * 130; ++i) engine.step(1.0f / 60);  // past the longest pause twice
    EXPECT_EQ(backend.countOf("/stats") + backend.countOf("/chainsAvalaible"), asked);
}

// A rotation on the service: the balance stored under the key it replaced is read and
// stored again under the new one.
TEST_F(StatsLoaderTest, TheKeysARotationReplacedStillReadWhatTheyStored) {
    Prefs::setString("SELECTED_CHAIN", "LTC");
    // Stored before the loader starts and under a key that the reply below lists as a previous
    // one, not as the current one.
    Prefs::setString("LTC_AMOUNT", Crypto::encryptData(std::string("0.25"), "THE_KEY_BEFORE"));
    backend.answer("/stats", HttpAnswer::json(std::string(R"({"dynamic_key":")") + kServerKey +
                                              R"(","previous_keys":["THE_KEY_BEFORE"]})"));
    backend.answer("/chainsAvalaible", HttpAnswer::json(R"([{"symbol":"LTC","decimals":8}])"));
    auto& loader = startLoader();
    ASSERT_EQ(loader.dynamic_key, kServerKey);
    EXPECT_EQ(loader.obtainAmountOfCryptoByItsSymbol("LTC").toString(), "0.25");
    // Decrypting with the new key shows that the balance was written again and not just read: 0.25
    // is unchanged, the key around it is not.
    EXPECT_EQ(decrypt("LTC_AMOUNT", kServerKey), "0.25");
}

// A level won while the stats had failed (the balance under the service's key out of
// reach) is paid when the key arrives, and only then, once.
TEST_F(StatsLoaderTest, AWinBeforeTheKeyArrivedIsPaidOnceWhenItComes) {
    // The withheld wins are kept process-wide, outside the fixture, so they are cleared at the
    // start and again at the end; a win left over would be paid in some other test.
    WithheldRewards::resetForTests();
    Prefs::setString("SELECTED_CHAIN", "LTC");
    // The balance is under a key this device has not received, as after a restart whose stats
    // request fails. A credit made now could not read the amount it has to add to.
    Prefs::setString("LTC_AMOUNT", Crypto::encryptData(std::string("0.5"), kServerKey));
    testsupport::FixedReachability online;
    engine::Reachability::Binding onlineBinding(&online);
    backend.answer("/stats", HttpAnswer::close());
    backend.answer("/chainsAvalaible", HttpAnswer::json(R"([{"symbol":"LTC","decimals":8,"baseReward":100}])"));
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // The network list arrives while the stats keep failing, so the loader knows LTC and its
    // reward but not the key.
    ASSERT_TRUE(stepUntil(engine, [&] { return backend.countOf("/stats") >= 2 && loader.hasChains(); }));
    EXPECT_FALSE(WithheldRewards::keyIn());
    WithheldRewards::add({3, "LTC", std::nullopt});  // as the end panel does with a win it could not pay
    backend.answer("/stats", HttpAnswer::json(std::string(R"({"dynamic_key":")") + kServerKey + "\"}"));
    ASSERT_TRUE(stepUntil(
        engine, [&] { return loader.dynamic_key == kServerKey; }, 20.0));
    engine.step(1.0f / 60);
    // 100 / 10^8 x level 3 x 1.25 (medium)
    EXPECT_EQ(decrypt("LTC_AMOUNT", kServerKey), "0.50000375");
    // The win leaves the list as it is paid, which is what keeps a later reply from paying it
    // again.
    EXPECT_EQ(WithheldRewards::count(), 0u);
    // Asks the service again. The same key arriving a second time must not add another 0.00000375,
    // so the balance has to read 0.50000375 as before.
    loader.externalSet();
    ASSERT_TRUE(stepUntil(engine, [&] { return http.inFlight() == 0 && backend.countOf("/stats") >= 4; }));
    engine.step(1.0f / 60);
    EXPECT_EQ(decrypt("LTC_AMOUNT", kServerKey), "0.50000375");
    WithheldRewards::resetForTests();
}

TEST_F(StatsLoaderTest, AReplyWithoutAKeyKeepsTheKeyInForce) {
    backend.answer("/stats",
                   HttpAnswer::json(std::string(R"({"base_reward":60,"dynamic_key":")") + kServerKey + "\"}"));
    auto& loader = startLoader();
    ASSERT_EQ(loader.dynamic_key, kServerKey);
    // This reply has new figures but no key. The figures are taken over, while the key must stay,
    // since the stored values are encrypted under it.
    backend.answer("/stats", HttpAnswer::json(R"({"base_reward":70,"minimum_gwei":5})"));
    loader.externalSet();
    // externalSet repeats both loads, so two more requests on top of the first two make four.
    ASSERT_TRUE(stepUntil(engine, [&] { return backend.count() >= 4 && http.inFlight() == 0; }));
    engine.step(1.0f / 60);
    EXPECT_EQ(loader.base_reward, 70);
    EXPECT_EQ(loader.dynamic_key, kServerKey);
    // Still 5 and still readable under the same key: the starting gold is not granted a second
    // time.
    EXPECT_EQ(decrypt("Gold", kServerKey), "5");
}

TEST_F(StatsLoaderTest, TheOldGweiAmountIsAddedToTheEthBalance) {
    struct Case {
        const char* gwei;
        const char* eth;       // plain text under the fallback key; nullptr: none stored
        const char* ethAfter;  // plain text under the backend's key
        bool moved;
    };
    // The sum is exact and keeps the longer scale: 123.4 + 1.5 with 18 decimals gives 124.9 with
    // 18 decimals. A comma counts as the decimal point on either side, so 123.4 + "0,25" gives
    // 123.65. With no balance stored, the old amount becomes the balance. If either text cannot be
    // read, nothing moves.
    const Case cases[] = {
        {"123.4", nullptr, "123.4", true},
        {"123,4", nullptr, "123.4", true},  // written under a decimal-comma culture
        {"123.4", "1.500000000000000000", "124.900000000000000000", true},
        {"123.4", "0,25", "123.65", true},
        {"lots", "1.5", "1.5", false},  // unreadable: both stay, the rest goes on
        {"123.4", "lots", "lots", false},
    };
    for (const Case& c : cases) {
        store.deleteAll();
        engine::Engine e;
        engine::HttpClient client(&e);
        Backend peer;
        peer.answer("/stats", HttpAnswer::json(std::string(R"({"dynamic_key":")") + kServerKey + "\"}"));
        Coordinator::HOST = peer.url();
        // Unlike the balance on the next line, the old amount is stored as plain text.
        Prefs::setString("gwei_amount", c.gwei);
        if (c.eth) Prefs::setString("ETH_AMOUNT", Crypto::encryptData(std::string(c.eth), CipherKey::fallback()));
        auto& loader = e.createObject("StatsLoader").addComponent<StatsLoader>();
        ASSERT_TRUE(stepUntil(e, [&] { return peer.count() >= 2 && client.inFlight() == 0; })) << c.gwei;
        e.step(1.0f / 60);
        EXPECT_EQ(loader.dynamic_key, kServerKey) << c.gwei << " + " << (c.eth ? c.eth : "nothing");
        // The old entry is removed once its amount is in the balance, so a later start has nothing
        // to add again. When the move fails it stays, and the amount is not lost.
        EXPECT_EQ(Prefs::hasKey("gwei_amount"), !c.moved) << c.gwei;
        // What was not moved was not touched either: still under the fallback key.
        EXPECT_EQ(decrypt("ETH_AMOUNT", c.moved ? kServerKey : CipherKey::fallback()), c.ethAfter) << c.gwei;
        EXPECT_EQ(decrypt("Gold", kServerKey), "5") << c.gwei;
        e.shutdown();
    }
}

// A network of more decimals than an amount carries would make every credit on it
// throw: it is left out as the list is read, with one line, and the others pay.
TEST_F(StatsLoaderTest, ANetworkOfMoreThan28DecimalsIsLeftOutAndTheOthersWork) {
    backend.answer("/stats", HttpAnswer::json(std::string(R"({"dynamic_key":")") + kServerKey + "\"}"));
    // The network that is too wide comes first, so the test also shows that skipping it does not
    // end the reading of the list.
    backend.answer("/chainsAvalaible", HttpAnswer::json(R"([{"symbol":"WIDE","decimals":36,"baseReward":1},)"
                                                        R"({"symbol":"LTC","decimals":8,"baseReward":100}])"));
    Prefs::setString("SELECTED_CHAIN", "LTC");
    auto& loader = startLoader();
    ASSERT_TRUE(loader.avaibleChains);
    ASSERT_EQ(loader.avaibleChains->size(), 1u);
    EXPECT_EQ(loader.avaibleChains->front().symbol, "LTC");
    EXPECT_EQ(loader.findBySymbolActiveChain("WIDE"), nullptr);
    const auto lines = engine::Log::lines();
    // Counted rather than just looked for, because one line per network left out is expected, not
    // one per lookup.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find(
                                           "The network \"WIDE\" is left out: its 36 decimals are more than the 28 "
                                           "an amount can carry") != std::string::npos;
                            }),
              1);
    // The credit comes out at LTC's 8 decimals: 0.000001 on top of no stored balance reads
    // 0.00000100.
    Coordinator::creditReward("LTC", 0.000001f);
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC").toString(), "0.00000100");
}

TEST_F(StatsLoaderTest, TheNetworkListIsReadWholeOrNotAtAll) {
    // Holds an amount of 17 significant digits, a disabled network and a member the reader does
    // not know, none of which may cost the list an entry.
    backend.answer("/chainsAvalaible",
                   HttpAnswer::json(R"([{"minWithdrawal":0.00012345678901234567,"symbol":"ETH","unitName":"Gwei",)"
                                    R"("decimals":9,"disabled":true,"baseReward":1.5,"placeholder":"0x..."},)"
                                    R"({"symbol":"LTC","decimals":8,"unknown":[1]}])"));
    auto& loader = startLoader();
    ASSERT_TRUE(loader.avaibleChains);
    ASSERT_EQ(loader.avaibleChains->size(), 2u);
    const ChainAvalaible& eth = (*loader.avaibleChains)[0];
    EXPECT_EQ(eth.symbol, "ETH");
    EXPECT_TRUE(eth.disabled);  // still listed
    // Compared as text, because the amount has to come through digit for digit, which a detour
    // through a binary floating-point number would not guarantee.
    EXPECT_EQ(eth.minWithdrawal.toString(), "0.00012345678901234567");
    EXPECT_EQ(eth.decimals, 9);
    EXPECT_FLOAT_EQ(eth.baseReward, 1.5f);
    EXPECT_EQ(ChainDirectory::find("ETH")->symbol, "LTC") << "no SELECTED_CHAIN yet: the first lookup picks LTC";

    struct Case {
        HttpAnswer answer;
        bool listAfter;
    };
    // An error page and a list with a fraction for its decimals cannot be read, so the two
    // networks already held stay. A JSON null can be read and clears the list, which is why it
    // comes last: the cases share one loader.
    const Case cases[] = {{HttpAnswer::html("<html>oops</html>", 500), true},
                          {HttpAnswer::json(R"([{"symbol":"X","decimals":1.5}])"), true},
                          {HttpAnswer::json("null"), false}};
    std::size_t seen = backend.count();
    for (const Case& c : cases) {
        backend.answer("/chainsAvalaible", c.answer);
        loader.externalSet();
        // Each externalSet sends two requests, so the count to wait for rises by two per pass from
        // whatever the server had seen before the loop.
        seen += 2;
        ASSERT_TRUE(stepUntil(engine, [&] { return backend.count() >= seen && http.inFlight() == 0; }));
        engine.step(1.0f / 60);
        EXPECT_EQ(loader.avaibleChains.has_value(), c.listAfter);
        if (c.listAfter) {
            EXPECT_EQ(loader.avaibleChains->size(), 2u);
        }
    }
}

TEST_F(StatsLoaderTest, FindBySymbolActiveChain) {
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // The list is set by hand and the engine is not stepped, so no reply can replace it during the
    // test.
    loader.avaibleChains = std::vector<ChainAvalaible>{chain("ETH"), chain("LTC")};
    // With no selection stored and LTC in the list, the first lookup answers LTC whatever was
    // asked for, and stores it as the selection. The same question then finds ETH. Callers must
    // therefore not assume that the entry returned has the symbol they asked for.
    EXPECT_EQ(loader.findBySymbolActiveChain("ETH")->symbol, "LTC");
    EXPECT_EQ(Prefs::getString("SELECTED_CHAIN"), "LTC");
    EXPECT_EQ(loader.findBySymbolActiveChain("ETH")->symbol, "ETH");
    // Symbols are matched with their case, so "ltc" does not find "LTC".
    EXPECT_EQ(loader.findBySymbolActiveChain("ltc"), nullptr);
    EXPECT_EQ(loader.findBySymbolActiveChain("DOGE"), nullptr);

    store.deleteAll();
    // Without LTC in the list there is no default to choose: the lookup answers what was asked and
    // no selection is stored.
    loader.avaibleChains = std::vector<ChainAvalaible>{chain("ETH"), chain("BTC")};
    EXPECT_EQ(loader.findBySymbolActiveChain("ETH")->symbol, "ETH");
    EXPECT_FALSE(Prefs::hasKey("SELECTED_CHAIN"));
    // A lower-case "ltc" does not count as the default either, so an unlisted symbol gives null
    // and the store is left alone.
    loader.avaibleChains = std::vector<ChainAvalaible>{chain("ETH"), chain("ltc")};
    EXPECT_EQ(loader.findBySymbolActiveChain("BTC"), nullptr);
    EXPECT_FALSE(Prefs::hasKey("SELECTED_CHAIN"));
}

TEST_F(StatsLoaderTest, TheFormSnapshotKeepsItsOrderAndSendsCipherTextsAsStored) {
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // The order of this list is the order of the amounts in the snapshot, LTC before ETH. BTC and
    // DOGE have no stored amount and so do not appear there.
    loader.avaibleChains = std::vector<ChainAvalaible>{chain("LTC"), chain("ETH"), chain("BTC"), chain("DOGE")};
    engine::Settings::global().set(engine::setting::kVersion, "1.2.3");
    Prefs::setString("SELECTED_CHAIN", "ETH");
    Prefs::setString("TIMESTAMP_ID", "1700000000");
    Prefs::setInt("UnityGraphicsQuality", 3);
    Prefs::setString("unity.player_sessionid", "sess");
    Prefs::setInt("NrOfSessions", 4);
    Prefs::setString("DIFFICULTY", "HARD");
    Prefs::setString("SHOWN_INTERSTITIAL", "cipher==");
    // The boosts are sent as true or false by whether their text is empty: "x" gives true, while
    // the empty boost20 and the missing boost50 give false.
    Prefs::setString("boost10", "x");
    Prefs::setString("boost20", "");
    Prefs::setString("LEVEL_1", "TERMINADO");
    // HARD is stored before EASY on purpose of the check: the snapshot lists the plain level
    // first, then EASY, then HARD, whatever the order of writing.
    Prefs::setString("LEVEL_1-HARD", "TERMINADO");
    Prefs::setString("LEVEL_1-EASY", "TERMINADO");
    Prefs::setString("LEVEL_3-MEDIUM", "TERMINADO");  // no LEVEL_3: left out
    Prefs::setString("LEVEL_100", "TERMINADO");
    Prefs::setString("LEVEL_101", "TERMINADO");  // beyond 100: left out
    // The amounts are sent as the stored cipher text, neither decrypted nor checked, so any text
    // will do here.
    Prefs::setString("ETH_AMOUNT", "ZXRoLWNpcGhlcg==");
    Prefs::setString("LTC_AMOUNT", "bHRjLWNpcGhlcg==");
    Prefs::setString("XRP_AMOUNT", "not a listed network");

    auto form = loader.getFormMetadata("NON_LOGGED");
    ASSERT_TRUE(form);
    ASSERT_EQ(form->size(), 6u);
    // The fields are checked by position, because the form is an ordered list of pairs and is sent
    // in that order.
    EXPECT_EQ((*form)[0], (std::pair<std::string, std::string>{"sub", "NON_LOGGED"}));
    EXPECT_EQ((*form)[1], (std::pair<std::string, std::string>{"game", "Fizzmarrow"}));
    EXPECT_EQ((*form)[2], (std::pair<std::string, std::string>{"transactionHash", ""}));
    EXPECT_EQ((*form)[3], (std::pair<std::string, std::string>{"network", "ETH"}));
    EXPECT_EQ((*form)[4], (std::pair<std::string, std::string>{"unityId", "1700000000"}));
    EXPECT_EQ((*form)[5].first, "playerPrefsOnRequest");
    // The whole text is compared, so a renamed, reordered or added member fails here. Missing
    // texts are sent as empty strings and missing numbers as 0, not left out.
    EXPECT_EQ((*form)[5].second,
              R"({"UnityGraphicsQuality":3,"unity_player_session_count":"","unity_player_sessionid":"sess",)"
              R"("unity_cloud_userid":"","NrOfSessions":4,"TimeSinceOpen":0,"TimeSinceStart":0,"FirstShow":0,)"
              R"("NrOfEvents":0,"DIFFICULTY":"HARD","SHOWN_INTERSTITIAL":"cipher==","SHOWN_REWARDED":"",)"
              R"("VERSION":"1.2.3","UNITY_VERSION":")" +
                  engine::Application::engineVersion() +
                  R"(","TIME_DISABLED":0,"boost10":true,"boost20":false,"boost50":false,)"
                  R"("DynamicProperties":{"LEVEL_1":"TERMINADO","LEVEL_1-EASY":"TERMINADO",)"
                  R"("LEVEL_1-HARD":"TERMINADO","LEVEL_100":"TERMINADO","LTC_AMOUNT":"bHRjLWNpcGhlcg==",)"
                  R"("ETH_AMOUNT":"ZXRoLWNpcGhlcg=="}})");
    EXPECT_TRUE(engine::Log::contains(R"("DynamicProperties":{"LEVEL_1")"));
}

// The service keeps its snapshot limit small to keep frameworks from filling its disk; the
// game's fullest snapshot must still pass it, with room to spare.
TEST_F(StatsLoaderTest, TheFullestSnapshotFitsTheServicesLimit) {
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // The loader starts before the entries are written, so nothing its start stores can replace
    // them.
    engine.step(1.0f / 60);
    Prefs::setString("TIMESTAMP_ID", "1700000000");
    for (const char* key : {"unity.player_session_count", "unity.player_sessionid", "unity.cloud_userid",
                            "SHOWN_INTERSTITIAL", "SHOWN_REWARDED", "DIFFICULTY", "boost10", "boost20", "boost50"})
        Prefs::setString(key, std::string(48, 'x'));
    // 100 levels with four entries each make 400. The plain LEVEL_n has to be among them, since
    // the difficulty entries of a level without it are left out.
    for (int n = 1; n <= 100; ++n)
        for (const char* suffix : {"", "-EASY", "-MEDIUM", "-HARD"})
            Prefs::setString("LEVEL_" + std::to_string(n) + suffix, "TERMINADO");
    std::vector<ChainAvalaible> chains;
    for (const char* symbol : {"LTC", "ETH", "BTC", "DOGE"}) {
        chains.push_back(chain(symbol));
        Prefs::setString(std::string(symbol) + "_AMOUNT", Crypto::encryptData("123456789.123456789", kServerKey));
    }
    loader.avaibleChains = chains;
    auto form = loader.getFormMetadata("NON_LOGGED");
    ASSERT_TRUE(form);
    const std::string& snapshot = form->back().second;
    // Shows that the last level is really in the snapshot; otherwise the size check could pass on
    // a text that had lost its entries.
    EXPECT_NE(snapshot.find("LEVEL_100-HARD"), std::string::npos);
    // The bound is three quarters of the limit, so a snapshot that grows fails here while a
    // quarter is still free.
    EXPECT_LT(snapshot.size(), server::kSnapshotLimit * 3 / 4) << snapshot.size();
}

TEST_F(StatsLoaderTest, TheWebWithdrawalRequestsAndAddressesEscapeWhatTheyCarry) {
    engine::Settings::global().set(engine::setting::kProductName, "Fizz marrow");
    // The id in this reply carries "&" and "=", which would add a parameter of their own to the
    // page address if they were put in unescaped.
    backend.answer("/withdraws/createWithdrawFramework/1700000000",
                   HttpAnswer::json(R"({"_id":"65a1&unityId=evil","game":"Fizz marrow"})"));
    // The answer is registered under the escaped path, so the call gets these withdrawals only if
    // it writes the space in the product name as %20.
    backend.answer("/getSubstractableWithdraws/1700000000/Fizz%20marrow",
                   HttpAnswer::json(R"([{"weiRequested":0.25,"network":"LTC"}])"));
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    engine.step(1.0f / 60);
    // Set after the first frame, in place of the identifier the loader made at its start, so that
    // the requests match the paths registered above.
    Prefs::setString("TIMESTAMP_ID", "1700000000");
    loader.avaibleChains = std::vector<ChainAvalaible>{chain("LTC")};

    // The outer optional tells whether the routine has finished, the inner one whether the call
    // had a result. Waiting on the outer one lets a failed call end the wait too.
    std::optional<std::optional<engine::HttpResult>> framework;
    std::optional<std::optional<std::string>> substractable;
    // The lambda captures nothing and takes what it needs as parameters. A coroutine's captures
    // live in the lambda object, which is gone after this statement, while the references passed
    // here point to objects that outlive the routine.
    engine.startRoutine(loader.gameObject(), [](StatsLoader& l, auto& out) -> engine::Routine {
        out = co_await l.createWithdrawFramework();
    }(loader, framework));
    engine.startRoutine(loader.gameObject(), [](StatsLoader& l, auto& out) -> engine::Routine {
        out = co_await l.getSubstractableWithdraws();
    }(loader, substractable));
    ASSERT_TRUE(stepUntil(engine, [&] { return framework && substractable; }));
    ASSERT_TRUE(*framework);
    ASSERT_TRUE(*substractable);
    ASSERT_TRUE((*framework)->isReply());
    EXPECT_EQ((*framework)->status, 200);
    auto page = engine::readJson<MenuPanelCryptoGameData>((*framework)->body);
    // "&" becomes %26 and "=" becomes %3D, so the whole text stays one id value, and the space in
    // the game's name becomes %20.
    EXPECT_EQ(StatsLoader::webWithdrawalPage(page._id),
              "https://web.example/withdraws.html?id=65a1%26unityId%3Devil&game=Fizz%20marrow&unityId=1700000000");
    auto withdraws = engine::readJson<std::vector<Withdraw>>(**substractable);
    ASSERT_EQ(withdraws.size(), 1u);
    EXPECT_EQ(withdraws[0].weiRequested.toString(), "0.25");

    // Both name the installation, so both prove it with its secret.
    const std::string secretLine = std::string(InstallationSecret::kHeader) + ": " + InstallationSecret::get();
    bool sawPost = false;
    for (const HttpRequestSeen& r : backend.requests()) {
        // Picks the requests that name this installation; the loader's first requests went out
        // before the identifier was set and are passed over.
        if (r.target.find("1700000000") != std::string::npos) {
            EXPECT_NE(r.headers.find(secretLine), std::string::npos);
        }
        if (r.method != "POST") continue;
        sawPost = true;
        // Checks the start of the body alone: the fields in form order, the empty hash included,
        // and %7B, the escaped opening brace of the snapshot.
        EXPECT_EQ(r.body.rfind("sub=NON_LOGGED&game=Fizz%20marrow&transactionHash=&network=LTC&unityId=1700000000&"
                               "playerPrefsOnRequest=%7B",
                               0),
                  0u)
            << r.body;
    }
    // Without a POST the body check above would never have run, and the test would pass on
    // nothing.
    EXPECT_TRUE(sawPost);
    EXPECT_EQ(BackendAddress::withdrawHistory("1700000000", "Fizz marrow"),
              backend.url() + "/withdraws/1700000000/Fizz%20marrow");
}

TEST_F(StatsLoaderTest, WebWithdrawalRequestsFailQuietlyForTheCaller) {
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    engine.step(1.0f / 60);
    std::optional<std::optional<engine::HttpResult>> noNetwork;
    std::optional<std::optional<std::string>> refused;
    engine.startRoutine(loader.gameObject(), [](StatsLoader& l, auto& out) -> engine::Routine {
        out = co_await l.createWithdrawFramework();
    }(loader, noNetwork));
    // Checked without a single step: with no network to name, the routine runs to its end inside
    // startRoutine.
    ASSERT_TRUE(noNetwork);  // no active network: nothing is sent
    EXPECT_FALSE(*noNetwork);
    Coordinator::HOST = "http://127.0.0.1:1";
    // Drops the lines logged so far, so that they cannot satisfy the check for an error line at
    // the end.
    engine::Log::clear();
    engine.startRoutine(loader.gameObject(), [](StatsLoader& l, auto& out) -> engine::Routine {
        out = co_await l.getSubstractableWithdraws();
    }(loader, refused));
    ASSERT_TRUE(stepUntil(engine, [&] { return refused.has_value(); }));
    EXPECT_FALSE(*refused);
    EXPECT_TRUE(engine::Log::contains("ERROR "));
}

TEST_F(StatsLoaderTest, StoredBalancesReadUnderTheKeyInForce) {
    auto& loader = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    // A balance that was never stored reads as zero, but one that cannot be decrypted throws at
    // the end of this test. The two must stay apart: reading a damaged balance as zero would let
    // the next credit overwrite it.
    EXPECT_TRUE(loader.obtainAmountOfCryptoByItsSymbol("LTC").isZero());
    Prefs::setString("LTC_AMOUNT", Crypto::encryptData("0.00012500", CipherKey::inForce()));
    EXPECT_EQ(loader.obtainAmountOfCryptoByItsSymbol("LTC").toString(), "0.00012500");
    Prefs::setString("LTC_AMOUNT", "garbage");
    EXPECT_THROW(loader.obtainAmountOfCryptoByItsSymbol("LTC"), engine::Error);
}

TEST_F(StatsLoaderTest, TheFirstCopyWinsAndSurvivesSceneChanges) {
    auto& first = engine.createObject("StatsLoader").addComponent<StatsLoader>();
    engine.createObject("StatsLoader copy").addComponent<StatsLoader>();
    // One frame is enough for the second copy to notice the first and remove its object, after
    // which the instance and the chain directory both still point to the first.
    engine.step(1.0f / 60);
    EXPECT_EQ(StatsLoader::instance, &first);
    EXPECT_EQ(engine.find("StatsLoader copy"), nullptr);
    EXPECT_EQ(ChainDirectory::currentOrNull(), &first);
}

TEST(WithdrawRequests, TheHistoryReplyIsReadAsAWholeOrNotAtAll) {
    // A full record with the oddities the reader must accept: null for the hash and the error, an
    // object in completedOn, and a member, __v, that it has no use for.
    const std::string one =
        R"({"_id":"65a1b2c3d4e5","game":"Fizzmarrow","transactionHash":null,"email":"a@b.c","network":"LTC",)"
        R"("walletAddress":"ltc1q","unityId":"1700000000","weiRequested":12,"status":"completed","errorOn":null,)"
        R"("pendingOn":"2024-01-02T03:04:05.000Z","completedOn":{"x":1},"playerPrefsOnRequest":"{}",)"
        R"("createdAt":"2024-01-02T03:04:05.000Z","updatedAt":"2024-01-03T00:00:00Z","__v":0})";
    auto list = WithdrawRequests::fromHistoryReply("[" + one + "]");
    ASSERT_EQ(list.requests.size(), 1u);
    EXPECT_EQ(list.requests[0]._id, "65a1b2c3d4e5");
    EXPECT_TRUE(list.requests[0].transactionHash.isNull());
    // The hour is the 3 written in the text, which is in UTC; it is not shifted to local time.
    EXPECT_EQ(list.requests[0].createdAt->hour, 3);
    EXPECT_EQ(list.requests[0].weiRequested.toString(), "12");
    EXPECT_TRUE(WithdrawRequests::fromHistoryReply("[]").requests.empty());
    // Each variant differs from the good record in one place. The text to replace must occur in
    // it: a failed find gives npos, and replace then throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = one;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // A fraction of a coin reads exactly.
    auto withFraction = replaced("\"weiRequested\":12", "\"weiRequested\":0.00150");
    EXPECT_EQ(WithdrawRequests::fromHistoryReply("[" + withFraction + "]").requests[0].weiRequested.toString(),
              "0.00150");
    // A request without a creation time is listed all the same (its date shows empty).
    auto withNullCreated = replaced("\"createdAt\":\"2024-01-02T03:04:05.000Z\"", "\"createdAt\":null");
    EXPECT_FALSE(WithdrawRequests::fromHistoryReply("[" + withNullCreated + "]").requests[0].createdAt);
    auto withText = replaced("\"weiRequested\":12", "\"weiRequested\":\"12\"");
    auto withNullDate = replaced("\"pendingOn\":\"2024-01-02T03:04:05.000Z\"", "\"pendingOn\":null");
    // An amount given as text, a null pending date and a page that is not JSON each throw. A null
    // pendingOn is refused although a null createdAt is accepted.
    for (const std::string& bad : {withText, withNullDate, std::string("<html>")}) {
        EXPECT_THROW(WithdrawRequests::fromHistoryReply("[" + bad + "]"), engine::Error) << bad;
    }
    // This text opens with a closing bracket and is no JSON array by itself. It has to be refused
    // as it stands, not made to fit by whatever the reader puts around it.
    EXPECT_THROW(WithdrawRequests::fromHistoryReply("] , {\"requests\": []"), engine::Error);
}

}  // namespace
