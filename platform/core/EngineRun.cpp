// The real loop. Its two waits, for an event and for the next frame's time, are the
// system's own (EngineWait.cpp; EngineWait.web.cpp in a browser page).
#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/core/Changes.h"
#include "platform/core/Engine.h"

namespace engine {

void Engine::run(FrameHost& host) {
    using Clock = std::chrono::steady_clock;
    double last = frameClock_.seconds();
    double lastInput = last;
    double idleWait = 0.0;  // how long the loop chose to wait before this frame; negative: no limit
    auto deadline = Clock::now();
    drawOnlyChanges_ = true;
    drawnAt_ = Changes::count() - 1;  // the first frame is drawn
    time_.takeWake();
    while (!quitRequested_) {
        const std::uint64_t before = Changes::count();
        host.pollEvents(*this);
        if (quitRequested_) break;
        double now = frameClock_.seconds();
        if (input_.hasQueued()) lastInput = now;
        // A wait the loop chose is real time the game clock must see in full (nothing
        // moved during it, so nothing jumps).
        const double longest = idleWait < 0.0 ? std::numeric_limits<double>::infinity()
                                              : std::max(static_cast<double>(Time::kMaximumDeltaTime), idleWait + 0.05);
        float delta = static_cast<float>(std::clamp(now - last, 0.0, longest));
        last = now;
        idleWait = 0.0;
        // A window in the background (unfocused or minimised, which takes the focus
        // too) shows nothing anyone sees: it steps at a low rate and draws nothing.
        const bool background = !pendingFocus_.value_or(application_.focused_);
        drawing_ = !background;
        step(delta);
        drawing_ = true;
        if (drew_) host.present(*this);
        const bool busy = Changes::takeBusy();
        const double next = secondsToNextDue();
        if (background) {
            deadline +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kBackgroundFrameRate));
        } else if (!busy && next != 0.0 && Changes::count() == before && !input_.hasQueued()) {
            // Nothing changed: sleep until the player, the next routine or whoever asked
            // for a wake wakes us; with none of them, until an event.
            idleWait = next;
            waitForEvents(host, idleWait);
            deadline = Clock::now();
            continue;
        } else {
            const int target = time_.targetFrameRate() > 0 ? time_.targetFrameRate() : 60;
            const int ambient = time_.ambientFrameRate();
            const bool ambientOnly = ambient > 0 && now - lastInput >= kAmbientAfterSeconds;
            const int fps = ambientOnly ? std::min(ambient, target) : target;
            deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        }
        auto current = Clock::now();
        if (deadline < current) deadline = current;  // behind: do not try to catch up
        sleepUntil(deadline);
    }
    drawOnlyChanges_ = false;
    shutdown();
}

}  // namespace engine
