// The real loop's waits in a browser page, which must hand the thread back to the
// page to get any event at all: the loop's call stack is put aside (asyncify) while
// the page runs, and taken up again when the wait ends. A wait for the next frame
// ends on the page's frame callback (requestAnimationFrame), so frames follow the
// screen's refresh; a hidden page gets no frame callbacks and waits on a timer. A
// wait for events ends on the player's input, the page's own changes (size, focus,
// visibility) or a wake (a reply that came), or at its time.
#include <emscripten.h>

#include <algorithm>

#include "platform/core/Engine.h"

namespace {
// clang-format off
EM_ASYNC_JS(void, fz_wait, (double milliseconds, int forEvents), {
    await new Promise(function(resolve) {
        var ended = false;
        var names = ["pointerdown", "pointerup", "pointermove", "touchstart", "touchend", "mousedown", "mouseup",
                     "keydown", "keyup", "wheel", "resize", "focus", "blur", "visibilitychange", "input",
                     "compositionupdate", "compositionend"];
        var timer = 0;
        var end = function() {
            if (ended) return;
            ended = true;
            clearTimeout(timer);
            if (forEvents) names.forEach(function(n) { window.removeEventListener(n, end, true); });
            Module.fzWake = null;
            resolve();
        };
        var onFrame = function() {
            if (document.hidden) end(); else requestAnimationFrame(end);
        };
        if (forEvents) {
            names.forEach(function(n) { window.addEventListener(n, end, true); });
            Module.fzWake = end;
            if (milliseconds >= 0) timer = setTimeout(end, milliseconds);
        } else if (document.hidden) {
            timer = setTimeout(end, Math.max(0, milliseconds));
        } else if (milliseconds > 12) {
            // Most of the wait on a timer, its end on the frame callback that follows.
            timer = setTimeout(onFrame, milliseconds - 8);
        } else {
            requestAnimationFrame(end);
        }
    });
});
// clang-format on
}  // namespace

namespace engine {

void Engine::waitForEvents(FrameHost& host, double seconds) {
    if (host.eventsWaiting(*this)) return;
    fz_wait(seconds < 0.0 ? -1.0 : std::max(1.0, seconds * 1000.0), 1);
}

void Engine::sleepUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now()).count();
    fz_wait(std::max(0.0, left), 0);
}

}  // namespace engine
