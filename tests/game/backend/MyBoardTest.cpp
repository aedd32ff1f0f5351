// The leaderboard report on our own game services against the real service on
// loopback: the first call of a process only signs in, a later one reports the best
// level (0 when none is stored), the completions come on later frames, and without a
// connection or with another installation's identifier the sign-in fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "game/backend/BoardPlayer.h"
#include "game/backend/MyBoard.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/services/BackendGameServices.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "server/Leaderboard.h"
#include "support/ServiceOnLoopback.h"

namespace {

using engine::Log;

const std::string kGame = "Fizzmarrow";
// SetUp stores this as the installation's identifier and the service sees it as the player id. Its
// last four digits, 0123, give the name "Player 0123" that the first test expects.
const std::string kPlayer = "1700000123";

class MyBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clear();
        // storeBinding is a member and so already built when SetUp runs, which makes this write
        // land in the in-memory store. Each test has its own store, so no best level carries over
        // from another.
        engine::Prefs::setString(PrefKeys::kTimestampId, kPlayer);
    }
    void TearDown() override {
        // The binding was made from a bare pointer to services, so it goes before the object it
        // points to.
        servicesBinding.reset();
        services.reset();
        Log::setEcho(true);
    }
    void connect(const std::string& baseUrl) {
        services = std::make_unique<engine::BackendGameServices>(
            engine, http, engine::BackendGameServices::Options{baseUrl, kGame, InstallationSecret::kHeader},
            BoardPlayer::identity);
        servicesBinding.emplace(services.get());
    }
    // Frames until the condition holds; the replies come from a real socket.
    bool until(const std::function<bool()>& done) {
        // At most 1500 frames with 2 ms of real sleep each: a condition that stays false gives up
        // after 3 s or a little more, while engine time moves on by 25 s.
        for (int i = 0; i < 1500 && !done(); ++i) {
            engine.step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more, so a condition that came true on the very last frame still counts.
        return done();
    }
    static int linesWith(const std::string& line) {
        const auto lines = Log::lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    std::optional<server::BoardEntry> entry() {
        return service.storage().boardEntry(kGame, MyBoard::kDefaultLeaderboard, kPlayer);
    }

    // Members are built in this order and destroyed in reverse: the binding needs the store before
    // it, and the client needs the engine.
    engine::MemoryPreferenceStore store;
    engine::Prefs::Binding storeBinding{&store};
    engine::Engine engine;
    engine::HttpClient http{&engine};
    testsupport::ServiceOnLoopback service;
    std::unique_ptr<engine::BackendGameServices> services;
    std::optional<engine::GameServices::Binding> servicesBinding;
};

TEST_F(MyBoardTest, TheFirstCallOnlySignsInAndASecondReportsTheBestLevel) {
    connect(service.baseUrl());
    engine::Prefs::setInt(PrefKeys::kBest, 7);
    service.paidWin(kPlayer, kGame, 7);
    MyBoard& board = *MyBoard::GetIntance();
    EXPECT_EQ(MyBoard::GetIntance(), &board);

    board.UpLeaderBoad();
    EXPECT_EQ(linesWith(MyBoard::kSignedIn), 0) << "the completion came inside the call";
    ASSERT_TRUE(until([] { return linesWith(MyBoard::kSignedIn) == 1; }));
    EXPECT_TRUE(services->isSignedIn());
    // Lets the first call's requests drain before the entry is looked for; without this wait a
    // report still on its way would pass as no report.
    until([this] { return http.inFlight() == 0; });
    EXPECT_FALSE(entry().has_value()) << "the first call reported";

    board.UpLeaderBoad();
    ASSERT_TRUE(until([this] { return entry().has_value(); }));
    EXPECT_EQ(entry()->score, 7);
    ASSERT_TRUE(until([] { return linesWith(MyBoard::kSignedIn) == 2; }));
    // Signed in with this installation's own secret and the name made from its identifier.
    auto top = service.storage().boardTop(kGame, MyBoard::kDefaultLeaderboard, 5);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "Player 0123");
    // Reports 9 over the stored 7 straight into the storage, under the hash of this installation's
    // secret. It is accepted as a raise, which shows the sign-in stored that same hash for the
    // player.
    EXPECT_EQ(service.storage()
                  .reportBoardScore(kGame, MyBoard::kDefaultLeaderboard, kPlayer,
                                    server::secretHash(InstallationSecret::get()), 9, 0)
                  .kind,
              server::BoardReport::Kind::kRaised);
}

TEST_F(MyBoardTest, NoBestLevelStoredReportsZero) {
    connect(service.baseUrl());
    MyBoard::GetIntance()->UpLeaderBoad();
    // The sign-in has to be complete before the second call, since that call is the one expected
    // to report.
    ASSERT_TRUE(until([this] { return services->isSignedIn(); }));
    MyBoard::GetIntance()->UpLeaderBoad();
    ASSERT_TRUE(until([this] { return entry().has_value(); }));
    EXPECT_EQ(entry()->score, 0);
}

TEST_F(MyBoardTest, WithoutAConnectionTheSignInFailsAndNothingIsReported) {
    connect("http://127.0.0.1:1");
    // A failed sign-in is tried again by the next call: the failure line must stand once after the
    // first call and twice after the second.
    for (int call = 1; call <= 2; ++call) {
        MyBoard::GetIntance()->UpLeaderBoad();
        ASSERT_TRUE(until([call] { return linesWith(MyBoard::kSignInFailed) == call; }));
    }
    EXPECT_FALSE(services->isSignedIn());
    EXPECT_EQ(linesWith(MyBoard::kSignedIn), 0);
}

TEST_F(MyBoardTest, AnIdentifierBoundToAnotherInstallationCannotSignIn) {
    // The identifier is registered first under the hash of another secret, 64 times the letter f,
    // so the device's own secret no longer matches what the service holds for that player.
    service.storage().signInBoardPlayer({kGame, kPlayer, "Someone", server::secretHash(std::string(64, 'f')), 0});
    connect(service.baseUrl());
    MyBoard::GetIntance()->UpLeaderBoad();
    ASSERT_TRUE(until([] { return linesWith(MyBoard::kSignInFailed) == 1; }));
    EXPECT_FALSE(services->isSignedIn());
    // The refusal's reason is logged, the secret never.
    EXPECT_TRUE(Log::contains("another installation"));
    for (const auto& line : Log::lines()) EXPECT_EQ(line.find(InstallationSecret::get()), std::string::npos) << line;
}

}  // namespace
