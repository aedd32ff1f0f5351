// What the game may ask of the network-reachability checker: its current status.
// The checker itself binds here while it runs; until one is bound the status is
// "check pending", which the game treats as offline.
#pragma once

#include "platform/core/Locator.h"

namespace engine {

class Reachability : public Locator<const Reachability> {
  public:
    enum class Status { kCheckPending, kNoNameResolution, kCaptivePortal, kConnected };

    virtual ~Reachability() = default;
    virtual Status status() const = 0;

    static Status currentStatus() {
        const Reachability* bound = currentOrNull();
        return bound ? bound->status() : Status::kCheckPending;
    }
};

}  // namespace engine
