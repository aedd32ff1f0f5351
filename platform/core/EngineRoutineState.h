// A routine as the engine keeps it, for the engine's own sources: the objects'
// (whose end stops their routines), the routines' and the frame's (whose shutdown
// clears them) all need it complete.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace engine {

struct Engine::RoutineState {
    std::uint64_t id = 0;
    std::uint64_t owner = 0;
    Routine task;
    detail::RoutineSlot slot;
    double due = 0.0;
    std::int64_t suspendFrame = 0;
    std::uint64_t wait = 0;      // counts the waits, to tell a queued ticket is current
    std::size_t ownerIndex = 0;  // place in the owner's list
    bool killed = false;
    bool done = false;
};

}  // namespace engine
