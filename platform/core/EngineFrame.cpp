// One frame of the engine, in the order Engine.h gives; the headless loop, and the end
// of a run. The real loop is in EngineRun.cpp.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Changes.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRoutineState.h"

namespace engine {

// Moves the game forward one frame at a time, tells the idle loop how long it may wait, and takes
// the engine down. Time advances before anything else in step(), so updates, routines and
// destructions in a frame share one clock. Hooks run behind guarded(), which lets the rest of the
// frame go on after one throws. Changes::count() links the parts: whatever marks a change before
// the render test gets the frame drawn.
void Engine::addSystem(EngineSystem* system) { systems_.push_back(system); }

void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::step(float frameTime) {
    time_.advance(std::max(0.0f, frameTime));
    if (input_.hasQueued()) Changes::mark();
    input_.beginFrame();
    if (pendingFocus_) {
        bool focused = *pendingFocus_;
        // Cleared before the hooks run, so a focus change queued by one of them is kept for the
        // next frame.
        pendingFocus_.reset();
        if (focused != application_.focused_) {
            application_.focused_ = focused;
            Changes::mark();
            // A copy, because onFocus may create components and so grow components_ during the
            // loop.
            std::vector<Component*> listeners = components_;
            for (Component* c : listeners) {
                if (!c->destroyed_ && c->isActiveAndEnabled() && c->awoken_) guarded([&] { c->onFocus(focused); });
            }
            for (EngineSystem* s : systems_) guarded([&] { s->focusChanged(*this, focused); });
        }
    }
    for (EngineSystem* s : systems_) guarded([&] { s->afterEvents(*this); });
    runStarts();
    runUpdates();
    resumeRoutines(false);
    for (EngineSystem* s : systems_) guarded([&] { s->lateUpdate(*this); });
    // With drawOnlyChanges_ set, a count of 42 against a drawnAt_ of 41 draws; 42 against 42 skips
    // the render.
    drew_ = drawing_ && (!drawOnlyChanges_ || Changes::count() != drawnAt_);
    if (drew_) {
        for (EngineSystem* s : systems_) guarded([&] { s->render(*this); });
        // What the drawing itself settled (the UI's layout) is in this picture.
        drawnAt_ = Changes::count();
        ++framesDrawn_;
    }
    resumeRoutines(true);
    for (EngineSystem* s : systems_) guarded([&] { s->endOfFrame(*this); });
    runDestructions();
    // Catches routines retired since the sweep inside resumeRoutines(true), such as those stopped
    // by an endOfFrame hook.
    sweepRoutines();
    compactComponents();
    applySceneLoad();
}

void FrameHost::waitEvents(Engine&, double seconds) { Changes::waitUntilWoken(seconds); }

double Engine::secondsToNextDue() {
    // Both reads use up what they return, even when the early return follows, so call this once
    // per wait.
    const double asked = time_.takeWake();
    const bool resumed = std::exchange(resumedRoutines_, false);
    // A condition is only known by asking it, frame after frame.
    if (!endOfFrameWaits_.empty() || requestedScene_ || !conditionWaits_.empty() || resumed) return 0.0;
    double due = -1.0;
    auto sooner = [&due](double at) {
        if (due < 0.0 || at < due) due = at;
    };
    for (const auto& d : dueDestructions_) sooner(d.due);
    if (!timeQueue_.empty()) sooner(timeQueue_.front().due);
    // Routines and destructions wait on scaled time; a stopped clock brings none due.
    double seconds =
        due < 0.0 || time_.timeScale() <= 0.0f ? -1.0 : std::max(0.0, (due - time_.time()) / time_.timeScale());
    // Scaled waits are turned into real seconds above: due at 12 with the time at 10 and a scale
    // of 0.5 gives 4. The asked wake is taken unscaled.
    if (asked >= 0.0 && (seconds < 0.0 || asked < seconds)) seconds = asked;
    return seconds;
}

void Engine::runFixedStep(FrameHost& host, float frameTime) {
    while (!quitRequested_) {
        host.pollEvents(*this);
        if (quitRequested_) break;
        step(frameTime);
        host.present(*this);
    }
}

void Engine::shutdown() {
    if (shutDown_) return;
    // Set first, so a hook that calls shutdown() again returns at once.
    shutDown_ = true;
    std::vector<Component*> all = components_;
    for (Component* c : all) {
        if (!c->destroyed_ && c->awoken_) guarded([&] { c->onApplicationQuit(); });
    }
    for (EngineSystem* s : systems_) guarded([&] { s->applicationQuit(*this); });
    // onDestroy may create objects, hence further passes; the limit stops a chain that never ends.
    for (int pass = 0; pass < 16 && !objects_.empty(); ++pass) {
        std::vector<std::uint64_t> roots;
        for (SceneObject* o : objectsInOrder()) {
            if (!o->parent()) roots.push_back(o->id());
        }
        // Looked up by id, since destroying one root may already have removed another.
        for (std::uint64_t id : roots) {
            if (SceneObject* o = objectById(id)) destroyNow(*o);
        }
    }
    routines_.clear();
    routinesByOwner_.clear();
    timeQueue_.clear();
    conditionWaits_.clear();
    endOfFrameWaits_.clear();
    retired_.clear();
    liveRoutines_ = 0;
    dueDestructions_.clear();
}

}  // namespace engine
