// Level tickets, win reports and the acknowledgement of hand-outs against the real
// service on loopback (SQLite), on the real board scene: a level run asks for its
// ticket as it starts, the won level is reported with it and credited on the
// service's ledger once, a report whose service has gone stays in the store and goes
// out once when the service is back, and what a reconciliation applies is
// acknowledged, so that the service stops handing it out.
#include <filesystem>
#include <random>

#include "WithdrawFixture.h"
#include "game/backend/MenuPanelCrypto.h"
#include "game/backend/WinReporter.h"
#include "game/board/GameControll.h"
#include "game/board/MainGame.h"
#include "game/levels/PanelGameOver.h"
#include "game/records/WinReports.h"
#include "game/scenes/MainGameScene.h"
#include "game/state/GameData.h"
#include "game/state/SceneIds.h"
#include "platform/services/Reachability.h"
#include "server/Ledger.h"
#include "support/FixedReachability.h"

namespace withdrawtest {
namespace {

class WinReportServiceTest : public WithdrawFixture {
  protected:
    void SetUp() override {
        WithdrawFixture::SetUp();
        WinReports::resetForTests();
        GameData::resetForTests();
        MainGame::isrestart = true;
        // Level 1's clock may have run out as soon as its ticket is out; level 2's
        // cannot within a test.
        serviceOptions.levels =
            server::LevelTable::parse(R"({"levels":[{"number":1,"seconds":0},{"number":2,"seconds":3600}]})");
        std::random_device rd;
        storeDir_ = std::filesystem::temp_directory_path() / ("fz-win-reports-" + std::to_string(rd()));
        std::filesystem::create_directories(storeDir_);
        serviceStore = "sqlite://" + (storeDir_ / "service.db").string();
    }
    void TearDown() override {
        MainGame::isrestart = false;
        GameControll::isGameOver = false;
        WithdrawFixture::TearDown();
        service_.reset();
        GameData::resetForTests();
        WinReports::resetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(storeDir_, ignored);
    }

    // Starts a run of level on the board scene: a clock of one second and a target of
    // 0, so the run ends won a few seconds of play later.
    void startLevel(int level) {
        GameData::Level = level;
        GameData::TimePlay = 1;
        GameData::MissionType = GameData::MISSIONTYPE::SCORE;
        GameData::TargetScore = 0;
        e().loadSceneNow(SceneIds::kMainGame.name);
    }
    // Plays the run to its end panel's credit.
    PanelGameOver& playToTheEnd() {
        PanelGameOver* panel = nullptr;
        EXPECT_TRUE(testsupport::stepUntil(
            e(),
            [&] {
                panel = e().findObjectOfType<PanelGameOver>();
                return panel != nullptr && panel->rewardsApplied;
            },
            30.0));
        return *panel;
    }
    WinReporter& reporter() { return *StatsLoader::instance->gameObject().getComponent<WinReporter>(); }
    // Steps until no request or pass is under way.
    void settleAll() {
        ASSERT_TRUE(testsupport::stepUntil(
            e(), [&] { return http_->inFlight() == 0 && !reporter().sending() && !MenuPanelCrypto::reconciling(); }));
        step(2);
    }
    // The service's ledger rows of this installation of that kind.
    std::vector<server::LedgerEntry> ledger(const char* kind) {
        std::vector<server::LedgerEntry> out;
        for (auto& row : service_->storage().ledgerEntries(StatsLoader::installationId(), 1000)) {
            if (row.kind == kind) out.push_back(std::move(row));
        }
        return out;
    }
    // The service stops, and starts again on the same store at another port.
    void stopService() {
        service_.reset();
        Coordinator::HOST = "http://127.0.0.1:1";
    }
    void serviceBack() {
        service_ = std::make_unique<LoopbackService>(serviceOptions, serviceStore);
        Coordinator::HOST = service_->url();
    }
    static std::string waiting() { return engine::Prefs::getString("PENDING_WIN_REPORTS"); }

    testsupport::FixedReachability net;
    engine::Reachability::Binding netBinding{&net};

  private:
    std::filesystem::path storeDir_;
};

TEST_F(WinReportServiceTest, AWonLevelIsReportedWithTheTicketOfItsRunAndCreditedOnce) {
    startService();
    setBalance("LTC", "0.00000000");
    startLevel(1);
    ASSERT_TRUE(testsupport::stepUntil(
        e(), [] { return WinReports::hasTicketFor(1); }, 10.0));
    PanelGameOver& panel = playToTheEnd();
    EXPECT_FALSE(panel.rewardWithheld());
    settleAll();

    // 100 / 10^8 x level 1 x 1.25 (medium): the device and the service agree.
    EXPECT_EQ(balance("LTC"), "0.00000125");
    const auto wins = ledger(server::kLedgerWin);
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].network, "LTC");
    EXPECT_EQ(engine::text::Decimal::parse(wins[0].amount), engine::text::Decimal::parse("0.00000125"));
    EXPECT_EQ(waiting(), "");

    // A focus change sends nothing more, and a report put back as if its reply had
    // been lost is answered as a repeat and paid nothing.
    const std::string paid = R"([{"level":1,"ticket":")" + wins[0].reference + R"("}])";
    e().queueFocus(false);
    step();
    settleAll();
    EXPECT_EQ(ledger(server::kLedgerWin).size(), 1u);
    engine::Prefs::setString("PENDING_WIN_REPORTS", paid);
    WinReports::sendWaiting();
    settleAll();
    EXPECT_EQ(waiting(), "");
    EXPECT_EQ(ledger(server::kLedgerWin).size(), 1u);
}

TEST_F(WinReportServiceTest, AReportWhoseServiceHasGoneIsKeptAndSentOnceWhenItIsBack) {
    startService();
    setBalance("LTC", "0.00000000");
    startLevel(1);
    ASSERT_TRUE(testsupport::stepUntil(
        e(), [] { return WinReports::hasTicketFor(1); }, 10.0));
    stopService();
    playToTheEnd();
    settleAll();
    // Credited on the device, kept for the service.
    EXPECT_EQ(balance("LTC"), "0.00000125");
    EXPECT_NE(waiting(), "");
    e().queueFocus(false);
    step();
    settleAll();
    EXPECT_NE(waiting(), "");

    serviceBack();
    EXPECT_TRUE(ledger(server::kLedgerWin).empty());
    e().queueFocus(true);
    step();
    settleAll();
    EXPECT_EQ(waiting(), "");
    ASSERT_EQ(ledger(server::kLedgerWin).size(), 1u);
    // The next level start sends nothing again.
    startLevel(1);
    step();
    settleAll();
    EXPECT_EQ(ledger(server::kLedgerWin).size(), 1u);
}

TEST_F(WinReportServiceTest, AWinSoonerThanTheLevelsClockIsFinalAndPaysOnlyTheDevice) {
    startService();
    setBalance("LTC", "0.00000000");
    startLevel(2);
    ASSERT_TRUE(testsupport::stepUntil(
        e(), [] { return WinReports::hasTicketFor(2); }, 10.0));
    playToTheEnd();
    settleAll();
    // The service says no once and for all: the report is not kept to be sent again.
    EXPECT_EQ(waiting(), "");
    EXPECT_TRUE(ledger(server::kLedgerWin).empty());
}

TEST_F(WinReportServiceTest, WithoutAConnectionNoTicketIsAskedAndTheWinReportsNothing) {
    startService();
    setBalance("LTC", "0.00000000");
    net.value = engine::Reachability::Status::kNoNameResolution;
    startLevel(1);
    playToTheEnd();
    settleAll();
    EXPECT_FALSE(WinReports::hasTicketFor(1));
    EXPECT_EQ(balance("LTC"), "0.00000000");
    EXPECT_EQ(waiting(), "");
    EXPECT_TRUE(ledger(server::kLedgerWin).empty());
}

}  // namespace
}  // namespace withdrawtest
