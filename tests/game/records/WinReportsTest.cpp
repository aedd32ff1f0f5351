// The level run's ticket and the stored win reports: a win is kept once per ticket, a
// ticket counts only for its own run and level, and a list that cannot be read is an
// error that leaves the list as it was.
#include <utility>

#include "RecordsFixture.h"
#include "game/records/Coordinator.h"
#include "game/records/PrefKeys.h"
#include "game/records/WinReports.h"
#include "game/records/WithheldRewards.h"
#include "platform/base/Error.h"

using engine::Prefs;

namespace {

// Stands in for the backend's reporter: what the records asked of it.
struct CourierCalls : WinReports::Courier {
    std::vector<std::pair<std::uint64_t, int>> tickets;
    int sends = 0;
    void askTicket(std::uint64_t run, int level) override { tickets.emplace_back(run, level); }
    void sendWaiting() override { ++sends; }
};

class WinReportsTest : public RecordsFixture {
  protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        WinReports::resetForTests();
    }
    void TearDown() override {
        WinReports::resetForTests();
        WithheldRewards::resetForTests();
        RecordsFixture::TearDown();
    }
    // Starts a run of level and hands it a ticket, as the service's reply would.
    static void runWithTicket(int level, const std::string& ticket) {
        WinReports::levelStarted(level);
        WinReports::ticketIssued(WinReports::currentRun(), level, ticket);
    }
    static bool win(int level) { return WinReports::recordWin(level, WinReports::waiting()); }

    CourierCalls courier;
    WinReports::Courier::Binding courierBinding{&courier};
};

// The reporter waits for a check under way (a run opened from the command line starts
// before the first one is done) and asks for nothing when it says there is no connection.
TEST_F(WinReportsTest, ALevelStartSendsWhatWaitsAndAsksForATicketUnlessThereIsNoConnection) {
    using Status = engine::Reachability::Status;
    const std::pair<Status, bool> cases[] = {
        {Status::kConnected, true},
        {Status::kCheckPending, true},
        {Status::kNoNameResolution, false},
        {Status::kCaptivePortal, false},
    };
    int level = 1;
    for (const auto& [status, asked] : cases) {
        reachability.value = status;
        courier.tickets.clear();
        WinReports::levelStarted(level);
        EXPECT_EQ(courier.sends, level);
        if (asked) {
            ASSERT_EQ(courier.tickets.size(), 1u);
            EXPECT_EQ(courier.tickets[0], std::make_pair(WinReports::currentRun(), level));
        } else {
            EXPECT_TRUE(courier.tickets.empty());
        }
        ++level;
    }
}

TEST_F(WinReportsTest, AWinIsKeptOncePerTicketWithoutAFlushOfItsOwn) {
    runWithTicket(3, "aaaaaaaaaaaaaaaaaaaaaaaa");
    const int saves = store.saveCount();
    ASSERT_TRUE(win(3));
    EXPECT_EQ(store.saveCount(), saves) << "the credit's flush writes the report";
    // The ticket is spent: a second win of the same run reports nothing.
    EXPECT_FALSE(win(3));
    runWithTicket(4, "bbbbbbbbbbbbbbbbbbbbbbbb");
    ASSERT_TRUE(win(4));
    const auto list = WinReports::waiting();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].ticket, "aaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(list[0].level, 3);
    EXPECT_EQ(list[1].ticket, "bbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(list[1].level, 4);
    EXPECT_EQ(Prefs::getString("PENDING_WIN_REPORTS"),
              R"([{"level":3,"ticket":"aaaaaaaaaaaaaaaaaaaaaaaa"},{"level":4,"ticket":"bbbbbbbbbbbbbbbbbbbbbbbb"}])");

    WinReports::forget("aaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_EQ(store.saveCount(), saves + 1);
    ASSERT_EQ(WinReports::waiting().size(), 1u);
    WinReports::forget("bbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_FALSE(Prefs::hasKey("PENDING_WIN_REPORTS"));
}

TEST_F(WinReportsTest, ATicketCountsOnlyForItsOwnRunAndLevel) {
    WinReports::levelStarted(3);
    const std::uint64_t first = WinReports::currentRun();
    // The replay started before the first run's ticket came back.
    WinReports::levelStarted(3);
    WinReports::ticketIssued(first, 3, "aaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_FALSE(WinReports::hasTicketFor(3));
    WinReports::ticketIssued(WinReports::currentRun(), 4, "bbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_FALSE(WinReports::hasTicketFor(3));
    WinReports::ticketIssued(WinReports::currentRun(), 3, "cccccccccccccccccccccccc");
    EXPECT_TRUE(WinReports::hasTicketFor(3));
    EXPECT_FALSE(WinReports::hasTicketFor(4));
    // The next run starts without one.
    WinReports::levelStarted(3);
    EXPECT_FALSE(WinReports::hasTicketFor(3));
    EXPECT_FALSE(win(3));
    EXPECT_FALSE(Prefs::hasKey("PENDING_WIN_REPORTS"));
}

TEST_F(WinReportsTest, AListThatCannotBeReadIsAnErrorAndStaysAsItIs) {
    for (const char* stored : {"[{\"ticket\":\"aa\"", "{\"ticket\":\"aa\",\"level\":1}", "[{\"level\":1}]",
                               "[{\"ticket\":\"\",\"level\":1}]", "[{\"ticket\":\"aa\",\"level\":\"1\"}]"}) {
        Prefs::setString("PENDING_WIN_REPORTS", stored);
        try {
            WinReports::waiting();
            ADD_FAILURE() << stored << " was read";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find("PENDING_WIN_REPORTS"), std::string::npos) << e.what();
        }
        EXPECT_THROW(WinReports::forget("aa"), engine::Error);
        EXPECT_EQ(Prefs::getString("PENDING_WIN_REPORTS"), stored);
    }
}

// A win that waited for the service's key is paid on the network it was won on, once,
// and the report of its run's ticket is kept in the flush of that credit; one that
// still cannot be paid (its network not listed, the list of reports unreadable, no
// connection) waits, and nothing stored changes.
TEST_F(WinReportsTest, AWinThatWaitedForTheKeyIsPaidOnceWithItsReport) {
    directory.chains = {chain("LTC", 8, 100), chain("DOGE", 8, 100)};
    Prefs::setString(PrefKeys::kSelectedChain, "DOGE");  // chosen after the win
    WithheldRewards::add({3, "LTC", "aaaaaaaaaaaaaaaaaaaaaaaa"});
    WithheldRewards::add({4, "LTC", std::nullopt});
    WithheldRewards::add({5, "XYZ", "cccccccccccccccccccccccc"});
    WithheldRewards::settle();
    EXPECT_EQ(WithheldRewards::count(), 3u) << "nothing is paid before the key is in";
    EXPECT_FALSE(Prefs::hasKey("LTC_AMOUNT"));

    WithheldRewards::setKeyIn(true);
    reachability.value = engine::Reachability::Status::kNoNameResolution;
    WithheldRewards::settle();
    EXPECT_EQ(WithheldRewards::count(), 3u) << "no connection";
    Prefs::setString("PENDING_WIN_REPORTS", "[{\"ticket\"");
    reachability.value = engine::Reachability::Status::kConnected;
    WithheldRewards::settle();
    EXPECT_EQ(WithheldRewards::count(), 2u) << "the win with a ticket waits for a readable list";
    EXPECT_EQ(Prefs::getString("PENDING_WIN_REPORTS"), "[{\"ticket\"");
    // 100 / 10^8 x level 4 x 1.25 (medium)
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), engine::text::Decimal::parse("0.000005"));

    Prefs::deleteKey("PENDING_WIN_REPORTS");
    const int saves = store.saveCount();
    const int sends = courier.sends;
    WithheldRewards::settle();
    EXPECT_EQ(WithheldRewards::count(), 1u) << "a network not listed still waits";
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), engine::text::Decimal::parse("0.00000875"));
    EXPECT_FALSE(Prefs::hasKey("DOGE_AMOUNT"));
    EXPECT_EQ(Prefs::getString("PENDING_WIN_REPORTS"), R"([{"level":3,"ticket":"aaaaaaaaaaaaaaaaaaaaaaaa"}])");
    EXPECT_EQ(store.saveCount(), saves + 1) << "the credit and its report in one flush";
    EXPECT_EQ(courier.sends, sends + 1);
    WithheldRewards::settle();
    EXPECT_EQ(Coordinator::getCryptoAmount("LTC"), engine::text::Decimal::parse("0.00000875")) << "paid once";
}

}  // namespace
