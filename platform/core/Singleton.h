// First copy wins: the first component of a kind made in the process becomes the
// instance and survives scene changes; later copies destroy their own object.
#pragma once

#include "platform/core/Engine.h"

namespace engine {

// Call from awake(). Returns true when self is (now) the instance.
template <typename T>
bool claimSingleton(T*& instance, T& self, bool surviveSceneChanges = true) {
    if (instance && instance != &self) {
        self.engine().destroy(self.gameObject());
        return false;
    }
    instance = &self;
    if (surviveSceneChanges) self.engine().dontDestroyOnLoad(self.gameObject());
    return true;
}

// Call from onDestroy().
template <typename T>
void releaseSingleton(T*& instance, T& self) {
    if (instance == &self) instance = nullptr;
}

}  // namespace engine
