// What the game may ask of the network-reachability checker: its current status.
// The checker itself binds here when it starts; until one is bound the status is
// "check pending", which the game treats as offline.
#pragma once

namespace engine {

class Reachability {
  public:
    enum class Status { kCheckPending, kNoNameResolution, kCaptivePortal, kConnected };

    virtual ~Reachability() = default;
    virtual Status status() const = 0;

    // The checker in force, or nullptr to unbind. Not owned.
    static void bind(const Reachability* checker) { bound_ = checker; }
    static Status currentStatus() { return bound_ ? bound_->status() : Status::kCheckPending; }

  private:
    static inline const Reachability* bound_ = nullptr;
};

}  // namespace engine
