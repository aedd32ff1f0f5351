// A scene object: name, tag, active flag, parent and children, transform and
// components. Scene objects are owned by the engine; hold an ObjectHandle for one
// that may die.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectIndex.h"
#include "platform/core/Transform.h"

namespace engine {

class Engine;
class SceneObject;

// A weak reference to a scene object: get() answers nullptr once it is destroyed.
class ObjectHandle {
  public:
    ObjectHandle() = default;
    explicit ObjectHandle(SceneObject* object);
    // Inline: a board reaches its pieces through handles many times a frame.
    SceneObject* get() const { return index_ ? index_->find(id_) : nullptr; }
    SceneObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    std::uint64_t id() const { return id_; }
    friend bool operator==(const ObjectHandle& a, const ObjectHandle& b) { return a.id_ == b.id_; }

  private:
    const ObjectIndex* index_ = nullptr;  // its engine's
    std::uint64_t id_ = 0;
};

class SceneObject {
  public:
    SceneObject(Engine& engine, std::uint64_t id, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::uint64_t id() const { return id_; }
    Engine& engine() const { return engine_; }
    ObjectHandle handle() { return ObjectHandle(this); }

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_.assign(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Immediate: hooks of components that become active run before this returns.
    void setActive(bool active);

    SceneObject* parent() const { return parent_; }
    // Keeps the local transform unless keepWorldPosition is set.
    void setParent(SceneObject* parent, bool keepWorldPosition = false);
    const std::vector<SceneObject*>& children() const { return children_; }
    // A child by name, inactive ones included; "a/b" walks down the path.
    SceneObject* findChild(std::string_view path) const;
    // The first descendant (depth first) with this name, inactive ones included.
    SceneObject* findDescendant(std::string_view name) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool destroyPending() const { return destroyPending_; }

    template <typename T, typename... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }

    template <typename T>
    T* getComponent() const {
        // The exact type is what callers nearly always ask for, and comparing type
        // identities is much cheaper than a cast through the hierarchy.
        // The game is one program, so one type has one type_info object. The last
        // two types found are remembered: a piece is asked for the same few many times
        // a frame, and components are never freed before their object.
        for (const Found& f : found_) {
            if (f.type == &typeid(T) && !f.component->destroyed_) return static_cast<T*>(f.component);
        }
        for (const auto& c : components_) {
            if (!c->destroyed_ && &typeid(*c) == &typeid(T)) {
                found_[nextFound_] = Found{&typeid(T), c.get()};
                nextFound_ ^= 1u;
                return static_cast<T*>(c.get());
            }
        }
        for (const auto& c : components_) {
            if (!c->destroyed_ && isA<T>(*c)) return dynamic_cast<T*>(c.get());
        }
        return nullptr;
    }

    // This object first, then its descendants depth first.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (SceneObject* child : children_) {
            if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    std::uint64_t startRoutine(Routine routine);
    void stopAllRoutines();

  private:
    friend class Engine;
    // Whether a component is a T. A cast answers it by walking the class tree and
    // comparing type names, and the layout asks every object of a screen for kinds it
    // mostly lacks, every frame something moves: the answer is kept per dynamic type
    // (per thread, as the engine of a thread keeps to it).
    template <typename T>
    static bool isA(const Component& c) {
        thread_local std::vector<std::pair<const std::type_info*, bool>> known;
        const std::type_info* type = &typeid(c);
        for (const auto& [t, yes] : known) {
            if (t == type) return yes;
        }
        const bool yes = dynamic_cast<const T*>(&c) != nullptr;
        known.emplace_back(type, yes);
        return yes;
    }
    void attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive);

    template <typename T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_) {
            if (!c->destroyed_ && isA<T>(*c)) out.push_back(dynamic_cast<T*>(c.get()));
        }
        for (SceneObject* child : children_) child->collect<T>(out, includeInactive);
    }

    Engine& engine_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool surviveLoads_ = false;
    bool destroyPending_ = false;
    std::size_t slot_ = 0;  // place in the engine's list of objects
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    struct Found {
        const std::type_info* type = nullptr;
        Component* component = nullptr;
    };
    mutable Found found_[2];
    mutable unsigned nextFound_ = 0;
};

}  // namespace engine
