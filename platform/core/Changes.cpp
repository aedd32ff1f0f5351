/*
 * Puts the calling thread to sleep until another thread has news or the time is up; a flag under
 * the mutex keeps a wake that comes before the wait.
 */
#include "platform/core/Changes.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace engine {

namespace {
std::mutex gWakeMutex;
std::condition_variable gWoken;
bool gWakePending = false;
}  // namespace

void Changes::wakeFromAnyThread() noexcept {
    {
        std::lock_guard lock(gWakeMutex);
        gWakePending = true;
    }
    gWoken.notify_all();
    if (Waker waker = waker_.load()) waker();
}

void Changes::waitUntilWoken(double seconds) {
    std::unique_lock lock(gWakeMutex);
    auto woken = [] { return gWakePending; };
    if (seconds < 0.0) {
        gWoken.wait(lock, woken);
    } else {
        gWoken.wait_for(lock, std::chrono::duration<double>(seconds), woken);
    }
    // Several wakes before this point count as one.
    gWakePending = false;
}

}  // namespace engine
