// The rate prompt's own rules: when it shows, what each answer does to its counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/RatePrompt.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/Prefs.h"

namespace engine {
namespace {

// Runs the prompt on a clock and a URL opener that belong to the test. Adding to now moves time
// forward, and opened collects the addresses instead of starting a browser.
class RatePromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.wallClock().setSource([this] {
            LocalDateTime t;
            t.unixSeconds = now;
            return t;
        });
        engine.application().setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // Without visuals the rules run with no display or stage, and the tests call the press
        // methods directly.
        prompt.buildVisuals = false;
        prompt.setStoreUrl("https://store.example/app");
    }

    // Sessions as the game starts them, each a process of its own.
    void sessions(int n) {
        for (int i = 0; i < n; ++i) prompt.startSession();
    }

    // The store is bound before engine and prompt are constructed, so preferences they touch go to
    // memory. The lambdas that use now and opened are set in SetUp, when all members exist.
    MemoryPreferenceStore store;
    Prefs::Binding storeBinding{&store};
    Engine engine;
    RatePrompt prompt{engine};
    std::int64_t now = 1700000000;
    std::vector<std::string> opened;
};

// Three sessions are too few even with an event, and that refused request still uses the event up.
// The fourth session therefore needs a new one before the prompt shows.
TEST_F(RatePromptTest, FromTheFourthSessionOnItAsksAfterAnEventOnly) {
    sessions(3);
    prompt.logEvent();
    EXPECT_FALSE(prompt.showIfDue());
    sessions(1);
    EXPECT_FALSE(prompt.showIfDue()) << "the event was used up by the last request";
    prompt.logEvent();
    EXPECT_TRUE(prompt.showIfDue());
    EXPECT_EQ(prompt.step(), RatePrompt::Step::kAsk);
    // The time of showing is kept as an int; 1700000000 still fits in 32 bits.
    EXPECT_EQ(Prefs::getInt("FirstShow"), static_cast<int>(now));
    EXPECT_EQ(Prefs::getInt("NrOfSessions"), 4);
    // The stored total counts both events, including the one the refused request used up.
    EXPECT_EQ(Prefs::getInt("NrOfEvents"), 2);
    EXPECT_EQ(Prefs::getString("TimeSinceOpen"), std::to_string(now));
}

TEST_F(RatePromptTest, LaterAsksAgainAWeekOnAndNotBefore) {
    sessions(4);
    prompt.logEvent();
    ASSERT_TRUE(prompt.showIfDue());
    prompt.pressLater();
    EXPECT_EQ(prompt.step(), RatePrompt::Step::kClosed);
    // Six days after the first showing is too early. The refused request takes its event with it,
    // so another is logged before the try at exactly seven days.
    now += 6 * 24 * 3600;
    prompt.logEvent();
    EXPECT_FALSE(prompt.showIfDue());
    now += 24 * 3600;
    prompt.logEvent();
    EXPECT_TRUE(prompt.showIfDue());
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatePromptTest, RatingOpensTheStoreAndNeverAsksAgain) {
    sessions(4);
    prompt.logEvent();
    ASSERT_TRUE(prompt.showIfDue());
    prompt.pressYes();
    EXPECT_EQ(prompt.step(), RatePrompt::Step::kRate);
    prompt.pressStar(4);
    prompt.pressSend();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app"});
    // The stored time gives way to the kDone marker, which is why even a year and a fresh event do
    // not bring the prompt back.
    EXPECT_EQ(Prefs::getInt("FirstShow"), RatePrompt::kDone);
    now += 365 * 24 * 3600;
    prompt.logEvent();
    EXPECT_FALSE(prompt.showIfDue());
}

TEST_F(RatePromptTest, NeverIsForGood) {
    sessions(5);
    prompt.logEvent();
    ASSERT_TRUE(prompt.showIfDue());
    prompt.pressYes();
    // Never is pressed after Yes here, so the refusal also holds from the rating step, and the
    // store is not opened. Thirty days is well beyond the week that Later waits.
    prompt.pressNever();
    now += 30 * 24 * 3600;
    prompt.logEvent();
    EXPECT_FALSE(prompt.showIfDue());
    EXPECT_TRUE(opened.empty());
}

TEST_F(RatePromptTest, ItCountsItsOwnSessionAndPlayTime) {
    // 150 steps make 2.5 s, but the stored play time reads 2.0, so it trails the time actually
    // played. The session is counted without a call to startSession().
    for (int i = 0; i < 150; ++i) engine.step(1.0f / 60);
    EXPECT_EQ(Prefs::getInt("NrOfSessions"), 1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("TimeSinceStart"), 2.0f);
}

TEST_F(RatePromptTest, TheBackKeyClosesIt) {
    sessions(4);
    prompt.logEvent();
    ASSERT_TRUE(prompt.showIfDue());
    engine.input().queueBack();
    // One step closes the prompt and leaves the key no longer down, so code that runs afterwards
    // does not see the same press.
    engine.step(1.0f / 60);
    EXPECT_EQ(prompt.step(), RatePrompt::Step::kClosed);
    EXPECT_FALSE(engine.input().backDown());
}

}  // namespace
}  // namespace engine
