// What the window shows changes only through a few doors: a transform, what a
// renderer or a graphic draws, objects coming, going, turning on or off, input and
// the window itself. Each door counts here, so the real loop draws a frame only
// after a change and otherwise sleeps until the next event or the next due routine.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class Changes {
  public:
    // Something drawn changed: the next frame is drawn.
    static void mark() noexcept { ++count_; }
    // Sets field to value, counting a change only when it is one, so a component
    // that sets the same position every frame lets the window rest.
    template <typename T, typename U>
    static void set(T& field, U&& value) {
        if (field == value) return;
        field = static_cast<U&&>(value);
        ++count_;
    }
    static std::uint64_t count() noexcept { return count_; }

    // Something will change the picture soon without showing it yet (a tween in its
    // delay, a request in flight): the loop keeps stepping at its frame rate.
    static void busy() noexcept { busy_ = true; }
    // Whether busy() was called since the last time this was asked.
    static bool takeBusy() noexcept {
        const bool was = busy_;
        busy_ = false;
        return was;
    }

    // Another thread has news the loop must see soon (a voice of the mixer ended):
    // the loop steps a frame even while it sleeps until an event. Safe from any
    // thread; what the news is, the components read from their own atomics.
    static void wakeFromAnyThread() noexcept;
    // How the host that sleeps is woken (the SDL host pushes an event); null for
    // none. Hosts without events sleep in waitUntilWoken.
    using Waker = void (*)() noexcept;
    static void setWaker(Waker waker) noexcept { waker_.store(waker); }
    // Sleeps until wakeFromAnyThread or the seconds are up (negative: no limit).
    static void waitUntilWoken(double seconds);

  private:
    static inline std::atomic<Waker> waker_{nullptr};
    static inline std::uint64_t count_ = 0;
    static inline bool busy_ = false;
};

}  // namespace engine
