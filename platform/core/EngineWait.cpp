// The real loop's waits on a desktop: the window's wait for events, and the thread's
// sleep until the next frame.
#include <thread>

#include "platform/core/Engine.h"

namespace engine {

void Engine::waitForEvents(FrameHost& host, double seconds) { host.waitEvents(*this, seconds); }

void Engine::sleepUntil(std::chrono::steady_clock::time_point deadline) { std::this_thread::sleep_until(deadline); }

}  // namespace engine
