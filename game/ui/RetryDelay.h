// The retries of a load that failed: the first goes at once, later ones wait 1, 2,
// 4 ... seconds, never more than 64, so a service that is down (or a device offline)
// is asked about once a minute rather than every frame. A success starts the count
// again.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

class RetryDelay {
  public:
    static constexpr float kLongestSeconds = 64.0f;

    // Seconds to wait before the retry of the failure just seen.
    float next() {
        const float delay = failures_ == 0 ? 0.0f : wait_;
        if (failures_ > 0) wait_ = wait_ * 2.0f < kLongestSeconds ? wait_ * 2.0f : kLongestSeconds;
        ++failures_;
        return delay;
    }
    void reset() {
        failures_ = 0;
        wait_ = 1.0f;
    }

    // After a failure: runs load now or after the pause, in a routine of owner (so a
    // retry ends with the object that asked for it).
    void retry(engine::Component& owner, std::function<void()> load) {
        const float delay = next();
        if (delay <= 0.0f) {
            load();
        } else {
            owner.startRoutine(after(delay, std::move(load)));
        }
    }

  private:
    static engine::Routine after(float seconds, std::function<void()> load) {
        co_await engine::Wait::seconds(seconds);
        load();
    }

    int failures_ = 0;
    float wait_ = 1.0f;
};
