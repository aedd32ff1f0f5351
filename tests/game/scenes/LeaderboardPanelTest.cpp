// The main menu's leaderboard button against the real service on loopback: the press
// shows the spinner, signs in, reports the best level and fills the board with the top
// players and the player's own row (names as plain text); without a connection the
// panel says so; the name field renames the player.
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "MapFixture.h"
#include "game/backend/BoardPlayer.h"
#include "game/backend/LeaderboardPanel.h"
#include "game/backend/MyBoard.h"
#include "game/records/InstallationSecret.h"
#include "game/records/PrefKeys.h"
#include "platform/net/HttpClient.h"
#include "platform/services/BackendGameServices.h"
#include "platform/ui/TextField.h"
#include "server/Leaderboard.h"
#include "support/ServiceOnLoopback.h"

namespace {

using maptest::MapFixture;

const std::string kGame = "Fizzmarrow";
const std::string kPlayer = "1700004321";

class LeaderboardPanelTest : public MapFixture {
  protected:
    void SetUp() override {
        MapFixture::SetUp();
        http_ = std::make_unique<engine::HttpClient>(&e());
        engine::Prefs::setString(PrefKeys::kTimestampId, kPlayer);
        engine::Prefs::setInt(PrefKeys::kBest, 12);
        // The board counts the best level the service paid a win of.
        service_.paidWin(kPlayer, kGame, 12);
    }
    void TearDown() override {
        servicesBinding_.reset();
        services_.reset();
        http_.reset();
        MapFixture::TearDown();
    }
    void connect(const std::string& baseUrl) {
        services_ = std::make_unique<engine::BackendGameServices>(
            e(), *http_, engine::BackendGameServices::Options{baseUrl, kGame, InstallationSecret::kHeader},
            BoardPlayer::identity);
        servicesBinding_.emplace(services_.get());
    }
    void seed(const std::string& id, const std::string& name, int score) {
        const std::string hash = server::secretHash(std::string(64, id.back()));
        service_.storage().signInBoardPlayer({kGame, id, name, hash, 0});
        service_.storage().reportBoardScore(kGame, MyBoard::kDefaultLeaderboard, id, hash, score, score);
    }
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 1500 && !done(); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    LeaderboardPanel& panel() { return *e().findObjectOfType<LeaderboardPanel>(); }
    std::string row(const LeaderboardPanel::Row& r) {
        return r.rank->text() + " " + r.name->text() + " " + r.score->text();
    }

    testsupport::ServiceOnLoopback service_;
    std::unique_ptr<engine::HttpClient> http_;
    std::unique_ptr<engine::BackendGameServices> services_;
    std::optional<engine::GameServices::Binding> servicesBinding_;
};

TEST_F(LeaderboardPanelTest, ThePressSignsInReportsAndShowsTheBoardWithTheOwnRow) {
    seed("1700000001", "<b>Zed</b>", 30);
    seed("1700000002", "Mia", 12);
    connect(service_.baseUrl());
    openMap();
    button("Leaderboard")->press();
    LeaderboardPanel& p = panel();
    EXPECT_TRUE(p.gameObject().activeSelf());
    EXPECT_TRUE(p.Loading());
    EXPECT_TRUE(p.spinner->activeSelf());
    ASSERT_TRUE(until([&] { return !p.Loading(); }));
    EXPECT_FALSE(p.spinner->activeSelf());
    EXPECT_TRUE(p.list->activeSelf());
    EXPECT_EQ(row(p.rows[0]), "1 <b>Zed</b> 30");
    EXPECT_FALSE(p.rows[0].name->richText());
    // Mia reached 12 first, so the player's 12 comes after hers.
    EXPECT_EQ(row(p.rows[1]), "2 Mia 12");
    EXPECT_EQ(row(p.rows[2]), "3 Player 4321 12");
    EXPECT_FALSE(p.rows[3].object->activeSelf());
    EXPECT_EQ(row(p.own), "3 Player 4321 12");

    // The name field renames the player on the board and keeps the choice.
    EXPECT_EQ(p.nameField->text(), "Player 4321");
    p.nameField->setText("  Sweet Otter ");
    button("SaveName")->press();
    ASSERT_TRUE(until([&] { return !p.Loading(); }));
    EXPECT_EQ(row(p.own), "3 Sweet Otter 12");
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kLeaderboardName), "Sweet Otter");
    // A name the service refuses leaves the board as it was and says why.
    p.nameField->setText("\xE2\x80\xAEtto");
    button("SaveName")->press();
    ASSERT_TRUE(until([&] { return !p.Loading(); }));
    EXPECT_EQ(p.message->text(), I18n::Fields()["leaderboard_name_refused"]);
    EXPECT_EQ(service_.storage().boardEntry(kGame, MyBoard::kDefaultLeaderboard, kPlayer)->name, "Sweet Otter");

    button("Close")->press();
    EXPECT_FALSE(p.gameObject().activeSelf());
}

TEST_F(LeaderboardPanelTest, WithoutAConnectionThePanelSaysSo) {
    connect("http://127.0.0.1:1");
    openMap();
    button("Leaderboard")->press();
    LeaderboardPanel& p = panel();
    ASSERT_TRUE(until([&] { return !p.Loading(); }));
    EXPECT_FALSE(p.spinner->activeSelf());
    EXPECT_FALSE(p.list->activeSelf());
    EXPECT_TRUE(p.message->gameObject().activeSelf());
    EXPECT_EQ(p.message->text(), I18n::Fields()["leaderboard_offline"]);
    EXPECT_TRUE(engine::Log::contains(MyBoard::kSignInFailed));
}

}  // namespace
