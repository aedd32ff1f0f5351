/*
 * Steps an engine by hand and checks when coroutines running on its objects suspend, resume and
 * end. Every test makes its own Engine, starts routines through an object or a component, and
 * moves game time with step(), so the results come from frame counts and not from the wall clock.
 * Routines report back by writing to locals of the test through references, and the test reads
 * those after a chosen number of frames. Beyond the kinds of wait, the tests pin down resume
 * order, ownership of suspended frames and what is left after a stop or an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Pending.h"

using enginetest::kFrame;

namespace {

// The time is written only on resumption, so a caller that presets `at` to a negative number can
// tell a wait that is still held from one that ended.
engine::Routine waitThenMark(float seconds, double& at, engine::Engine& e) {
    co_await engine::Wait::seconds(seconds);
    at = e.time().time();
}

// Steps before it looks at the flag, so the result counts from 1 and a flag already set still
// costs one frame. The flag comes by reference because a routine changes it during step(). Returns
// -1 when the limit runs out.
int framesUntil(engine::Engine& e, const bool& flag, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
        e.step(kFrame);
        if (flag) return i;
    }
    return -1;
}

}  // namespace

TEST(Routine, WaitSecondsFollowsScaledTime) {
    struct Case {
        float timeScale;
        int expectedFrames;  // frames of 1/60 s until a 0.5 s wait is over
    };
    // At scale 0.5 a frame of 1/60 s adds only 1/120 s of game time, so the 0.5 s wait takes 60
    // frames instead of 30.
    for (Case c : {Case{1.0f, 30}, Case{0.5f, 60}}) {
        engine::Engine e;
        e.time().setTimeScale(c.timeScale);
        auto& o = e.createObject("o");
        bool done = false;
        // The flag is a parameter and not a capture: a coroutine keeps its parameters in its own
        // frame, while captures stay in the lambda object, which would have to outlive the
        // routine.
        auto r = [](bool& flag) -> engine::Routine {
            co_await engine::Wait::seconds(0.5f);
            flag = true;
        };
        o.startRoutine(r(done));
        int frames = framesUntil(e, done);
        // One frame of slack, because adding up 1/60 in floating point can land just short of the
        // due time.
        EXPECT_NEAR(frames, c.expectedFrames, 1) << "time scale " << c.timeScale;
    }
}

TEST(Routine, TimeScaleZeroHoldsAWait) {
    engine::Engine e;
    e.time().setTimeScale(0.0f);
    double at = -1;
    e.createObject("o").startRoutine(waitThenMark(0.1f, at, e));
    // At full speed about six frames would finish this wait, so a hundred show that stopped time
    // holds it.
    for (int i = 0; i < 100; ++i) e.step(kFrame);
    EXPECT_LT(at, 0);
    e.time().setTimeScale(1.0f);
    // Ten frames give about 0.167 s of game time, enough for the whole 0.1 s even if none of it
    // passed while time stood still.
    for (int i = 0; i < 10; ++i) e.step(kFrame);
    EXPECT_GE(at, 0.1);
}

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
    std::vector<std::string> log;
    engine::Engine e;
    auto r = [](std::vector<std::string>& l) -> engine::Routine {
        l.push_back("before");
        co_await engine::Wait::nextFrame();
        l.push_back("after");
    };
    e.createObject("o").startRoutine(r(log));
    // Checked before any step, which shows that startRoutine() itself runs the body up to the
    // first co_await.
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    e.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST(Routine, EndOfFrameResumesAfterDrawingInTheSameFrame) {
    std::vector<std::string> log;
    engine::Engine e;
    struct Drawer : engine::EngineSystem {
        std::vector<std::string>& l;
        explicit Drawer(std::vector<std::string>& x) : l(x) {}
        void render(engine::Engine&) override { l.push_back("render"); }
    } drawer(log);
    e.addSystem(&drawer);
    struct Capturer : engine::Component {
        std::vector<std::string>& l;
        // update() runs each frame, and this keeps a later one from starting a second capture.
        bool once = false;
        explicit Capturer(std::vector<std::string>& x) : l(x) {}
        void update() override {
            if (once) return;
            once = true;
            startRoutine(capture());
        }
        engine::Routine capture() {
            l.push_back("update");
            co_await engine::Wait::endOfFrame();
            l.push_back("capture");
        }
    };
    e.createObject("o").addComponent<Capturer>(log);
    e.step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "render", "capture"}));
    // The drawer is declared after the engine and so is destroyed before it. Taking it out here
    // keeps the engine from holding a pointer to a dead system.
    e.removeSystem(&drawer);
}

TEST(Routine, NestedTaskHandsBackItsLastValue) {
    engine::Engine e;
    // Two waits in a row make the task suspend more than once before it has a value, so the outer
    // routine must stay suspended through both.
    auto inner = [](int n) -> engine::Task<int> {
        co_await engine::Wait::seconds(0.05f);
        co_await engine::Wait::nextFrame();
        co_return n * 2;
    };
    int got = 0;
    bool done = false;
    auto outer = [&](int n) -> engine::Routine {
        got = co_await inner(n);
        done = true;
    };
    e.createObject("o").startRoutine(outer(21));
    // 0.05 s is about three frames and nextFrame() adds another, so a result after one frame would
    // mean that a wait was skipped.
    EXPECT_GT(framesUntil(e, done), 1);
    EXPECT_EQ(got, 42);
}

TEST(Routine, DestroyedWithItsOwnerMidWait) {
    engine::Engine e;
    // Counts live coroutine frames: a Tracker is a local of the coroutine, so the count falls only
    // when its frame is destroyed.
    struct Tracker {
        int& alive;
        explicit Tracker(int& a) : alive(a) { ++alive; }
        ~Tracker() { --alive; }
    };
    int alive = 0;
    bool resumed = false;
    auto nested = [](int& a) -> engine::Task<int> {
        Tracker t(a);
        // Far longer than the two frames stepped here, so the wait can't end by itself and hide a
        // missing clean-up.
        co_await engine::Wait::seconds(10.0f);
        co_return 1;
    };
    auto r = [&]() -> engine::Routine {
        Tracker t(alive);
        co_await nested(alive);
        resumed = true;
    };
    auto& o = e.createObject("o");
    o.startRoutine(r());
    e.step(kFrame);
    EXPECT_EQ(alive, 2);  // both frames are suspended
    e.destroy(o);
    // The counts are read after one more step, which leaves room for the destruction to be carried
    // out during that frame.
    e.step(kFrame);
    EXPECT_EQ(alive, 0);  // both coroutine frames were destroyed
    EXPECT_FALSE(resumed);
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST(Routine, ExceptionEndsOnlyItsRoutine) {
    engine::Log::setEcho(false);
    // The log is static and shared by the tests of this process, so a line left by an earlier one
    // could otherwise satisfy the contains() check below.
    engine::Log::clear();
    engine::Engine e;
    bool otherDone = false;
    auto bad = []() -> engine::Routine {
        co_await engine::Wait::nextFrame();
        throw std::runtime_error("routine failed");
    };
    auto good = [](bool& d) -> engine::Routine {
        co_await engine::Wait::seconds(0.1f);
        d = true;
    };
    auto& o = e.createObject("o");
    o.startRoutine(bad());
    // Due after about six frames, long after the other routine has thrown on its first resumption,
    // so finishing proves that the exception didn't stop the engine's other routines.
    o.startRoutine(good(otherDone));
    framesUntil(e, otherDone, 20);
    EXPECT_TRUE(otherDone);
    EXPECT_TRUE(engine::Log::contains("ERROR routine failed"));
    engine::Log::setEcho(true);
}

TEST(Routine, ResumeInTheOrderTheyWereStarted) {
    engine::Engine e;
    std::vector<int> order;
    auto r = [](std::vector<int>& o, int id, float wait) -> engine::Routine {
        co_await engine::Wait::seconds(wait);
        o.push_back(id);
    };
    auto& obj = e.createObject("o");
    // Different waits that fall due in the same frame resume in start order.
    obj.startRoutine(r(order, 1, 0.05f));
    obj.startRoutine(r(order, 2, 0.01f));
    obj.startRoutine(r(order, 3, 0.03f));
    // The first step of 0.1 s already passes all three waits. Resuming by due time would give 2,
    // 3, 1, while start order gives 1, 2, 3.
    for (int i = 0; i < 4; ++i) e.step(0.1f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Routine, AwaitsAPendingResult) {
    engine::Engine e;
    engine::Pending<std::string> reply;
    std::string got;
    // The routine gets its own copy of the Pending, yet resolve() is called on the test's object,
    // so this also relies on copies sharing one result.
    auto r = [](engine::Pending<std::string> p, std::string& out) -> engine::Routine { out = co_await p; };
    e.createObject("o").startRoutine(r(reply, got));
    for (int i = 0; i < 3; ++i) e.step(kFrame);
    EXPECT_TRUE(got.empty());
    reply.resolve("ok");
    e.step(kFrame);
    EXPECT_EQ(got, "ok");
}

TEST(Routine, StopAllFromInsideTheRoutineItself) {
    engine::Engine e;
    bool after = false;
    // The routine stops itself while its own frame is running. Destroying a coroutine that isn't
    // suspended is undefined behaviour, so the stop can take effect only once the body has reached
    // its next co_await, and nothing after that may run.
    struct Self : engine::Component {
        bool& after;
        explicit Self(bool& a) : after(a) {}
        void start() override { startRoutine(run()); }
        engine::Routine run() {
            co_await engine::Wait::nextFrame();
            stopAllRoutines();
            co_await engine::Wait::nextFrame();
            after = true;
        }
    };
    e.createObject("o").addComponent<Self>(after);
    for (int i = 0; i < 5; ++i) e.step(kFrame);
    EXPECT_FALSE(after);
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST(Routine, TimedWaitsAndConditionsInterleaveInStartOrder) {
    // A condition is checked at its routine's turn: the one started before the timed
    // routine that makes it true sees it a frame later, the one started after sees it
    // in the same frame.
    engine::Engine e;
    auto& obj = e.createObject("o");
    bool flag = false;
    // Pairs the watcher's id with the frame it resumed in, so both the order and the distance in
    // frames can be checked.
    std::vector<std::pair<int, std::int64_t>> log;
    auto watcher = [&](int id) -> engine::Routine {
        co_await engine::Wait::until([&] { return flag; });
        log.emplace_back(id, e.time().frameCount());
    };
    auto setter = [&]() -> engine::Routine {
        co_await engine::Wait::seconds(0.05f);
        flag = true;
    };
    obj.startRoutine(watcher(1));
    obj.startRoutine(setter());
    obj.startRoutine(watcher(2));
    for (int i = 0; i < 10; ++i) e.step(kFrame);
    ASSERT_EQ(log.size(), 2u);
    // If the setter runs in frame N, watcher 2 has its turn later in N and sees the flag. Watcher
    // 1 had its turn before the setter, so it resumes in N + 1.
    EXPECT_EQ(log[0].first, 2);
    EXPECT_EQ(log[1].first, 1);
    EXPECT_EQ(log[1].second, log[0].second + 1);
}

TEST(Routine, StoppedRoutinesAmongManyWaitingNeverResume) {
    engine::Engine e;
    auto& obj = e.createObject("o");
    int resumed = 0;
    auto r = [](int& n, float s) -> engine::Routine {
        co_await engine::Wait::seconds(s);
        ++n;
    };
    std::vector<std::uint64_t> ids;
    // The waits spread from 0.1 s to about 1.1 s, so the stopped routines lie between running ones
    // throughout the waiting set.
    for (int i = 0; i < 1000; ++i) ids.push_back(obj.startRoutine(r(resumed, 0.1f + 0.001f * static_cast<float>(i))));
    // Stops the even indexes, which leaves 500 and makes ids[0] a stopped routine and ids[1] a
    // running one.
    for (std::size_t i = 0; i < ids.size(); i += 2) e.stopRoutine(ids[i]);
    EXPECT_EQ(e.routineCount(), 500u);
    EXPECT_FALSE(e.routineRunning(ids[0]));
    EXPECT_TRUE(e.routineRunning(ids[1]));
    // 120 frames are 2 s, past the longest wait, so a stopped routine that could still resume
    // would have done so.
    for (int i = 0; i < 120; ++i) e.step(kFrame);
    EXPECT_EQ(resumed, 500);
    EXPECT_EQ(e.routineCount(), 0u);
}
