/*
 * Forwards a component's requests to its owner object and engine, and pairs a change of the
 * enabled flag with its hook; apart from the null-checked isActiveAndEnabled(), it needs an
 * attached owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Changes.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

Engine& Component::engine() const { return owner_->engine(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Changes::mark();
    Engine& e = engine();
    if (on) {
        e.enableIfDue(*this);
    } else if (enabledHookCalled_) {
        // Cleared before the hook runs, so deactivating the object from inside onDisable() does
        // not call it again.
        enabledHookCalled_ = false;
        Engine::guarded([this] { onDisable(); });
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

std::uint64_t Component::startRoutine(Routine routine) { return owner_->startRoutine(std::move(routine)); }

void Component::stopAllRoutines() { owner_->stopAllRoutines(); }

}  // namespace engine
