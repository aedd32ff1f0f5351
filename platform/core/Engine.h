// The engine: owns the scene objects, runs the frame and the timed routines, loads
// scenes. One frame, in this order:
//   1. apply queued input and focus changes (components' onFocus, then systems'
//      focusChanged); systems' afterEvents (the UI takes presses)
//   2. start() of components added since the last frame, in creation order
//   3. update() of every enabled component of every active object, in creation order
//   4. resume routines whose wait is over, in the order they were started
//   5. systems' lateUpdate (tweens, animators) and render (world, then UI)
//   6. resume routines waiting for the end of the frame; systems' endOfFrame
//   7. destroy what is due, in time order (onDestroy for every component)
//   8. apply a requested scene load
// Tests drive it with step(frameTime); the game with run(host), or runFixedStep(host,
// frameTime) without a window.
// Its sources: the objects, components and scenes in Engine.cpp; the routines in
// EngineRoutines.cpp (their state in EngineRoutineState.h); the frame above, the
// headless loop and shutdown in EngineFrame.cpp; the real loop in EngineRun.cpp, with
// its waits in EngineWait.cpp (EngineWait.web.cpp in a browser page).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Input.h"
#include "platform/core/ObjectIndex.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneTable.h"
#include "platform/core/Time.h"

namespace engine {

// A piece of the engine layer that takes part in every frame (UI events, tweens,
// drawing, audio). Systems run in the order they were added.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void afterEvents(Engine&) {}
    virtual void lateUpdate(Engine&) {}
    virtual void render(Engine&) {}
    virtual void endOfFrame(Engine&) {}
    virtual void sceneLoaded(Engine&) {}
    // After the components have heard of it.
    virtual void focusChanged(Engine&, bool /*focused*/) {}
    // At shutdown, after the components' onApplicationQuit and before anything is destroyed.
    virtual void applicationQuit(Engine&) {}
};

// What the real loop needs of a window: events in, the finished frame out.
class FrameHost {
  public:
    virtual ~FrameHost() = default;
    // Queues this frame's events into the engine (input, focus, quit).
    virtual void pollEvents(Engine& engine) = 0;
    virtual void present(Engine&) {}
    // Blocks until an event comes or the seconds are up (negative: no limit),
    // leaving the event to pollEvents. The real loop calls it while nothing on
    // screen changes. Changes::wakeFromAnyThread ends it too.
    virtual void waitEvents(Engine& engine, double seconds);
    // Whether an event waits for pollEvents, asked without waiting: what a loop that
    // may not block (a browser page's frame callback) asks in place of waitEvents.
    virtual bool eventsWaiting(Engine&) { return false; }
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one made). Static game code reaches it here.
    static Engine& current();
    static Engine* currentOrNull();

    // --- scene objects
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A copy of the template registered under path; throws engine::Error if none is.
    SceneObject& instantiate(std::string_view templatePath, Vec3 position = {}, float rotation = 0.0f,
                             SceneObject* parent = nullptr);
    // Destroyed at the end of this frame, or after delay seconds of game time.
    void destroy(SceneObject& object, float delaySeconds = 0.0f);
    void destroy(const ObjectHandle& handle, float delaySeconds = 0.0f);
    void dontDestroyOnLoad(SceneObject& object);
    // Gives a live object (and its children) a new life, as if just made, for pools
    // that reuse objects rather than destroy and rebuild them: a new id, so handles to
    // its old life no longer reach it; its routines and pending destructions end; its
    // components come last in the update, drawing and picking order.
    void renew(SceneObject& object);

    SceneObject* objectById(std::uint64_t id) const;
    // Active objects only, in creation order.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <typename T>
    T* findObjectOfType() const {
        for (SceneObject* o : objectsInOrder()) {
            if (!o->activeInHierarchy()) continue;
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    std::vector<SceneObject*> objectsInOrder() const;
    std::size_t objectCount() const { return objects_.size(); }

    // Objects made inside a build scope get awake() only when the scope closes, as
    // the scene or the template is complete by then.
    class BuildScope {
      public:
        explicit BuildScope(Engine& e);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Engine& engine_;
    };

    // --- scenes
    SceneTable& scenes() { return scenes_; }
    // Requests take effect at the end of the frame.
    void loadScene(int index);
    void loadScene(std::string_view name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int index);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    void reloadScene();
    int activeSceneIndex() const { return activeScene_ ? activeScene_->index : -1; }
    std::string activeSceneName() const { return activeScene_ ? activeScene_->name : std::string(); }
    // Builds a scene now (for tests and start-up), as a load at a frame boundary would.
    void loadSceneNow(int index);
    void loadSceneNow(std::string_view name);

    // --- routines
    std::uint64_t startRoutine(SceneObject& owner, Routine routine);
    void stopRoutines(const SceneObject& owner);
    void stopRoutine(std::uint64_t id);
    bool routineRunning(std::uint64_t id) const;
    std::size_t routineCount() const;

    // --- the frame
    void step(float frameTime);
    // The real loop: runs until quit, pacing itself to the target frame rate by sleeping.
    // A frame is drawn and presented only when something shown changed (see Changes);
    // a frame that changed nothing is followed by a wait for events, woken for the
    // next due routine or delayed destruction or the soonest Time::wakeWithin, and
    // with no limit when none is due. It keeps stepping while something is busy,
    // while a routine waits on a condition (conditions are polled) and for one frame
    // after routines resumed (what they set, the updates read). Frames that change
    // without input for kAmbientAfterSeconds step at the ambient frame rate.
    // Without the focus it steps at kBackgroundFrameRate and neither draws nor presents.
    void run(FrameHost& host);
    // The headless loop: every frame frameTime long, no pacing and no sleep, so a run is
    // the same on any machine and as fast as it can go. Returns once quit is asked; the
    // caller shuts down.
    void runFixedStep(FrameHost& host, float frameTime);
    static constexpr int kBackgroundFrameRate = 10;
    static constexpr double kAmbientAfterSeconds = 1.0;
    // Frames drawn by the real loop (the debug counter of its benchmarks and tests).
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Queues a focus change for the next frame (hooks onFocus).
    void queueFocus(bool focused) { pendingFocus_ = focused; }
    // Ends the application: onApplicationQuit, then every object is destroyed. The
    // destructor does it too when it has not happened.
    void shutdown();

    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);

    // --- facilities
    Time& time() { return time_; }
    Input& input() { return input_; }
    Resources& resources() { return resources_; }
    Application& application() { return application_; }
    WallClock& wallClock() { return wallClock_; }
    FrameClock& frameClock() { return frameClock_; }
    Random& random() { return random_; }

    // Runs fn behind the failure barrier: an exception is logged as "ERROR <what>".
    static void guarded(const std::function<void()>& fn);

  private:
    friend class SceneObject;
    friend class Component;
    friend class ObjectHandle;

    struct RoutineState;
    // One wait of one routine. A routine that waits again gets a new ticket, so an
    // old one left in a queue is recognised by its wait number and skipped.
    struct WaitTicket {
        double due;
        std::uint64_t id;
        std::uint64_t wait;
    };
    struct LaterDue {
        bool operator()(const WaitTicket& a, const WaitTicket& b) const {
            return a.due != b.due ? a.due > b.due : a.id > b.id;
        }
    };
    struct DueDestruction {
        double due;
        std::uint64_t order;
        std::uint64_t id;
    };

    void registerComponent(Component& c);
    void objectActivated(SceneObject& o);
    void objectDeactivated(SceneObject& o);
    void awakeIfDue(Component& c);
    void enableIfDue(Component& c);
    void destroyNow(SceneObject& o);
    void destroyTree(SceneObject& o);
    void runStarts();
    void runUpdates();
    void resumeRoutines(bool endOfFrame);
    void resume(RoutineState& r, std::coroutine_handle<> h);
    RoutineState* waiting(const WaitTicket& t) const;
    void retire(RoutineState& r, bool killed);
    void sweepRoutines();
    void runDestructions();
    void applySceneLoad();
    void buildScene(const SceneTable::Entry& entry);
    void compactComponents();
    void restackRenewed();
    // Seconds of real time until the next timed routine, delayed destruction or wake
    // request is due (the idle wait's limit; the request is taken), or a negative
    // number when nothing but events can change what is shown; 0 when more is due in
    // the very next frame.
    // The real loop's waits: until an event (seconds at most; negative: no limit), and
    // until the next frame is due. The system's own: EngineWait.cpp, EngineWait.web.cpp.
    void waitForEvents(FrameHost& host, double seconds);
    static void sleepUntil(std::chrono::steady_clock::time_point deadline);
    double secondsToNextDue();

    std::vector<std::unique_ptr<SceneObject>> objects_;  // in no order; each knows its slot
    ObjectIndex index_;                                  // the same objects, by id
    std::uint64_t nextObjectId_ = 1;
    std::vector<Component*> components_;  // creation order; nulls compacted at frame end
    // Those of them that may have a per-frame step, in the same order: a kind that
    // does not override update() drops out after its first (Component::update).
    std::vector<Component*> updating_;
    std::size_t destroyedSinceCompaction_ = 0;
    std::vector<Component*> pendingStart_;  // those that became ready to start since the last start pass
    std::vector<Component*> starting_;      // the start pass's own list while it runs
    std::vector<Component*> pendingAwake_;
    int buildDepth_ = 0;
    std::uint64_t nextComponentSequence_ = 1;
    std::uint64_t activationCounter_ = 0;
    std::uint64_t updatePassStamp_ = 0;
    bool inUpdatePass_ = false;
    std::uint64_t renewedFrom_ = 0;  // first sequence renew() gave since the last compaction

    // Every live routine by id, and by owner for stopping them with it. Routines that
    // wait on time sit in a queue by wake time, so a frame touches only those due;
    // conditions are polled each frame, as they must be.
    std::unordered_map<std::uint64_t, std::unique_ptr<RoutineState>> routines_;
    std::unordered_map<std::uint64_t, std::vector<RoutineState*>> routinesByOwner_;
    std::vector<WaitTicket> timeQueue_;  // a heap, soonest first
    std::vector<WaitTicket> conditionWaits_;
    std::vector<WaitTicket> endOfFrameWaits_;
    std::vector<std::uint64_t> retired_;
    std::size_t liveRoutines_ = 0;
    bool resumedRoutines_ = false;  // a routine went on from a wait in the last frame
    std::uint64_t nextRoutineId_ = 1;

    std::vector<DueDestruction> dueDestructions_;
    std::uint64_t nextDestructionOrder_ = 0;

    SceneTable scenes_;
    const SceneTable::Entry* activeScene_ = nullptr;
    const SceneTable::Entry* requestedScene_ = nullptr;
    std::vector<std::shared_ptr<SceneLoad>> pendingLoads_;

    std::vector<EngineSystem*> systems_;
    Time time_;
    Input input_;
    Resources resources_;
    Application application_;
    WallClock wallClock_;
    FrameClock frameClock_;
    Random random_;
    std::optional<bool> pendingFocus_;
    bool quitRequested_ = false;
    bool drawing_ = true;           // off for the frames of a window in the background
    bool drawOnlyChanges_ = false;  // the real loop's frames draw only after a change
    bool drew_ = false;             // whether the last frame drew
    std::uint64_t drawnAt_ = 0;     // Changes::count() when the last drawn frame was done
    std::uint64_t framesDrawn_ = 0;
    bool shutDown_ = false;
};

}  // namespace engine
