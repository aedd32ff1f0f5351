#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/base/Error.h"
#include "platform/core/Changes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"

using enginetest::Journal;
using enginetest::kFrame;
using enginetest::Probe;

namespace {

// Adds a probe to another object when it starts.
class Spawner : public engine::Component {
  public:
    Spawner(Journal& j) : journal_(j) {}
    void update() override {
        if (done_) return;
        done_ = true;
        auto& o = engine().createObject("spawned");
        o.addComponent<Probe>(journal_, "s");
    }

  private:
    Journal& journal_;
    bool done_ = false;
};

struct Keeper : engine::Component {
    static inline Keeper* instance = nullptr;
    int frames = 0;
    void awake() override { engine::claimSingleton(instance, *this); }
    void update() override { ++frames; }
    void onDestroy() override { engine::releaseSingleton(instance, *this); }
};

class Thrower : public engine::Component {
  public:
    void update() override { throw std::runtime_error("boom in update"); }
};

}  // namespace

TEST(EngineLifecycle, AwakeAtOnceStartBeforeFirstUpdateUpdatesInCreationOrder) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    auto& a = e.createObject("a");
    a.addComponent<Probe>(j, "a");
    auto& b = e.createObject("b");
    b.addComponent<Probe>(j, "b");
    EXPECT_EQ(j.entries, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    j.entries.clear();
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
    j.entries.clear();
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"a.update", "b.update"}));
}

TEST(EngineLifecycle, InactiveObjectGetsNoHookUntilActivated) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    engine::SceneObject* panel = nullptr;
    {
        engine::Engine::BuildScope scope(e);
        panel = &e.createObject("panel");
        panel->setActive(false);
        panel->addComponent<Probe>(j, "p");
    }
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_TRUE(j.entries.empty());
    panel->setActive(true);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"p.awake", "p.enable"}));
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"p.awake", "p.enable", "p.start", "p.update"}));
}

TEST(EngineLifecycle, ChildOfInactiveParentIsInactiveInHierarchyAndFindSkipsIt) {
    engine::Engine e;
    auto& parent = e.createObject("parent");
    auto& child = e.createObject("child", &parent);
    parent.setActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(e.find("child"), nullptr);
    EXPECT_EQ(parent.findChild("child"), &child);  // children are found even when inactive
    parent.setActive(true);
    EXPECT_EQ(e.find("child"), &child);
}

TEST(EngineLifecycle, ObjectMadeActiveDuringUpdateStepsFromTheNextFrame) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    auto& late = e.createObject("late");
    late.addComponent<Probe>(j, "late");
    e.step(kFrame);  // late has started
    late.setActive(false);

    class Activator : public engine::Component {
      public:
        explicit Activator(engine::SceneObject& t) : target(t) {}
        void update() override { target.setActive(true); }
        engine::SceneObject& target;
    };
    // Created after `late`, so it runs after it in the update pass: late must not step in that frame.
    auto& act = e.createObject("activator");
    act.addComponent<Activator>(late);
    e.step(kFrame);
    j.entries.clear();
    late.setActive(false);
    e.step(kFrame);  // activator re-enables late during the update pass
    EXPECT_EQ(j.count("late.update"), 0);
    e.step(kFrame);
    EXPECT_EQ(j.count("late.update"), 1);
}

TEST(EngineLifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    e.createObject("spawner").addComponent<Spawner>(j);
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"s.awake", "s.enable"}));
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"s.awake", "s.enable", "s.start", "s.update"}));
}

// A start that shows hidden panels: the one made after the showing component starts in
// the same pass, as a pass over every component in creation order would reach it; the
// one made before waits for the next frame's; one never shown never starts.
TEST(EngineLifecycle, APanelShownByAStartStartsInCreationOrder) {
    struct Shower : engine::Component {
        std::vector<engine::SceneObject*> shown;
        void start() override {
            for (engine::SceneObject* o : shown) o->setActive(true);
        }
    };
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    auto hidden = [&](const char* name) -> engine::SceneObject& {
        auto& o = e.createObject(name);
        o.setActive(false);
        o.addComponent<Probe>(j, name);
        return o;
    };
    engine::SceneObject& before = hidden("before");
    auto& shower = e.createObject("shower").addComponent<Shower>();
    engine::SceneObject& after = hidden("after");
    hidden("never");
    shower.shown = {&after, &before};
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"after.awake", "after.enable", "before.awake", "before.enable",
                                                   "after.start", "after.update"}));
    j.entries.clear();
    e.step(kFrame);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"before.start", "before.update", "after.update"}));
}

TEST(EngineLifecycle, DelayedDestructionHappensInTheFrameItFallsDue) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    auto& o = e.createObject("o");
    o.addComponent<Probe>(j, "o");
    auto handle = o.handle();
    e.destroy(o, 0.1f);  // 6 frames of 1/60 s
    for (int i = 0; i < 5; ++i) {
        e.step(kFrame);
        ASSERT_TRUE(handle) << "frame " << i;
    }
    e.step(kFrame);  // the sixth frame reaches 0.1 s
    EXPECT_FALSE(handle);
    EXPECT_EQ(j.count("o.destroy"), 1);
}

TEST(EngineLifecycle, DestroyEndsChildrenAndTheirHooksAndRoutines) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    auto& parent = e.createObject("parent");
    auto& child = e.createObject("child", &parent);
    child.addComponent<Probe>(j, "child");
    bool resumed = false;
    auto routine = [](bool& flag) -> engine::Routine {
        co_await engine::Wait::seconds(0.05f);
        flag = true;
    };
    child.startRoutine(routine(resumed));
    e.step(kFrame);
    e.destroy(parent);
    e.step(kFrame);
    EXPECT_EQ(j.count("child.destroy"), 1);
    EXPECT_EQ(e.routineCount(), 0u);
    for (int i = 0; i < 10; ++i) e.step(kFrame);
    EXPECT_FALSE(resumed);
}

TEST(EngineLifecycle, DestroyHookRunsOnSceneChangeAndAtShutdown) {
    Journal j;
    {
        engine::Engine e;
        e.scenes().add(0, "First", [&](engine::Engine& en) { en.createObject("x").addComponent<Probe>(j, "x"); });
        e.scenes().add(1, "Second", [&](engine::Engine& en) { en.createObject("y").addComponent<Probe>(j, "y"); });
        e.loadSceneNow(0);
        e.step(kFrame);
        e.loadScene(1);
        EXPECT_FALSE(j.has("x.destroy"));  // a load takes effect at the end of the frame
        e.step(kFrame);
        EXPECT_TRUE(j.has("x.destroy"));
        EXPECT_EQ(e.activeSceneName(), "Second");
    }
    EXPECT_TRUE(j.has("y.quit"));
    EXPECT_TRUE(j.has("y.destroy"));
}

TEST(EngineLifecycle, SceneBuildAwakesAfterTheWholeSceneIsBuilt) {
    engine::Engine e;
    std::vector<std::string> seen;
    class Wired : public engine::Component {
      public:
        explicit Wired(std::vector<std::string>& s) : seen(s) {}
        void awake() override { seen.push_back(peer ? "peer set" : "peer missing"); }
        engine::SceneObject* peer = nullptr;
        std::vector<std::string>& seen;
    };
    e.scenes().add(0, "Wiring", [&](engine::Engine& en) {
        auto& w = en.createObject("w").addComponent<Wired>(seen);
        w.peer = &en.createObject("peer");  // set after the component was added, as the editor would
    });
    e.loadSceneNow(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"peer set"}));
}

TEST(EngineLifecycle, SurvivorKeepsStateAndFirstCopyWinsAcrossTwoLoads) {
    engine::Engine e;
    auto build = [](engine::Engine& en) { en.createObject("keeper").addComponent<Keeper>(); };
    e.scenes().add(0, "Splash", build);
    e.scenes().add(1, "Map", build);
    e.loadSceneNow(0);
    Keeper* first = Keeper::instance;
    ASSERT_NE(first, nullptr);
    e.step(kFrame);
    e.loadScene(1);
    e.step(kFrame);
    e.loadScene(0);
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_EQ(Keeper::instance, first);
    EXPECT_GE(first->frames, 3);
    int keepers = 0;
    for (auto* o : e.objectsInOrder()) keepers += o->name() == "keeper" ? 1 : 0;
    EXPECT_EQ(keepers, 1);
    e.shutdown();
    EXPECT_EQ(Keeper::instance, nullptr);
}

TEST(EngineLifecycle, ExceptionInAHookEndsOnlyThatHook) {
    engine::Log::setEcho(false);
    engine::Log::clear();
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    e.createObject("bad").addComponent<Thrower>();
    e.createObject("good").addComponent<Probe>(j, "good");
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_EQ(j.count("good.update"), 2);
    EXPECT_TRUE(engine::Log::contains("ERROR boom in update"));
    engine::Log::setEcho(true);
}

TEST(EngineLifecycle, FocusChangeReachesComponentsOnce) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    e.createObject("o").addComponent<Probe>(j, "o");
    e.queueFocus(false);
    e.step(kFrame);
    e.queueFocus(false);
    e.step(kFrame);
    e.queueFocus(true);
    e.step(kFrame);
    EXPECT_EQ(j.count("o.blur"), 1);
    EXPECT_EQ(j.count("o.focus"), 1);
}

TEST(EngineLifecycle, InstantiateBuildsFromATemplateAtAPosition) {
    Journal j;  // outlives the engine, whose shutdown still writes to it
    engine::Engine e;
    e.resources().addTemplate("Prefabs/KEO/Dau", [&](engine::SceneObject& root) {
        root.addComponent<Probe>(j, "piece");
        e.createObject("sprite", &root);
    });
    auto& piece = e.instantiate("Prefabs/KEO/Dau", {1.0f, 2.0f, 0.0f});
    EXPECT_EQ(piece.name(), "Dau");
    EXPECT_EQ(piece.transform().position(), (engine::Vec3{1.0f, 2.0f, 0.0f}));
    EXPECT_NE(piece.findChild("sprite"), nullptr);
    EXPECT_TRUE(j.has("piece.awake"));
    EXPECT_THROW(e.instantiate("Prefabs/KEO/None"), engine::Error);
}

TEST(EngineLifecycle, FindByNameTagAndChildPath) {
    engine::Engine e;
    auto& a = e.createObject("a");
    a.setTag("keo");
    auto& b = e.createObject("b");
    b.setTag("keo");
    auto& c = e.createObject("c", &b);
    e.createObject("d", &c);
    EXPECT_EQ(e.find("b"), &b);
    EXPECT_EQ(e.findWithTag("keo"), &a);
    EXPECT_EQ(e.findAllWithTag("keo").size(), 2u);
    EXPECT_EQ(b.findChild("c/d")->name(), "d");
    EXPECT_EQ(b.findDescendant("d")->name(), "d");
    EXPECT_EQ(b.findChild("d"), nullptr);
}

TEST(EngineLifecycle, WorldPositionFollowsParentScaleAndRotation) {
    engine::Engine e;
    auto& parent = e.createObject("parent");
    parent.transform().setLocalPosition({1, 1, 0});
    parent.transform().setLocalScale({2, 2, 1});
    parent.transform().setLocalRotation(90.0f);
    auto& child = e.createObject("child", &parent);
    child.transform().setLocalPosition({1, 0, 0});
    engine::Vec3 w = child.transform().position();
    EXPECT_NEAR(w.x, 1.0f, 1e-5);
    EXPECT_NEAR(w.y, 3.0f, 1e-5);
    child.transform().setPosition({5, 5, 0});
    EXPECT_NEAR(child.transform().position().x, 5.0f, 1e-5);
    EXPECT_NEAR(child.transform().position().y, 5.0f, 1e-5);
    EXPECT_NEAR(child.transform().lossyScale().x, 2.0f, 1e-6);
}

TEST(EngineLifecycle, ARenewedObjectLivesOnAsIfJustMade) {
    Journal j;
    engine::Engine e;
    auto& a = e.createObject("a");
    a.addComponent<Probe>(j, "a");
    auto& b = e.createObject("b");
    b.addComponent<Probe>(j, "b");
    e.step(kFrame);
    const engine::ObjectHandle old = a.handle();
    bool resumed = false;
    a.startRoutine([](bool& r) -> engine::Routine {
        co_await engine::Wait::seconds(0.05f);
        r = true;
    }(resumed));
    e.destroy(a, 0.05f);
    e.renew(a);
    EXPECT_FALSE(old);
    EXPECT_EQ(a.handle().get(), &a);
    EXPECT_GT(a.id(), b.id());
    EXPECT_EQ(e.objectCount(), 2u);
    j.entries.clear();
    for (int i = 0; i < 6; ++i) e.step(kFrame);
    EXPECT_FALSE(resumed) << "its routines belonged to its old life";
    EXPECT_EQ(e.objectById(a.id()), &a) << "and so did its destruction";
    j.entries.resize(2);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"b.update", "a.update"}));
}

TEST(EngineLifecycle, TheRealLoopDrawsNothingWhileTheWindowIsInTheBackground) {
    engine::Engine e;
    struct Counter : engine::EngineSystem {
        int renders = 0;
        void render(engine::Engine&) override { ++renders; }
    } counter;
    struct Host : engine::FrameHost {
        int frames = 0;
        int presents = 0;
        void pollEvents(engine::Engine& engine) override {
            ++frames;
            engine::Changes::mark();  // a scene in motion: every shown frame is drawn
            if (frames == 1) engine.queueFocus(false);
            if (frames == 4) engine.queueFocus(true);
            if (frames == 6) engine.quit();
        }
        void present(engine::Engine&) override { ++presents; }
    } host;
    e.addSystem(&counter);
    e.run(host);
    e.removeSystem(&counter);
    // Frames 1 to 3 ran without the focus, 4 and 5 with it.
    EXPECT_EQ(e.time().frameCount(), 5);
    EXPECT_EQ(counter.renders, 2);
    EXPECT_EQ(host.presents, 2);
}

TEST(EngineLifecycle, TheRealLoopDrawsOnlyAfterAChangeAndOtherwiseWaitsForEvents) {
    engine::Engine e;
    double clock = 0.0;  // the loop's real time, moved on by the waits alone
    e.frameClock().setSource([&clock] { return clock; });
    engine::SceneObject& piece = e.createObject("piece");
    bool woke = false;
    e.startRoutine(piece, [](bool& flag) -> engine::Routine {
        co_await engine::Wait::seconds(0.2f);
        flag = true;
    }(woke));
    struct Host : engine::FrameHost {
        engine::SceneObject* piece = nullptr;
        double* clock = nullptr;
        int presents = 0;
        std::vector<double> waits;
        std::vector<int> presentsAtWait;
        void pollEvents(engine::Engine&) override {}
        void present(engine::Engine&) override { ++presents; }
        void waitEvents(engine::Engine& engine, double seconds) override {
            waits.push_back(seconds);
            presentsAtWait.push_back(presents);
            *clock += seconds < 0.0 ? 1.0 : seconds;  // without a limit: an event comes later
            if (waits.size() == 3) piece->transform().setLocalPosition({1, 2, 0});
            if (waits.size() == 5) piece->transform().setLocalPosition({1, 2, 0});  // the same place: no change
            if (waits.size() == 7) engine.input().queueTap({5, 5});
            if (waits.size() == 9) engine.quit();
        }
    } host;
    host.piece = &piece;
    host.clock = &clock;
    e.run(host);
    // The first frame is drawn; then nothing changes and the loop waits, first until
    // the routine is due, then (one frame after the routine went on) for an event alone.
    ASSERT_GE(host.waits.size(), 9u);
    EXPECT_EQ(host.presentsAtWait[0], 1);
    EXPECT_NEAR(host.waits[0], 0.2, 1e-6);
    EXPECT_TRUE(woke);
    EXPECT_LT(host.waits[1], 0.0) << "nothing is due: no limit";
    EXPECT_EQ(host.presentsAtWait[2], 1) << "a still scene presents nothing new";
    EXPECT_EQ(host.presentsAtWait[3], 2) << "a change is presented once";
    EXPECT_EQ(host.presentsAtWait[5], 2) << "setting what is already there changes nothing";
    EXPECT_EQ(host.presentsAtWait[7], 3) << "input wakes the loop and is drawn";
    EXPECT_EQ(host.presentsAtWait[8], 3);
    EXPECT_EQ(e.framesDrawn(), 3u);
}

namespace {
// A countdown shown in whole seconds, as a level's start or an ad's close button:
// nothing on screen changes between two seconds, so it asks to be woken for the next.
struct SecondsCountdown : engine::Component {
    explicit SecondsCountdown(int& out) : shown(out) {}
    double left = 2.5;
    int& shown;  // outlives the run, which ends with the engine shut down
    void update() override {
        left -= engine().time().deltaTime();
        const double whole = std::ceil(left - 1e-6);
        engine::Changes::set(shown, static_cast<int>(whole));
        if (left > 1e-6) engine().time().wakeWithinGameTime(left - (whole - 1.0));
    }
};
}  // namespace

TEST(EngineLifecycle, TheRealLoopWakesForWhatWasAskedAndSleepsWithoutLimitWhenNothingIs) {
    struct Case {
        float timeScale;
        std::vector<double> waits;  // the real seconds of each wait; the last has no limit
    };
    for (const Case& c : {Case{1.0f, {0.5, 1.0, 1.0, -1.0}}, Case{2.0f, {0.25, 0.5, 0.5, -1.0}}}) {
        SCOPED_TRACE(c.timeScale);
        engine::Engine e;
        double clock = 0.0;  // moved on by the waits alone
        e.frameClock().setSource([&clock] { return clock; });
        e.time().setTimeScale(c.timeScale);
        int shown = 3;
        e.createObject("countdown").addComponent<SecondsCountdown>(shown);
        struct Host : engine::FrameHost {
            double* clock = nullptr;
            std::vector<double> waits;
            void pollEvents(engine::Engine&) override {}
            void waitEvents(engine::Engine& engine, double seconds) override {
                waits.push_back(seconds < 0.0 ? -1.0 : seconds);
                *clock += std::max(0.0, seconds);
                if (seconds < 0.0) engine.quit();
            }
        } host;
        host.clock = &clock;
        e.run(host);
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(host.waits.size(), c.waits.size());
        for (std::size_t i = 0; i < c.waits.size(); ++i) EXPECT_NEAR(host.waits[i], c.waits[i], 1e-6) << i;
        // Each second shown is a frame that changed and one that found nothing more to do.
        EXPECT_EQ(e.time().frameCount(), 7);
    }
}

TEST(EngineLifecycle, TheRealLoopPollsConditionsAndIsWokenFromAnotherThread) {
    engine::Engine e;
    struct Host : engine::FrameHost {
        int frames = 0;
        std::vector<int> framesAtWait;
        std::thread waker;
        void pollEvents(engine::Engine&) override { ++frames; }
        void waitEvents(engine::Engine& engine, double seconds) override {
            framesAtWait.push_back(frames);
            if (seconds >= 0.0 || framesAtWait.size() > 1) {
                engine.quit();
                return;
            }
            // The host's own wait, without a limit: only the other thread ends it.
            waker = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                engine::Changes::wakeFromAnyThread();
            });
            FrameHost::waitEvents(engine, seconds);
        }
    } host;
    bool ready = false;
    engine::SceneObject& o = e.createObject("waiter");
    e.startRoutine(o, [](bool& flag, Host& h) -> engine::Routine {
        co_await engine::Wait::until([&h] { return h.frames >= 5; });
        flag = true;
    }(ready, host));
    e.run(host);
    host.waker.join();
    EXPECT_TRUE(ready);
    // A condition is polled every frame; once the routine went on, one more frame
    // lets the updates see what it did. Then the wait, and one frame for the wake.
    EXPECT_EQ(host.framesAtWait, (std::vector<int>{6, 7}));
}
