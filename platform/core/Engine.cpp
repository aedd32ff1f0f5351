#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <thread>
#include <utility>

#include "platform/base/Error.h"
#include "platform/core/Changes.h"
#include "platform/core/Log.h"

namespace engine {

namespace detail {
RoutineSlot*& currentRoutineSlot() {
    static RoutineSlot* slot = nullptr;
    return slot;
}
}  // namespace detail

namespace {
Engine* gCurrent = nullptr;

std::string lastSegment(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

struct Engine::RoutineState {
    std::uint64_t id = 0;
    std::uint64_t owner = 0;
    Routine task;
    detail::RoutineSlot slot;
    double due = 0.0;
    std::int64_t suspendFrame = 0;
    std::uint64_t wait = 0;      // counts the waits, to tell a queued ticket is current
    std::size_t ownerIndex = 0;  // place in the owner's list
    bool killed = false;
    bool done = false;
};

Engine::Engine() {
    gCurrent = this;
    application_.focused_ = true;
}

Engine::~Engine() {
    shutdown();
    if (gCurrent == this) gCurrent = nullptr;
}

Engine& Engine::current() {
    if (!gCurrent) throw Error("no engine is running");
    return *gCurrent;
}

Engine* Engine::currentOrNull() { return gCurrent; }

void Engine::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::error(e.what());
    } catch (...) {
        Log::error("unknown failure");
    }
}

// ---------------------------------------------------------------- objects

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    Changes::mark();
    std::uint64_t id = nextObjectId_++;
    auto object = std::make_unique<SceneObject>(*this, id, std::move(name));
    SceneObject& ref = *object;
    ref.slot_ = objects_.size();
    objects_.push_back(std::move(object));
    index_.insert(id, &ref);
    if (parent) ref.setParent(parent);
    return ref;
}

SceneObject& Engine::instantiate(std::string_view templatePath, Vec3 position, float rotation, SceneObject* parent) {
    auto tpl = resources_.get<ObjectTemplate>(templatePath);
    if (!tpl || !tpl->build) throw Error("no object template at \"" + std::string(templatePath) + "\"");
    BuildScope scope(*this);
    SceneObject& root = createObject(lastSegment(templatePath), parent);
    tpl->build(root);
    root.transform().setPosition(position);
    root.transform().setLocalRotation(rotation);
    return root;
}

void Engine::destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds <= 0.0f) object.destroyPending_ = true;
    dueDestructions_.push_back({time_.time() + std::max(0.0f, delaySeconds), nextDestructionOrder_++, object.id()});
}

void Engine::destroy(const ObjectHandle& handle, float delaySeconds) {
    if (SceneObject* o = handle.get()) destroy(*o, delaySeconds);
}

void Engine::dontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    root->surviveLoads_ = true;
}

void Engine::renew(SceneObject& object) {
    stopRoutines(object);
    if (index_.find(object.id_) != &object) return;
    Changes::mark();
    index_.erase(object.id_);
    object.id_ = nextObjectId_++;
    index_.insert(object.id_, &object);
    object.destroyPending_ = false;
    for (auto& c : object.components_) {
        if (c->destroyed_) continue;
        if (renewedFrom_ == 0) renewedFrom_ = nextComponentSequence_;
        c->sequence_ = nextComponentSequence_++;
    }
    for (SceneObject* child : object.children_) renew(*child);
}

SceneObject* Engine::objectById(std::uint64_t id) const { return index_.find(id); }

std::vector<SceneObject*> Engine::objectsInOrder() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_) out.push_back(o.get());
    std::sort(out.begin(), out.end(), [](SceneObject* a, SceneObject* b) { return a->id() < b->id(); });
    return out;
}

// The first match in creation order is the one of lowest id: one pass over the
// objects finds it without putting them all in order first.
SceneObject* Engine::find(std::string_view name) const {
    SceneObject* first = nullptr;
    for (const auto& o : objects_) {
        if ((!first || o->id() < first->id()) && o->activeInHierarchy() && o->name() == name) first = o.get();
    }
    return first;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    SceneObject* first = nullptr;
    for (const auto& o : objects_) {
        if ((!first || o->id() < first->id()) && o->activeInHierarchy() && o->tag() == tag) first = o.get();
    }
    return first;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : objectsInOrder()) {
        if (o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
    }
    return out;
}

Engine::BuildScope::BuildScope(Engine& e) : engine_(e) { ++engine_.buildDepth_; }

Engine::BuildScope::~BuildScope() {
    if (--engine_.buildDepth_ > 0) return;
    std::vector<Component*> due;
    due.swap(engine_.pendingAwake_);
    std::sort(due.begin(), due.end(), [](Component* a, Component* b) { return a->sequence_ < b->sequence_; });
    for (Component* c : due) {
        if (!c->destroyed_) engine_.awakeIfDue(*c);
    }
}

// ---------------------------------------------------------------- components

void Engine::registerComponent(Component& c) {
    Changes::mark();
    c.sequence_ = nextComponentSequence_++;
    components_.push_back(&c);
    updating_.push_back(&c);
    if (!c.owner_->activeInHierarchy()) return;
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(&c);
    } else {
        awakeIfDue(c);
    }
}

void Engine::awakeIfDue(Component& c) {
    if (c.destroyed_ || !c.owner_->activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded([&] { c.awake(); });
    }
    enableIfDue(c);
}

void Engine::enableIfDue(Component& c) {
    if (c.destroyed_ || !c.awoken_ || !c.enabled_ || c.enabledHookCalled_ || !c.owner_->activeInHierarchy()) return;
    c.enabledHookCalled_ = true;
    c.activationStamp_ = ++activationCounter_;
    // Only what can start waits for the next start pass: a component on an inactive
    // object (a hidden panel) comes back here when it is shown.
    if (!c.started_) pendingStart_.push_back(&c);
    guarded([&] { c.onEnable(); });
}

void Engine::objectActivated(SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (buildDepth_ > 0 && !c.awoken_) {
            pendingAwake_.push_back(&c);
        } else {
            awakeIfDue(c);
        }
    }
}

void Engine::objectDeactivated(SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.enabledHookCalled_) {
            c.enabledHookCalled_ = false;
            guarded([&] { c.onDisable(); });
        }
    }
}

void Engine::runStarts() {
    if (pendingStart_.empty()) return;
    auto byCreation = [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; };
    // The pass's list is a member, so that a component destroyed by a start() leaves
    // a null in it (compactComponents) rather than a pointer to freed memory.
    std::vector<Component*>& due = starting_;
    due.swap(pendingStart_);
    std::stable_sort(due.begin(), due.end(), byCreation);
    for (std::size_t i = 0; i < due.size(); ++i) {
        Component* c = due[i];
        if (!c || c->destroyed_ || c->started_ || !c->awoken_ || !c->enabled_ || !c->owner_->activeInHierarchy())
            continue;
        c->started_ = true;
        const std::uint64_t at = c->sequence_;
        guarded([&] { c->start(); });
        if (pendingStart_.empty()) continue;
        // What this start made ready starts in this pass when it comes later in
        // creation order (as it would in one pass over every component in that
        // order); what comes earlier waits for the next frame's.
        auto later = std::stable_partition(pendingStart_.begin(), pendingStart_.end(),
                                           [at](const Component* p) { return p->sequence_ <= at; });
        if (later == pendingStart_.end()) continue;
        std::vector<Component*> more(later, pendingStart_.end());
        pendingStart_.erase(later, pendingStart_.end());
        std::stable_sort(more.begin(), more.end(), byCreation);
        std::vector<Component*> rest;
        for (std::size_t j = i + 1; j < due.size(); ++j) {
            if (due[j]) rest.push_back(due[j]);
        }
        due.resize(i + 1);
        std::merge(rest.begin(), rest.end(), more.begin(), more.end(), std::back_inserter(due), byCreation);
    }
    due.clear();
}

void Engine::runUpdates() {
    restackRenewed();
    updatePassStamp_ = activationCounter_;
    inUpdatePass_ = true;
    // Components added by an update wait for the next frame's.
    const std::size_t n = updating_.size();
    bool lapsed = false;
    for (std::size_t i = 0; i < n && i < updating_.size(); ++i) {
        Component* c = updating_[i];
        if (c->updateOff_) {
            lapsed = true;
            continue;
        }
        if (c->destroyed_ || !c->started_ || !c->enabled_) continue;
        if (!c->owner_->activeInHierarchy() || c->activationStamp_ > updatePassStamp_) continue;
        guarded([&] { c->update(); });
    }
    inUpdatePass_ = false;
    if (lapsed) std::erase_if(updating_, [](Component* c) { return c->updateOff_; });
}

void Engine::compactComponents() {
    // A still screen destroys nothing: its frames need not visit every component.
    if (destroyedSinceCompaction_ > 0) {
        destroyedSinceCompaction_ = 0;
        auto dead = [](Component* c) { return c->destroyed_; };
        std::erase_if(components_, dead);
        std::erase_if(updating_, dead);
        std::erase_if(pendingStart_, dead);
        std::erase_if(pendingAwake_, dead);
        for (Component*& c : starting_) {
            if (c && c->destroyed_) c = nullptr;
        }
    }
    restackRenewed();
}

void Engine::restackRenewed() {
    if (renewedFrom_ == 0 || inUpdatePass_) return;
    // Renewed components move behind the rest, in their new order; the others keep theirs.
    const std::uint64_t from = renewedFrom_;
    renewedFrom_ = 0;
    auto restack = [from](std::vector<Component*>& list) {
        auto late =
            std::stable_partition(list.begin(), list.end(), [from](Component* c) { return c->sequence_ < from; });
        std::sort(late, list.end(), [](Component* a, Component* b) { return a->sequence_ < b->sequence_; });
    };
    restack(components_);
    restack(updating_);  // the same order, as it holds a part of the same components
}

// ---------------------------------------------------------------- destruction

void Engine::destroyTree(SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        if (c.enabledHookCalled_) {
            c.enabledHookCalled_ = false;
            guarded([&] { c.onDisable(); });
        }
        if (c.awoken_) guarded([&] { c.onDestroy(); });
        c.destroyed_ = true;
        ++destroyedSinceCompaction_;
    }
    stopRoutines(o);
    std::vector<SceneObject*> children = o.children_;
    for (SceneObject* child : children) destroyTree(*child);
}

void Engine::destroyNow(SceneObject& o) {
    Changes::mark();
    if (o.parent_) {
        auto& siblings = o.parent_->children_;
        std::erase(siblings, &o);
        o.parent_ = nullptr;
    }
    destroyTree(o);
    // The objects are freed only after the routines that may still hold them are gone.
    std::vector<SceneObject*> stack{&o};
    std::vector<std::unique_ptr<SceneObject>> freed;
    while (!stack.empty()) {
        SceneObject* cur = stack.back();
        stack.pop_back();
        for (SceneObject* child : cur->children_) stack.push_back(child);
        if (index_.find(cur->id()) != cur) continue;
        index_.erase(cur->id());
        const std::size_t slot = cur->slot_;
        freed.push_back(std::move(objects_[slot]));
        if (slot + 1 != objects_.size()) {
            objects_[slot] = std::move(objects_.back());
            objects_[slot]->slot_ = slot;
        }
        objects_.pop_back();
    }
    sweepRoutines();
    compactComponents();
}

void Engine::runDestructions() {
    for (int pass = 0; pass < 64; ++pass) {
        const double now = time_.time();
        std::vector<DueDestruction> due;
        std::vector<DueDestruction> later;
        for (const auto& d : dueDestructions_) (d.due <= now ? due : later).push_back(d);
        if (due.empty()) break;
        dueDestructions_.swap(later);
        std::sort(due.begin(), due.end(), [](const DueDestruction& a, const DueDestruction& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (const auto& d : due) {
            if (SceneObject* o = objectById(d.id)) destroyNow(*o);
        }
    }
}

// ---------------------------------------------------------------- routines

std::uint64_t Engine::startRoutine(SceneObject& owner, Routine routine) {
    if (!routine.valid()) return 0;
    auto state = std::make_unique<RoutineState>();
    state->id = nextRoutineId_++;
    state->owner = owner.id();
    state->task = std::move(routine);
    RoutineState& ref = *state;
    routines_.emplace(ref.id, std::move(state));
    auto& mine = routinesByOwner_[ref.owner];
    ref.ownerIndex = mine.size();
    mine.push_back(&ref);
    ++liveRoutines_;
    resume(ref, ref.task.handle());
    return ref.id;
}

void Engine::retire(RoutineState& r, bool killed) {
    const bool live = !r.done && !r.killed;
    (killed ? r.killed : r.done) = true;
    if (!live) return;
    --liveRoutines_;
    retired_.push_back(r.id);
}

void Engine::resume(RoutineState& r, std::coroutine_handle<> h) {
    detail::RoutineSlot*& slot = detail::currentRoutineSlot();
    detail::RoutineSlot* previous = slot;
    slot = &r.slot;
    r.slot.request = WaitRequest{};
    r.slot.resumePoint = {};
    try {
        h.resume();
    } catch (const std::exception& e) {
        Log::error(e.what());
        retire(r, false);
    }
    slot = previous;
    if (r.task.done()) {
        retire(r, false);
        if (auto error = r.task.handle().promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::error(e.what());
            } catch (...) {
                Log::error("unknown failure in a routine");
            }
        }
        return;
    }
    if (!r.slot.resumePoint) {
        // Suspended on something that is not one of our waits: it can never resume.
        Log::error("a routine waited on something the engine cannot resume");
        retire(r, false);
        return;
    }
    if (r.done || r.killed) return;  // stopped from inside itself
    r.suspendFrame = time_.frameCount();
    const WaitTicket ticket{0.0, r.id, ++r.wait};
    switch (r.slot.request.kind) {
        case WaitRequest::Kind::Seconds:
            r.due = time_.time() + r.slot.request.seconds;
            timeQueue_.push_back(ticket);
            timeQueue_.back().due = r.due;
            std::push_heap(timeQueue_.begin(), timeQueue_.end(), LaterDue{});
            break;
        case WaitRequest::Kind::Until:
            conditionWaits_.push_back(ticket);
            break;
        case WaitRequest::Kind::EndOfFrame:
            endOfFrameWaits_.push_back(ticket);
            break;
        case WaitRequest::Kind::None:
            break;  // never resumes, as before it was queued anywhere
    }
}

Engine::RoutineState* Engine::waiting(const WaitTicket& t) const {
    auto it = routines_.find(t.id);
    if (it == routines_.end()) return nullptr;
    RoutineState* r = it->second.get();
    return (r->done || r->killed || r->wait != t.wait) ? nullptr : r;
}

void Engine::resumeRoutines(bool endOfFrame) {
    auto byStart = [](const WaitTicket& a, const WaitTicket& b) { return a.id < b.id; };
    if (endOfFrame) {
        std::vector<WaitTicket> due;
        due.swap(endOfFrameWaits_);
        std::sort(due.begin(), due.end(), byStart);
        for (const WaitTicket& t : due) {
            if (RoutineState* r = waiting(t)) {
                resumedRoutines_ = true;
                resume(*r, r->slot.resumePoint);
            }
        }
        sweepRoutines();
        return;
    }
    // What is due this frame, then resumed in start order. A routine that began its
    // wait in this very frame waits for the next one, even for no time at all.
    const double now = time_.time();
    const std::int64_t frame = time_.frameCount();
    std::vector<WaitTicket> due;
    std::vector<WaitTicket> held;
    while (!timeQueue_.empty() && timeQueue_.front().due <= now) {
        std::pop_heap(timeQueue_.begin(), timeQueue_.end(), LaterDue{});
        const WaitTicket t = timeQueue_.back();
        timeQueue_.pop_back();
        if (RoutineState* r = waiting(t)) (r->suspendFrame < frame ? due : held).push_back(t);
    }
    std::vector<WaitTicket> conditions;
    conditions.swap(conditionWaits_);
    for (const WaitTicket& t : conditions) {
        if (RoutineState* r = waiting(t)) (r->suspendFrame < frame ? due : conditionWaits_).push_back(t);
    }
    std::sort(due.begin(), due.end(), byStart);
    for (const WaitTicket& t : due) {
        RoutineState* r = waiting(t);
        if (!r) continue;
        const WaitRequest& w = r->slot.request;
        if (w.kind == WaitRequest::Kind::Until) {
            bool ready = false;
            try {
                ready = !w.ready || w.ready();
            } catch (const std::exception& e) {
                Log::error(e.what());
                retire(*r, false);
                continue;
            }
            if (!ready) {
                conditionWaits_.push_back(t);
                continue;
            }
        }
        resumedRoutines_ = true;
        resume(*r, r->slot.resumePoint);
    }
    for (const WaitTicket& t : held) {
        timeQueue_.push_back(t);
        std::push_heap(timeQueue_.begin(), timeQueue_.end(), LaterDue{});
    }
    sweepRoutines();
}

void Engine::sweepRoutines() {
    if (detail::currentRoutineSlot()) return;  // never free a frame while one runs
    if (retired_.empty()) return;
    std::vector<std::uint64_t> ids;
    ids.swap(retired_);
    // Frames are freed after the books are straight: their locals' destructors may
    // start or stop routines.
    std::vector<std::unique_ptr<RoutineState>> freed;
    freed.reserve(ids.size());
    for (std::uint64_t id : ids) {
        auto it = routines_.find(id);
        if (it == routines_.end()) continue;
        RoutineState& r = *it->second;
        auto owner = routinesByOwner_.find(r.owner);
        if (owner != routinesByOwner_.end()) {
            auto& list = owner->second;
            list[r.ownerIndex] = list.back();
            list[r.ownerIndex]->ownerIndex = r.ownerIndex;
            list.pop_back();
            if (list.empty()) routinesByOwner_.erase(owner);
        }
        freed.push_back(std::move(it->second));
        routines_.erase(it);
    }
}

void Engine::stopRoutines(const SceneObject& owner) {
    auto it = routinesByOwner_.find(owner.id());
    if (it == routinesByOwner_.end()) return;
    for (RoutineState* r : it->second) retire(*r, true);
}

void Engine::stopRoutine(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it != routines_.end()) retire(*it->second, true);
}

bool Engine::routineRunning(std::uint64_t id) const {
    auto it = routines_.find(id);
    return it != routines_.end() && !it->second->done && !it->second->killed;
}

std::size_t Engine::routineCount() const { return liveRoutines_; }

// ---------------------------------------------------------------- scenes

void Engine::loadScene(int index) {
    const auto* entry = scenes_.byIndex(index);
    if (!entry) throw Error("no scene with build index " + std::to_string(index));
    requestedScene_ = entry;
}

void Engine::loadScene(std::string_view name) {
    const auto* entry = scenes_.byName(name);
    if (!entry) throw Error("no scene named \"" + std::string(name) + "\"");
    requestedScene_ = entry;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    loadScene(index);
    auto op = std::make_shared<SceneLoad>();
    pendingLoads_.push_back(op);
    return op;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(std::string_view name) {
    loadScene(name);
    auto op = std::make_shared<SceneLoad>();
    pendingLoads_.push_back(op);
    return op;
}

void Engine::reloadScene() {
    if (!activeScene_) throw Error("no scene is loaded");
    requestedScene_ = activeScene_;
}

void Engine::loadSceneNow(int index) {
    loadScene(index);
    applySceneLoad();
}

void Engine::loadSceneNow(std::string_view name) {
    loadScene(name);
    applySceneLoad();
}

void Engine::applySceneLoad() {
    if (!requestedScene_) return;
    const SceneTable::Entry* entry = requestedScene_;
    requestedScene_ = nullptr;
    time_.setAmbientFrameRate(0);
    // Destruction hooks may create objects (a burst as a piece goes); they go too.
    for (int pass = 0; pass < 16; ++pass) {
        std::vector<std::uint64_t> doomed;
        for (SceneObject* o : objectsInOrder()) {
            if (!o->parent() && !o->surviveLoads_) doomed.push_back(o->id());
        }
        if (doomed.empty()) break;
        for (std::uint64_t id : doomed) {
            if (SceneObject* o = objectById(id)) destroyNow(*o);
        }
    }
    std::erase_if(dueDestructions_, [this](const DueDestruction& d) { return objectById(d.id) == nullptr; });
    buildScene(*entry);
    for (auto& op : pendingLoads_) {
        op->isDone = true;
        op->progress = 1.0f;
    }
    pendingLoads_.clear();
    for (EngineSystem* s : systems_) guarded([&] { s->sceneLoaded(*this); });
}

void Engine::buildScene(const SceneTable::Entry& entry) {
    activeScene_ = &entry;
    BuildScope scope(*this);
    entry.build(*this);
}

// ---------------------------------------------------------------- the frame

void Engine::addSystem(EngineSystem* system) { systems_.push_back(system); }

void Engine::removeSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::step(float frameTime) {
    time_.advance(std::max(0.0f, frameTime));
    if (input_.hasQueued()) Changes::mark();
    input_.beginFrame();
    if (pendingFocus_) {
        bool focused = *pendingFocus_;
        pendingFocus_.reset();
        if (focused != application_.focused_) {
            application_.focused_ = focused;
            Changes::mark();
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
    sweepRoutines();
    compactComponents();
    applySceneLoad();
}

void FrameHost::waitEvents(Engine&, double seconds) { Changes::waitUntilWoken(seconds); }

double Engine::secondsToNextDue() {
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
    shutDown_ = true;
    std::vector<Component*> all = components_;
    for (Component* c : all) {
        if (!c->destroyed_ && c->awoken_) guarded([&] { c->onApplicationQuit(); });
    }
    for (EngineSystem* s : systems_) guarded([&] { s->applicationQuit(*this); });
    for (int pass = 0; pass < 16 && !objects_.empty(); ++pass) {
        std::vector<std::uint64_t> roots;
        for (SceneObject* o : objectsInOrder()) {
            if (!o->parent()) roots.push_back(o->id());
        }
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
