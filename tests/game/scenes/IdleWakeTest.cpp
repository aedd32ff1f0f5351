// The real loop on the real map, sleeping on SDL's event queue (offscreen driver)
// between what is due: a connectivity check against the service on loopback (a reply
// read in a system's own step, not awaited), a reply awaited by a routine and shown,
// and our interstitial card's close button counting its seconds down. Each must still
// arrive although nothing but a wake request brings the frame it needs; once all is
// done the loop sleeps without a limit until another thread wakes it.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MapFixture.h"
#include "game/scenes/HouseAdCard.h"
#include "platform/core/Changes.h"
#include "platform/net/HttpClient.h"
#include "platform/render/SdlHost.h"
#include "platform/services/HouseAdService.h"
#include "platform/services/ReachabilityChecker.h"
#include "support/ServiceOnLoopback.h"

namespace {

using maptest::MapFixture;

// Drives the card as a player would and writes down what came.
struct Driver : engine::Component, engine::AdLoadListener, engine::AdShowListener {
    engine::HouseAdService* ads = nullptr;
    engine::ReachabilityChecker* checker = nullptr;
    engine::HttpClient* http = nullptr;
    std::string url;
    engine::Text* reply = nullptr;
    std::string* replyShown = nullptr;  // outlives the run, which ends with the engine shut down
    bool loadAsked = false;
    bool* completed = nullptr;

    void start() override {
        startRoutine([](Driver& self) -> engine::Routine {
            const engine::HttpResult r = co_await self.http->get(self.url);
            self.reply->setText(std::to_string(r.status));
            *self.replyShown = self.reply->text();
        }(*this));
    }
    // A status polled every frame, as the game's panels poll theirs.
    void update() override {
        if (!loadAsked && engine::Reachability::currentStatus() == engine::Reachability::Status::kConnected) {
            loadAsked = true;
            checker->stopChecking();
            ads->load("Interstitial_Android", this);
        }
        if (ads->closeOffered()) ads->closeCard();
    }
    void onAdLoaded(const std::string& placement) override { ads->show(placement, this); }
    void onAdFailedToLoad(const std::string&, engine::AdLoadError, const std::string&) override {}
    void onAdShowFailure(const std::string&, engine::AdShowError, const std::string&) override {}
    void onAdShowStart(const std::string&) override {}
    void onAdShowClick(const std::string&) override {}
    void onAdShowComplete(const std::string&, engine::AdShowCompletionState s) override {
        *completed = s == engine::AdShowCompletionState::kCompleted;
    }
};

// The SDL host, watched: what each frame shows and how long each wait may last.
struct Watch : engine::FrameHost {
    Watch(engine::FrameHost& sdl, engine::HouseAdService& service, const bool& done)
        : inner(sdl), ads(service), completed(done) {}
    engine::FrameHost& inner;
    engine::HouseAdService& ads;
    const bool& completed;
    int frames = 0;
    int cardFrames = 0;
    std::vector<std::string> countdown;  // each value the close button showed, in turn
    std::vector<int> framesAtEndlessWait;
    std::string sleptEarly;  // what was still to come when the loop slept without a limit
    std::thread waker;

    void pollEvents(engine::Engine& e) override {
        inner.pollEvents(e);
        ++frames;
        engine::SceneObject* card = ads.cardObject();
        if (!card) return;
        ++cardFrames;
        engine::SceneObject* label = card->findDescendant("Countdown");
        auto* text = label ? label->getComponent<engine::Text>() : nullptr;
        if (text && (countdown.empty() || countdown.back() != text->text())) countdown.push_back(text->text());
    }
    void present(engine::Engine& e) override { inner.present(e); }
    void waitEvents(engine::Engine& e, double seconds) override {
        if (seconds < 0.0) {
            framesAtEndlessWait.push_back(frames);
            if (!completed) {
                // A missed wake: without a test's end it would sleep here for good.
                sleptEarly = ads.cardShowing() ? "the countdown" : "the connection check or the load";
                e.quit();
                return;
            }
            if (framesAtEndlessWait.size() > 1) {
                e.quit();
                return;
            }
            waker = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                engine::Changes::wakeFromAnyThread();
            });
        }
        inner.waitEvents(e, seconds);
    }
};

class IdleWakeTest : public MapFixture {};

TEST_F(IdleWakeTest, CountdownAndRepliesArriveWhileTheLoopSleepsBetweenThem) {
    testsupport::ServiceOnLoopback service;
    MainMenu& menu = openMap();
    showMap(menu);
    step(120);  // the map scrolled to rest

    engine::HttpClient http(&e());
    engine::ReachabilityChecker checker(e(), http);
    checker.useHttp204Method(service.baseUrl() + "/generate_204");
    checker.startCheckingContinuously();
    engine::HouseAdService ads(e(), engine::HouseAdService::Options{0.3f, 2.0f, true});
    ads.setCardLook(HouseAdCard::build);
    ads.initialize("game", false, nullptr);

    bool completed = false;
    engine::SceneObject& o = e().createObject("Driver");
    auto& label = e().createObject("Reply").addComponent<engine::Text>();
    auto& driver = o.addComponent<Driver>();
    driver.ads = &ads;
    driver.checker = &checker;
    driver.http = &http;
    driver.url = service.baseUrl() + "/generate_204";
    driver.reply = &label;
    std::string replyShown;
    driver.replyShown = &replyShown;
    driver.completed = &completed;

    engine::SdlHost sdl(*display_);
    Watch watch(sdl, ads, completed);
    e().run(watch);
    if (watch.waker.joinable()) watch.waker.join();

    EXPECT_EQ(watch.sleptEarly, "") << "the loop slept without a limit while this was still to come";
    EXPECT_TRUE(completed);
    EXPECT_EQ(replyShown, "204");
    EXPECT_EQ(watch.countdown, (std::vector<std::string>{"2", "1", ""}));
    // Two seconds at 60 frames a second would be 120 frames: the card is stepped for
    // each second it shows and for what it builds and takes down, not for every frame.
    EXPECT_LT(watch.cardFrames, 30);
    // Done: the loop sleeps without a limit, and a wake from another thread costs one frame.
    ASSERT_EQ(watch.framesAtEndlessWait.size(), 2u);
    EXPECT_EQ(watch.framesAtEndlessWait[1] - watch.framesAtEndlessWait[0], 1);
}

}  // namespace
