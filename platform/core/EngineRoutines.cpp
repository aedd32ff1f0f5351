// The engine's routines: started, resumed when their wait is over, stopped with their
// owner or by id.
#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/EngineRoutineState.h"
#include "platform/core/Log.h"

namespace engine {

namespace detail {
// Runs coroutines as routines owned by scene objects. resume() lets a body run to its next wait,
// reads the request it left in the current slot, and files a ticket in the time heap, the
// condition list or the end-of-frame list. resumeRoutines() takes tickets out again and passes
// those still current back to resume(). Stopping or finishing only marks a routine through
// retire(); sweepRoutines() frees it later, when no body is running.
RoutineSlot*& currentRoutineSlot() {
    static RoutineSlot* slot = nullptr;
    return slot;
}
}  // namespace detail

std::uint64_t Engine::startRoutine(SceneObject& owner, Routine routine) {
    // Ids count up from 1, so 0 means that nothing was started.
    if (!routine.valid()) return 0;
    auto state = std::make_unique<RoutineState>();
    state->id = nextRoutineId_++;
    state->owner = owner.id();
    state->task = std::move(routine);
    RoutineState& ref = *state;
    routines_.emplace(ref.id, std::move(state));
    auto& mine = routinesByOwner_[ref.owner];
    ref.ownerIndex = mine.size();
    mine.push_back(&ref);
    ++liveRoutines_;
    // The body runs at once, up to its first wait, and may already be over when the id is
    // returned. The books are filled in beforehand so that it can start or stop routines, itself
    // included.
    resume(ref, ref.task.handle());
    return ref.id;
}

void Engine::retire(RoutineState& r, bool killed) {
    // Read before the flag is set, so a routine retired twice is counted down and listed for the
    // sweep once only. The state stays allocated, since callers up the stack may still hold r.
    const bool live = !r.done && !r.killed;
    (killed ? r.killed : r.done) = true;
    if (!live) return;
    --liveRoutines_;
    retired_.push_back(r.id);
}

void Engine::resume(RoutineState& r, std::coroutine_handle<> h) {
    detail::RoutineSlot*& slot = detail::currentRoutineSlot();
    // Kept and put back afterwards, because a body may start another routine and so nest a
    // resume() in this one.
    detail::RoutineSlot* previous = slot;
    slot = &r.slot;
    // Emptied before the body runs, so that a resume point found afterwards belongs to this
    // suspension and not to the last one.
    r.slot.request = WaitRequest{};
    r.slot.resumePoint = {};
    try {
        h.resume();
    } catch (const std::exception& e) {
        Log::error(e.what());
        retire(r, false);
    }
    slot = previous;
    if (r.task.done()) {
        retire(r, false);
        // A failure in the body is held in the promise; it is logged here and ends this routine
        // alone.
        if (auto error = r.task.handle().promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::error(e.what());
            } catch (...) {
                Log::error("unknown failure in a routine");
            }
        }
        return;
    }
    if (!r.slot.resumePoint) {
        // Suspended on something that is not one of our waits: it can never resume.
        Log::error("a routine waited on something the engine cannot resume");
        retire(r, false);
        return;
    }
    if (r.done || r.killed) return;  // stopped from inside itself
    r.suspendFrame = time_.frameCount();
    // The raised wait number outdates earlier tickets: once r.wait is 3, a ticket still carrying 2
    // is turned down by waiting().
    const WaitTicket ticket{0.0, r.id, ++r.wait};
    switch (r.slot.request.kind) {
        case WaitRequest::Kind::Seconds:
            // Measured in game time: a wait of 1.5 begun at 5.0 is due at 6.5.
            r.due = time_.time() + r.slot.request.seconds;
            timeQueue_.push_back(ticket);
            timeQueue_.back().due = r.due;
            std::push_heap(timeQueue_.begin(), timeQueue_.end(), LaterDue{});
            break;
        case WaitRequest::Kind::Until:
            conditionWaits_.push_back(ticket);
            break;
        case WaitRequest::Kind::EndOfFrame:
            endOfFrameWaits_.push_back(ticket);
            break;
        case WaitRequest::Kind::None:
            break;  // never resumes, as before it was queued anywhere
    }
}

Engine::RoutineState* Engine::waiting(const WaitTicket& t) const {
    auto it = routines_.find(t.id);
    if (it == routines_.end()) return nullptr;
    RoutineState* r = it->second.get();
    return (r->done || r->killed || r->wait != t.wait) ? nullptr : r;
}

void Engine::resumeRoutines(bool endOfFrame) {
    auto byStart = [](const WaitTicket& a, const WaitTicket& b) { return a.id < b.id; };
    if (endOfFrame) {
        std::vector<WaitTicket> due;
        // Emptied by the swap, so a routine that waits for the end of the frame again lands in the
        // member list and resumes next frame, not in this loop.
        due.swap(endOfFrameWaits_);
        std::sort(due.begin(), due.end(), byStart);
        for (const WaitTicket& t : due) {
            // Checked at its turn, because a routine resumed earlier in the loop may have stopped
            // this one.
            if (RoutineState* r = waiting(t)) {
                resumedRoutines_ = true;
                resume(*r, r->slot.resumePoint);
            }
        }
        sweepRoutines();
        return;
    }
    // What is due this frame, then resumed in start order. A routine that began its
    // wait in this very frame waits for the next one, even for no time at all.
    const double now = time_.time();
    const std::int64_t frame = time_.frameCount();
    std::vector<WaitTicket> due;
    std::vector<WaitTicket> held;
    while (!timeQueue_.empty() && timeQueue_.front().due <= now) {
        std::pop_heap(timeQueue_.begin(), timeQueue_.end(), LaterDue{});
        const WaitTicket t = timeQueue_.back();
        timeQueue_.pop_back();
        // A zero wait begun in frame 8 is due already but goes to held, and resumes in frame 9.
        // Held tickets stay out of the heap until the end, or this loop would keep popping them.
        if (RoutineState* r = waiting(t)) (r->suspendFrame < frame ? due : held).push_back(t);
    }
    std::vector<WaitTicket> conditions;
    conditions.swap(conditionWaits_);
    for (const WaitTicket& t : conditions) {
        if (RoutineState* r = waiting(t)) (r->suspendFrame < frame ? due : conditionWaits_).push_back(t);
    }
    // The heap gave them by due time. If routine 7 was due at 3.0 and routine 4 at 3.2, and both
    // have passed, 4 still goes first.
    std::sort(due.begin(), due.end(), byStart);
    for (const WaitTicket& t : due) {
        RoutineState* r = waiting(t);
        if (!r) continue;
        const WaitRequest& w = r->slot.request;
        if (w.kind == WaitRequest::Kind::Until) {
            bool ready = false;
            try {
                // An Until wait without a condition counts as ready.
                ready = !w.ready || w.ready();
            } catch (const std::exception& e) {
                Log::error(e.what());
                retire(*r, false);
                continue;
            }
            if (!ready) {
                // The same ticket goes back, as the wait has not ended and its number still
                // matches.
                conditionWaits_.push_back(t);
                continue;
            }
        }
        resumedRoutines_ = true;
        resume(*r, r->slot.resumePoint);
    }
    for (const WaitTicket& t : held) {
        timeQueue_.push_back(t);
        std::push_heap(timeQueue_.begin(), timeQueue_.end(), LaterDue{});
    }
    sweepRoutines();
}

void Engine::sweepRoutines() {
    // The retired ids stay listed for a later sweep.
    if (detail::currentRoutineSlot()) return;  // never free a frame while one runs
    if (retired_.empty()) return;
    std::vector<std::uint64_t> ids;
    ids.swap(retired_);
    // Frames are freed after the books are straight: their locals' destructors may
    // start or stop routines.
    std::vector<std::unique_ptr<RoutineState>> freed;
    freed.reserve(ids.size());
    for (std::uint64_t id : ids) {
        auto it = routines_.find(id);
        if (it == routines_.end()) continue;
        RoutineState& r = *it->second;
        auto owner = routinesByOwner_.find(r.owner);
        if (owner != routinesByOwner_.end()) {
            auto& list = owner->second;
            // Removal without shifting: taking index 1 out of four moves the entry at 3 into place
            // 1, and its ownerIndex must follow, or its own removal would hit the wrong entry. For
            // the last entry this is a harmless self-assignment.
            list[r.ownerIndex] = list.back();
            list[r.ownerIndex]->ownerIndex = r.ownerIndex;
            list.pop_back();
            if (list.empty()) routinesByOwner_.erase(owner);
        }
        freed.push_back(std::move(it->second));
        routines_.erase(it);
    }
}

void Engine::stopRoutines(const SceneObject& owner) {
    auto it = routinesByOwner_.find(owner.id());
    if (it == routinesByOwner_.end()) return;
    // Only marks them, so the list being walked keeps its size; the sweep shortens it.
    for (RoutineState* r : it->second) retire(*r, true);
}

void Engine::stopRoutine(std::uint64_t id) {
    auto it = routines_.find(id);
    if (it != routines_.end()) retire(*it->second, true);
}

bool Engine::routineRunning(std::uint64_t id) const {
    auto it = routines_.find(id);
    // A stopped routine reads as not running at once, even while its state awaits the sweep.
    return it != routines_.end() && !it->second->done && !it->second->killed;
}

// The size of routines_ would also count retired routines not yet swept.
std::size_t Engine::routineCount() const { return liveRoutines_; }

}  // namespace engine
