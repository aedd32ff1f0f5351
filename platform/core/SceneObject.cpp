/*
 * Links scene objects into a tree and keeps each one's effective active state in step with its
 * ancestors. setActive and setParent both end in refreshActiveInHierarchy, which tells the engine
 * of a flip and then walks down the children. Components and routines are handed on to the engine.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Changes.h"
#include "platform/core/Engine.h"

namespace engine {

ObjectHandle::ObjectHandle(SceneObject* object)
    : index_(object ? &object->engine().index_ : nullptr), id_(object ? object->id() : 0) {}

SceneObject::SceneObject(Engine& engine, std::uint64_t id, std::string name)
    : engine_(engine), id_(id), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::attach(std::unique_ptr<Component> component) {
    // The owner is set before registerComponent, so the engine receives a component that already
    // knows its object.
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    engine_.registerComponent(ref);
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Changes::mark();
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // No flip means the subtree keeps its state: a child with activeSelf_ false stays inactive
    // when its parent is switched on, and the walk stops there.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        engine_.objectActivated(*this);
    } else {
        engine_.objectDeactivated(*this);
    }
    // Iterates over a copy, as a change to children_ during the walk would invalidate the loop.
    std::vector<SceneObject*> kids = children_;
    for (SceneObject* child : kids) child->refreshActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == parent_ || parent == this) return;
    Changes::mark();
    // Read before the parent changes, since the world position is worked out through the parents.
    Vec3 world = transform_.position();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPosition) transform_.setPosition(world);
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* child : cur->children_) {
            if (child->name_ == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    // An empty path never leaves this object and gives nullptr; "a/" gives the child "a".
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::findDescendant(std::string_view name) const {
    for (SceneObject* child : children_) {
        if (child->name_ == name) return child;
        if (SceneObject* d = child->findDescendant(name)) return d;
    }
    return nullptr;
}

std::uint64_t SceneObject::startRoutine(Routine routine) { return engine_.startRoutine(*this, std::move(routine)); }

void SceneObject::stopAllRoutines() { engine_.stopRoutines(*this); }

}  // namespace engine
