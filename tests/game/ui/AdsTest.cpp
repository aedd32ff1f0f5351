/*
 * Drives the interstitial controller, the banner and the free-gold button through a HouseAdService
 * whose connection and store belong to the test. Engine time moves only when a test steps frames
 * of 1/60 s, so retries and shows happen at predictable moments. Results are read from log lines,
 * stored preferences and the state of the service. The free-gold tests add a wall clock of their
 * own, which moves apart from the frames, because the wait between two payments is counted in
 * stored clock times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/records/CipherKey.h"
#include "game/records/Crypto.h"
#include "game/records/GoldTable.h"
#include "game/records/PlayerPrefsControll.h"
#include "game/records/PrefKeys.h"
#include "game/ui/AdControllerInterstitial.h"
#include "game/ui/Banner.h"
#include "game/ui/FreeGoldAd.h"
#include "game/ui/I18n.h"
#include "game/ui/InfoPopupUtil.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/Reachability.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "support/FixedReachability.h"

namespace {

using engine::Log;
using engine::Reachability;

using SetStatus = testsupport::FixedReachability;

// Our own ad service, answering at once, on a store and a connection of the test's.
class AdsTest : public ::testing::Test {
  protected:
    // The log is shared by the whole process and linesWith() counts over all of it, so lines from
    // an earlier test would spoil the counts.
    void SetUp() override {
        Log::setEcho(false);
        Log::clear();
    }
    // 60 frames make one second of engine time; the pauses below are given in these frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.0f / 60);
    }
    // Counts lines equal to the whole text, not lines that merely contain it.
    static int linesWith(const std::string& line) {
        const auto lines = Log::lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    static std::string shownCount() {
        return Crypto::decryptData(engine::Prefs::getString(PrefKeys::kShownInterstitial), CipherKey::inForce());
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // bindings are undone before the service, the engine, the connection and the store they point
    // to are gone.
    engine::MemoryPreferenceStore store;
    SetStatus net;
    engine::Engine engine;
    engine::HouseAdService ads{engine, {0.0f, 0.5f, false}};
    engine::Prefs::Binding storeBinding{&store};
    Reachability::Binding netBinding{&net};
    engine::AdService::Binding adsBinding{&ads};
};

TEST_F(AdsTest, EveryFinishedShowIsCountedEncryptedSkippedOnesToo) {
    auto& controller = engine.createObject("Panel").addComponent<AdControllerInterstitial>();
    controller.InitializeAds();
    controller.LoadAd();
    // A controller that nobody has initialised does that and loads in start(), as the retry test
    // below relies on. Here both were done by hand, so a second "Loading Ad" line would mean
    // start() had repeated them.
    frames(2);  // start() leaves an initialised controller alone
    EXPECT_EQ(linesWith("Loading Ad: Interstitial_Android"), 1);
    EXPECT_EQ(linesWith("Ad Loaded: Interstitial_Android"), 1);
    // Loading alone doesn't create the count; the first finished show does.
    EXPECT_FALSE(engine::Prefs::hasKey(PrefKeys::kShownInterstitial));

    for (int show = 1; show <= 5; ++show) {
        controller.ShowAd();
        ASSERT_TRUE(ads.cardShowing()) << "show " << show;
        // The second card is skipped and must still raise the count from 1 to 2.
        if (show == 2) {
            ads.skipCard();
        } else {
            frames(40);
            ads.closeCard();
        }
        frames(2);  // the completion, then the new load
        const std::string stored = engine::Prefs::getString(PrefKeys::kShownInterstitial);
        // The expected text is encrypted again and compared as stored, which works because equal
        // text and key give equal output.
        EXPECT_EQ(stored, Crypto::encryptData(std::to_string(show), CipherKey::inForce())) << "show " << show;
        EXPECT_TRUE(ads.placementLoaded("Interstitial_Android")) << "reloaded after show " << show;
    }
    EXPECT_EQ(linesWith("Showing Ad: Interstitial_Android"), 5);
    EXPECT_EQ(linesWith("onAdShowComplete"), 5);
    // One load at the beginning and one after each of the five shows.
    EXPECT_EQ(linesWith("Loading Ad: Interstitial_Android"), 6);
}

TEST_F(AdsTest, AnUnreadableCountIsLeftAsItIs) {
    // The value decrypts properly to "many" but is no number, so the failure comes from reading
    // the number, not from the cipher.
    engine::Prefs::setString(PrefKeys::kShownInterstitial, Crypto::encryptData("many", CipherKey::inForce()));
    const std::string before = engine::Prefs::getString(PrefKeys::kShownInterstitial);
    // The exception has to come before anything is written, or the old value would be lost.
    EXPECT_THROW(AdControllerInterstitial::countShownInterstitial(), std::exception);
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kShownInterstitial), before);
}

// Offline, a failed load is tried again at once and then after 1, 2, 4 ... 64 s, not
// every frame; a load that succeeds starts the count again.
TEST_F(AdsTest, ALoadFailureRetriesAtOnceThenAtDoublingPausesUpToAMinute) {
    net.value = Reachability::Status::kNoNameResolution;
    auto& controller = engine.createObject("Panel").addComponent<AdControllerInterstitial>();
    auto loads = [] { return linesWith("Loading Ad: Interstitial_Android"); };
    frames(1);  // start(): initialise and load
    frames(10);
    EXPECT_EQ(linesWith("Error loading Ad Unit: Interstitial_Android - NO_CONNECTION - no connection"), 2);
    EXPECT_EQ(loads(), 2);  // the first load and the retry at once
    // The next retries come 1, 2, 4 ... 64 s apart: at about 1, 3, 7, 15, 31, 63, 127 and 191 s.
    struct Mark {
        double seconds;
        int loads;
    };
    // The marks stand in pairs just before and just after a retry: at 0.9 s there are still 2
    // loads, at 1.3 s the third has come. The steps 1, 2, 4, 8, 16 and 32 s add up to 63 s, where
    // load 8 falls; 64 s later comes load 9 at 127 s, and the pause stays at 64 s, so load 10
    // comes at 191 s and not at 255 s.
    for (Mark m : {Mark{0.9, 2}, Mark{1.3, 3}, Mark{2.9, 3}, Mark{3.3, 4}, Mark{62.9, 7}, Mark{63.3, 8}, Mark{126.9, 8},
                   Mark{127.3, 9}, Mark{191.3, 10}}) {
        while (engine.time().time() < m.seconds) frames(1);
        EXPECT_EQ(loads(), m.loads) << "at " << m.seconds << " s";
    }

    net.value = Reachability::Status::kConnected;
    // 64 s is the longest pause, so the retry already waiting must fall within these frames.
    frames(64 * 60);
    EXPECT_TRUE(ads.placementLoaded("Interstitial_Android"));
    // Offline again after a success: the first retry goes at once once more.
    net.value = Reachability::Status::kNoNameResolution;
    const int before = loads();
    controller.LoadAd();
    frames(3);
    // The load asked for and its immediate retry make two. Had the success not reset the count,
    // the retry would still be waiting and the sum would be one.
    EXPECT_EQ(loads(), before + 2);
}

TEST_F(AdsTest, BannerDefaultsToBottomCentreAndRetriesUntilItLoads) {
    // A connection still being checked counts as none, so the banner's first loads fail.
    net.value = Reachability::Status::kCheckPending;
    engine.createObject("Banner").addComponent<Banner>();
    frames(4);
    EXPECT_GE(linesWith("Banner Error: no connection"), 2);
    EXPECT_FALSE(ads.bannerShowing());
    // Together with the lower bound above this means exactly two failures: the first load and the
    // retry at once.
    EXPECT_LE(linesWith("Banner Error: no connection"), 2) << "the second retry waits a second";
    net.value = Reachability::Status::kConnected;
    // A little over one second, enough for the waiting retry to run on the restored connection.
    frames(62);
    EXPECT_EQ(ads.bannerPosition(), engine::BannerPosition::kBottomCenter);
    EXPECT_EQ(linesWith("Banner loaded"), 1);
    ASSERT_TRUE(ads.bannerShowing());
    // Half the width and zero height: the middle of the bottom edge.
    EXPECT_EQ(ads.bannerObject()->getComponent<engine::RectTransform>()->anchorMin(), (engine::Vec2{0.5f, 0.0f}));
}

}  // namespace

// The free-gold button on the house ad service, at a wall-clock time of the test's.
class FreeGoldTest : public AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        InfoPopupUtil::resetForTests();
        // The source reads now at each call, so a test moves the clock by changing that member,
        // without stepping frames.
        engine.wallClock().setSource([this] { return engine::LocalDateTime::fromUnix(now); });
        PlayerPrefsControll::SaveGold(5);
        I18n::Table texts;
        // Each text is its own key, so the button finds the three it needs without a translation
        // file.
        for (const char* key : {"free_gold_wait", "free_gold_paid", "free_gold_no_ad"}) texts.set(key, key);
        I18n::setFields(texts);
    }
    void TearDown() override {
        // The pop-up state and the texts are static and would otherwise stay for the next test.
        InfoPopupUtil::resetForTests();
        I18n::reset();
    }
    // Presses the button and, when a card comes, watches it to its end or leaves it.
    bool pressAndWatch(bool toTheEnd = true) {
        ad.Press();
        frames(3);
        // False means that no card came within three frames, whether through the wait or for lack
        // of an ad.
        if (!ads.cardShowing()) return false;
        if (toTheEnd) {
            frames(40);
            ads.closeCard();
        } else {
            ads.skipCard();
        }
        // Lets the end of the card reach the button before gold and counts are checked.
        frames(2);
        return true;
    }

    std::int64_t now = 1'700'000'000;
    // Added while the fixture is being built, before SetUp() sets the clock and the texts; no
    // frame runs until a test presses the button.
    FreeGoldAd& ad = engine.createObject("MainMenu").addComponent<FreeGoldAd>();
};

TEST_F(FreeGoldTest, AWatchedAdPaysOnceInTenMinutesAndEveryWatchedOneIsCounted) {
    ASSERT_TRUE(pressAndWatch());
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5 + GoldTable::kFreeGold);
    // This count is stored as plain text, unlike the encrypted one for interstitials.
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kShownRewarded), "1");

    // Nine minutes later the button only says how long is left, rounded up.
    now += 9 * 60 + 1;
    EXPECT_FALSE(pressAndWatch());
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5 + GoldTable::kFreeGold);

    // Left early, an ad pays nothing and is not counted.
    now += 59;
    ASSERT_TRUE(pressAndWatch(false));
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5 + GoldTable::kFreeGold);
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kShownRewarded), "1");

    // The clock hasn't moved since the skipped ad, so this payment also shows that leaving early
    // doesn't start a new wait.
    ASSERT_TRUE(pressAndWatch());
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5 + 2 * GoldTable::kFreeGold);
    EXPECT_EQ(engine::Prefs::getString(PrefKeys::kShownRewarded), "2");
}

TEST_F(FreeGoldTest, TheWaitIsTheStoredTimesAndAClockSetBackWaitsNoLongerThanOneWait) {
    struct Case {
        const char* what;
        // Null removes the key, an empty text stores the time now - ago, and other text is stored
        // as it stands.
        const char* stored;
        std::int64_t ago;
        int left;
    };
    // A minute ago leaves 600 - 60 = 540. With the clock set back an hour the stored time lies
    // 3600 s ahead, which would give 4200; the result is held at 600. Text that is no time counts
    // as never paid.
    for (const Case& c : {Case{"never paid", nullptr, 0, 0}, Case{"just paid", "", 0, 600},
                          Case{"a minute ago", "", 60, 540}, Case{"ten minutes ago", "", 600, 0},
                          Case{"the clock went back an hour", "", -3600, 600}, Case{"not a time", "soon", 0, 0}}) {
        if (!c.stored) {
            engine::Prefs::deleteKey(PrefKeys::kFreeGoldAt);
        } else {
            engine::Prefs::setString(PrefKeys::kFreeGoldAt, *c.stored ? c.stored : std::to_string(now - c.ago));
        }
        EXPECT_EQ(FreeGoldAd::secondsUntilNext(now), c.left) << c.what;
    }
}

TEST_F(FreeGoldTest, NoConnectionMeansNoAdAndNoGoldWithAMessage) {
    net.value = engine::Reachability::Status::kNoNameResolution;
    EXPECT_FALSE(pressAndWatch());
    // Gives the failed loads time to end in giving up, which clears the waiting flag.
    frames(5);
    EXPECT_FALSE(ad.waitingForAd()) << "the next press asks again";
    EXPECT_EQ(PlayerPrefsControll::GetGold(), 5);
    EXPECT_FALSE(engine::Prefs::hasKey(PrefKeys::kShownRewarded));
}
