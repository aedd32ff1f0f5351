/*
 * Drives the house ad service frame by frame and checks the callbacks it makes and the state of
 * its card and banner. Recorder turns each callback into a line of text, so a test can compare a
 * whole sequence at once. State such as cardShowing() changes during the call, while callbacks are
 * delivered by a later engine step, so the tests run frames before they read the list. Most tests
 * need no display; the last one adds a headless display and a stage to look at the card as built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Display.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/Reachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Stage.h"
#include "platform/ui/Text.h"

// SDL keeps the error text of the main thread in thread-local storage that is
// never freed when the main thread ends; that is SDL's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }

#include "support/FixedReachability.h"

namespace {

using engine::AdShowCompletionState;
using engine::HouseAdService;
using engine::Reachability;

using SetStatus = testsupport::FixedReachability;

// Writes down every callback, in order.
class Recorder : public engine::AdInitializationListener,
                 public engine::AdLoadListener,
                 public engine::AdShowListener,
                 public engine::BannerLoadListener,
                 public engine::BannerShowListener {
  public:
    std::vector<std::string> seen;
    void onInitializationComplete() override { seen.push_back("init"); }
    // The message text is left out here and in the other failures that carry an error code, so the
    // tests depend on the code alone.
    void onInitializationFailed(engine::AdInitializationError e, const std::string&) override {
        seen.push_back("init failed " + std::string(engine::nameOf(e)));
    }
    void onAdLoaded(const std::string& p) override { seen.push_back("loaded " + p); }
    void onAdFailedToLoad(const std::string& p, engine::AdLoadError e, const std::string&) override {
        seen.push_back("load failed " + p + " " + std::string(engine::nameOf(e)));
    }
    void onAdShowFailure(const std::string& p, engine::AdShowError e, const std::string&) override {
        seen.push_back("show failed " + p + " " + std::string(engine::nameOf(e)));
    }
    void onAdShowStart(const std::string& p) override { seen.push_back("start " + p); }
    void onAdShowClick(const std::string& p) override { seen.push_back("click " + p); }
    void onAdShowComplete(const std::string& p, AdShowCompletionState s) override {
        seen.push_back("complete " + p + " " + std::string(engine::nameOf(s)));
    }
    void onBannerLoaded() override { seen.push_back("banner loaded"); }
    // A banner error has no code, so its message is what gets recorded.
    void onBannerError(const std::string& m) override { seen.push_back("banner error " + m); }
    void onBannerShown() override { seen.push_back("banner shown"); }
    void onBannerHidden() override { seen.push_back("banner hidden"); }
};

class HouseAdServiceTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::setEcho(false); }
    // At the default step 60 frames make one second, which is how the tests turn seconds into
    // frame counts.
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // The order of these members matters: net exists before the binding takes its address, and
    // engine before the service built on it. Destruction runs the other way round.
    SetStatus net;
    Reachability::Binding netBinding{&net};
    engine::Engine engine;
    // Loads take no extra time here and the card counts down from 3 seconds. The slow service
    // below passes 0.5 as the first value, and the drawn card test passes true as the last.
    HouseAdService ads{engine, {0.0f, 3.0f, false}};
    Recorder r;
};

// A load may be requested before initialization has finished. Both answers then come in the same
// frame, in the order of the calls.
TEST_F(HouseAdServiceTest, AnswersOnALaterFrameInOrder) {
    ads.initialize("game", false, &r);
    ads.load("Interstitial_Android", &r);
    EXPECT_TRUE(r.seen.empty());
    EXPECT_FALSE(ads.isInitialized());
    frames(1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"init", "loaded Interstitial_Android"}));
    EXPECT_TRUE(ads.placementLoaded("Interstitial_Android"));
}

TEST_F(HouseAdServiceTest, LoadingFailsWithoutAConnection) {
    // A check still pending and a captive portal count as no connection, just like failed name
    // resolution.
    for (auto status : {Reachability::Status::kCheckPending, Reachability::Status::kNoNameResolution,
                        Reachability::Status::kCaptivePortal}) {
        net.value = status;
        r.seen.clear();
        // No listener is given for initialization, so the list holds only the two load failures.
        ads.initialize("game", false, nullptr);
        ads.load("Interstitial_Android", &r);
        ads.loadBanner("Banner", &r);
        frames(1);
        EXPECT_EQ(r.seen, (std::vector<std::string>{"load failed Interstitial_Android NO_CONNECTION",
                                                    "banner error no connection"}));
        EXPECT_FALSE(ads.placementLoaded("Interstitial_Android"));
    }
}

TEST_F(HouseAdServiceTest, LoadTakesItsTime) {
    HouseAdService slow(engine, {0.5f, 3.0f, false});
    slow.initialize("game", false, nullptr);
    slow.load("Interstitial_Android", &r);
    // The load takes 0.5 s, or 30 frames. After 20 frames (0.33 s) nothing may have arrived; after
    // 40 (0.67 s) it must have.
    frames(20);
    EXPECT_TRUE(r.seen.empty());
    frames(20);
    EXPECT_EQ(r.seen, std::vector<std::string>{"loaded Interstitial_Android"});
}

TEST_F(HouseAdServiceTest, CardClosesAfterItsCountdownOrIsSkipped) {
    ads.initialize("game", false, nullptr);
    ads.show("Interstitial_Android", &r);  // nothing loaded yet
    frames(1);
    EXPECT_EQ(r.seen, std::vector<std::string>{"show failed Interstitial_Android NOT_READY"});

    r.seen.clear();
    ads.load("Interstitial_Android", &r);
    frames(1);
    ads.show("Interstitial_Android", &r);
    EXPECT_TRUE(ads.cardShowing());
    // The refusal goes to the listener as ALREADY_SHOWING and leaves the open card alone.
    ads.show("Interstitial_Android", &r);  // a second card while one is open
    ads.closeCard();                       // the close button is not there yet
    // A click is reported but does not close the card, which is still showing a second later.
    ads.clickCard();
    frames(60);
    EXPECT_TRUE(ads.cardShowing());
    EXPECT_FALSE(ads.closeOffered());
    // With the 60 frames above this makes 182, or about 3.03 s, just past the 3 second countdown.
    // The two spare frames absorb rounding in the summed steps.
    frames(2 * 60 + 2);
    EXPECT_TRUE(ads.closeOffered());
    // Closing after the countdown counts as COMPLETED. The card is gone at once, but the callback
    // needs the next frame.
    ads.closeCard();
    EXPECT_FALSE(ads.cardShowing());
    frames(1);
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"loaded Interstitial_Android", "start Interstitial_Android",
                                        "show failed Interstitial_Android ALREADY_SHOWING",
                                        "click Interstitial_Android", "complete Interstitial_Android COMPLETED"}));

    // One load, one show: the next show needs a new load. The back key skips.
    r.seen.clear();
    // The earlier show used up the load, so this one fails with NOT_READY although the placement
    // was loaded before.
    ads.show("Interstitial_Android", &r);
    ads.load("Interstitial_Android", &r);
    frames(1);
    ads.show("Interstitial_Android", &r);
    // The back key does not wait for the countdown. It closes the card within two frames of
    // opening, and the show ends as SKIPPED.
    engine.input().queueBack();
    frames(2);
    EXPECT_FALSE(ads.cardShowing());
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"show failed Interstitial_Android NOT_READY", "loaded Interstitial_Android",
                                        "start Interstitial_Android", "complete Interstitial_Android SKIPPED"}));
}

TEST_F(HouseAdServiceTest, DropsCallbacksOfAListenerThatIsGone) {
    ads.initialize("game", false, nullptr);
    auto gone = std::make_unique<Recorder>();
    ads.load("Interstitial_Android", gone.get());
    // The listener dies while its answer is still pending. Only the callback is dropped: the load
    // itself completes and the placement is ready.
    gone.reset();
    frames(1);  // would touch freed memory under the sanitizer if it were called
    EXPECT_TRUE(ads.placementLoaded("Interstitial_Android"));
}

TEST_F(HouseAdServiceTest, BannerStripSitsAtItsPosition) {
    EXPECT_EQ(ads.bannerPosition(), engine::BannerPosition::kBottomCenter);
    ads.initialize("game", false, nullptr);
    ads.setBannerPosition(engine::BannerPosition::kTopRight);
    ads.loadBanner("Banner", &r);
    frames(1);
    ads.showBanner("Banner", &r);
    ASSERT_TRUE(ads.bannerShowing());
    auto* rt = ads.bannerObject()->getComponent<engine::RectTransform>();
    ASSERT_NE(rt, nullptr);
    // The top right corner is anchor (1, 1), so y grows upwards.
    EXPECT_EQ(rt->anchorMin(), (engine::Vec2{1.0f, 1.0f}));
    ads.hideBanner();
    // The strip counts as hidden straight away; the frame after this delivers the callback.
    EXPECT_FALSE(ads.bannerShowing());
    frames(1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"banner loaded", "banner shown", "banner hidden"}));
}

}  // namespace

namespace {

// The card as drawn: a real (offscreen) display and the UI system.
TEST(HouseAdCard, CloseButtonCountsDownThenEndsTheShow) {
    engine::Log::setEcho(false);
    SetStatus net;
    Reachability::Binding netBinding(&net);
    engine::Engine engine;
    engine::DisplayOptions options;
    options.headless = true;
    engine::Display display(options);
    engine::Stage stage(engine, display);
    HouseAdService ads(engine, {0.0f, 3.0f, true});
    ads.setContent([] { return HouseAdService::CardContent{"Fizzmarrow", {"Level 8", "Level 9"}, "Level 8"}; });
    Recorder r;
    ads.initialize("game", false, nullptr);
    ads.load("Interstitial_Android", nullptr);
    // This step completes the load. Without it the show below would fail with NOT_READY and there
    // would be no card.
    engine.step(1.0f / 60);
    ads.show("Interstitial_Android", &r);
    // The card's objects exist as soon as show() returns, so they can be looked up without a
    // further step.
    engine::SceneObject* card = ads.cardObject();
    ASSERT_NE(card, nullptr);
    engine::SceneObject* close = card->findChild("Close");
    ASSERT_NE(close, nullptr);
    auto* button = close->getComponent<engine::Button>();
    // Reads the label afresh on each call through the close pointer, so it may only be used while
    // the card exists.
    auto countdown = [close] { return close->findChild("Countdown")->getComponent<engine::Text>()->text(); };
    EXPECT_EQ(countdown(), "3");
    // One second of the three passes, so the label goes from 3 to 2.
    for (int i = 0; i < 60; ++i) engine.step(1.0f / 60);
    // Shown from the start with the seconds left on it, pressable only at the end.
    EXPECT_TRUE(close->activeInHierarchy());
    EXPECT_EQ(countdown(), "2");
    EXPECT_FALSE(button->interactable());
    EXPECT_FALSE(close->findChild("X")->activeSelf());
    button->press();
    engine.step(1.0f / 60);
    EXPECT_TRUE(ads.cardShowing()) << "a press before the end does nothing";
    // Together with the 61 steps above this makes 186, or 3.1 s, so the countdown is over. The
    // label is then empty and the X takes its place.
    for (int i = 0; i < 125; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(countdown(), "");
    EXPECT_TRUE(close->findChild("X")->activeSelf());
    ASSERT_TRUE(button->interactable());
    button->press();
    // After these steps the card object is gone, so close, button and countdown must not be used
    // any more.
    for (int i = 0; i < 2; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(ads.cardObject(), nullptr);
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"start Interstitial_Android", "complete Interstitial_Android COMPLETED"}));
}

}  // namespace
