// The wall clock a test that plays a level reads: noon, its minutes and seconds those
// of the engine's unscaled time since *origin (since the engine's start without one).
// The level clock counts wall-clock seconds, so here it runs with the game's own time
// and every run of a test sees the same seconds.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace testsupport {

inline void noonClock(engine::Engine& e, const double* origin = nullptr) {
    e.wallClock().setSource([&e, origin] {
        const auto t = static_cast<std::int64_t>(e.time().unscaledTime() - (origin ? *origin : 0.0));
        engine::LocalDateTime d;
        d.hour = 12;
        d.minute = static_cast<int>(t / 60 % 60);
        d.second = static_cast<int>(t % 60);
        return d;
    });
}

}  // namespace testsupport
