// Whether the device can reach the internet, as the game reads it. The status comes
// from the reachability checker of the process (ReachabilityChecker.h); without one
// running the status stays check pending, which counts as no connection.
#pragma once

#include <string_view>

namespace engine {

enum class ReachabilityStatus {
    kCheckPending,      // no check has answered yet
    kNoNameResolution,  // the check did not get through (name not resolved, no route, time-out)
    kCaptivePortal,     // something answered, but not with the no-content reply
    kConnected,         // the no-content reply came back
};

std::string_view toString(ReachabilityStatus status);

class Reachability {
  public:
    // The current status of the running checker; kCheckPending without one.
    static ReachabilityStatus status();
    // Only connected counts as a connection.
    static bool connected() { return status() == ReachabilityStatus::kConnected; }
};

}  // namespace engine
