// The engine's scene objects and components: making, finding, activating, starting,
// updating and destroying them, and the scenes that build them. The routines are in
// EngineRoutines.cpp, the frame in EngineFrame.cpp and EngineRun.cpp.
#include "platform/core/Engine.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/base/Error.h"
#include "platform/core/Changes.h"
#include "platform/core/EngineRoutineState.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;

// "ui/popups/Box" gives "Box"; a path without a slash comes back whole.
std::string lastSegment(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

Engine::Engine() {
    gCurrent = this;
    application_.focused_ = true;
}

Engine::~Engine() {
    // Runs while current() can still return this engine, since quit and destroy hooks may ask for
    // it. The pointer is then cleared unless a newer engine has replaced it.
    shutdown();
    if (gCurrent == this) gCurrent = nullptr;
}

Engine& Engine::current() {
    if (!gCurrent) throw Error("no engine is running");
    return *gCurrent;
}

Engine* Engine::currentOrNull() { return gCurrent; }

// Hooks go through here so that an exception cannot unwind the loop calling them, which would skip
// the remaining components and leave flags such as inUpdatePass_ set.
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
    // The object's index in objects_, which lets destroyNow() remove it without a search. It must
    // be updated whenever the object moves in that vector.
    ref.slot_ = objects_.size();
    objects_.push_back(std::move(object));
    index_.insert(id, &ref);
    if (parent) ref.setParent(parent);
    return ref;
}

SceneObject& Engine::instantiate(std::string_view templatePath, Vec3 position, float rotation, SceneObject* parent) {
    auto tpl = resources_.get<ObjectTemplate>(templatePath);
    if (!tpl || !tpl->build) throw Error("no object template at \"" + std::string(templatePath) + "\"");
    // Holds back awake() until this function returns, so the hooks see the finished tree with its
    // position and rotation set. Inside another build they wait for the outermost scope.
    BuildScope scope(*this);
    SceneObject& root = createObject(lastSegment(templatePath), parent);
    tpl->build(root);
    root.transform().setPosition(position);
    root.transform().setLocalRotation(rotation);
    return root;
}

// Queues the object's id rather than a pointer, so an object that is gone or renewed by then is
// skipped, and a second request does no harm. A delay of 2 at game time 10 falls due at 12; zero
// or less sets destroyPending_ now, but the object lives until runDestructions().
void Engine::destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds <= 0.0f) object.destroyPending_ = true;
    dueDestructions_.push_back({time_.time() + std::max(0.0f, delaySeconds), nextDestructionOrder_++, object.id()});
}

void Engine::destroy(const ObjectHandle& handle, float delaySeconds) {
    if (SceneObject* o = handle.get()) destroy(*o, delaySeconds);
}

// Marks the root, because applySceneLoad() looks at roots alone when it chooses what to destroy;
// the whole tree therefore survives with it.
void Engine::dontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    root->surviveLoads_ = true;
}

// Makes an existing tree count as newly created: fresh ids, fresh component sequence numbers and
// no running routines. Entries queued under the old id, such as delayed destructions, no longer
// find the object.
void Engine::renew(SceneObject& object) {
    // Must come before the id changes, because routines are looked up by the owner's current id.
    stopRoutines(object);
    if (index_.find(object.id_) != &object) return;
    Changes::mark();
    index_.erase(object.id_);
    object.id_ = nextObjectId_++;
    index_.insert(object.id_, &object);
    object.destroyPending_ = false;
    for (auto& c : object.components_) {
        if (c->destroyed_) continue;
        // Remembers the first number handed out since the last restack; restackRenewed() uses it
        // to split old from renewed.
        if (renewedFrom_ == 0) renewedFrom_ = nextComponentSequence_;
        c->sequence_ = nextComponentSequence_++;
    }
    for (SceneObject* child : object.children_) renew(*child);
}

SceneObject* Engine::objectById(std::uint64_t id) const { return index_.find(id); }

// Removal moves the last object into the gap, so objects_ itself is in no useful order. Sorting a
// copy by id gives creation or renewal order, which makes the find functions return the oldest
// match. Each call copies and sorts the whole list.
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

// Scopes nest, and the outermost one runs the awakes. The list is swapped out first because an
// awake() may instantiate more, opening a new scope that fills pendingAwake_ again. A component
// queued twice is awoken once, since awakeIfDue() checks awoken_.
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
        // Set before the call, so an awake() that throws or toggles its own object is not run a
        // second time.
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
    // Walks by index and rereads the size, because a hook may add a component to this object and
    // move the vector's storage.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // During a build, components not yet awoken join the queue; those already awoken are just
        // enabled again.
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
            // Cleared first, so a hook that switches things off again does not cause a second
            // onDisable().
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

// Destroys a tree at once in three stages: unlink it from its parent and run the hooks, take the
// objects out of the index and list, then clear routines and component lists before the memory
// goes.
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
    // Keeps the objects alive to the end of this function, so that compactComponents() below can
    // still read the flags of their components.
    std::vector<std::unique_ptr<SceneObject>> freed;
    while (!stack.empty()) {
        SceneObject* cur = stack.back();
        stack.pop_back();
        for (SceneObject* child : cur->children_) stack.push_back(child);
        // An object no longer indexed under its id has already been removed, so its slot_ must not
        // be used.
        if (index_.find(cur->id()) != cur) continue;
        index_.erase(cur->id());
        const std::size_t slot = cur->slot_;
        freed.push_back(std::move(objects_[slot]));
        // Fills the gap with the last object: removing slot 1 of 5 moves the object from slot 4 to
        // slot 1 and corrects its slot_. If the removed object was last, popping is enough.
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
    // Destroy hooks may queue further destructions that are due at once, so the list is read again
    // after each round. The limit of 64 rounds stops an endless chain; what remains waits for the
    // next frame.
    for (int pass = 0; pass < 64; ++pass) {
        const double now = time_.time();
        std::vector<DueDestruction> due;
        std::vector<DueDestruction> later;
        for (const auto& d : dueDestructions_) (d.due <= now ? due : later).push_back(d);
        if (due.empty()) break;
        dueDestructions_.swap(later);
        // Earliest due time first, and order of request among equals, so hooks run in a
        // predictable order.
        std::sort(due.begin(), due.end(), [](const DueDestruction& a, const DueDestruction& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (const auto& d : due) {
            if (SceneObject* o = objectById(d.id)) destroyNow(*o);
        }
    }
}

// ---------------------------------------------------------------- scenes

void Engine::loadScene(int index) {
    const auto* entry = scenes_.byIndex(index);
    if (!entry) throw Error("no scene with build index " + std::to_string(index));
    // Just a request, applied at the end of step(). A later request in the same frame replaces it,
    // and a failed lookup leaves the earlier one in place.
    requestedScene_ = entry;
}

void Engine::loadScene(std::string_view name) {
    const auto* entry = scenes_.byName(name);
    if (!entry) throw Error("no scene named \"" + std::string(name) + "\"");
    requestedScene_ = entry;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(int index) {
    // Comes first so that an unknown scene throws before an operation is queued. Pending
    // operations are all completed together by the next applySceneLoad(), whichever scene was
    // requested last.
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

// Swaps the scene inside this call. Objects that do not survive loads are freed on return, so the
// caller must not touch them afterwards, its own component included.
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
    // Cleared before the work starts, so a load requested by a hook during this one is kept and
    // applied in a later frame.
    requestedScene_ = nullptr;
    time_.setAmbientFrameRate(0);
    // Destruction hooks may create objects (a burst as a piece goes); they go too.
    for (int pass = 0; pass < 16; ++pass) {
        // Ids, not pointers: a hook run for one root may already have freed another.
        std::vector<std::uint64_t> doomed;
        for (SceneObject* o : objectsInOrder()) {
            if (!o->parent() && !o->surviveLoads_) doomed.push_back(o->id());
        }
        if (doomed.empty()) break;
        for (std::uint64_t id : doomed) {
            if (SceneObject* o = objectById(id)) destroyNow(*o);
        }
    }
    // Drops entries whose object is gone; delayed destructions of surviving objects stay queued.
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
    // Set before the build, so code run by the build or by the awakes at the end of the scope can
    // already call reloadScene().
    activeScene_ = &entry;
    BuildScope scope(*this);
    entry.build(*this);
}

}  // namespace engine
