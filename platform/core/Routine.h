// Timed routines: C++20 coroutines resumed by the engine between frames.
//
//   Routine Foo::blink() {
//       co_await Wait::seconds(0.5f);          // scaled game time
//       co_await Wait::endOfFrame();
//       int n = co_await countSomething();     // a nested Task<int>, its last value
//       co_await Wait::until([&] { return done; });
//   }
//
// A root routine is started with Component::startRoutine (or SceneObject's) and
// belongs to that scene object: destroying the object destroys the coroutine
// frame, and with it every nested Task frame it was waiting on.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace engine {

// What a suspended routine is waiting for. The scheduler reads it between frames.
struct WaitRequest {
    enum class Kind { None, Seconds, EndOfFrame, Until };
    Kind kind = Kind::None;
    float seconds = 0.0f;         // Kind::Seconds: how long, in scaled game time
    std::function<bool()> ready;  // Kind::Until: polled once per frame after the steps
};

namespace detail {
// The routine that is being resumed right now, so that awaiters deep inside nested
// tasks can tell the scheduler what the whole routine waits for.
struct RoutineSlot {
    WaitRequest request;
    std::coroutine_handle<> resumePoint;
};
RoutineSlot*& currentRoutineSlot();
}  // namespace detail

template <typename T>
class Task;

namespace detail {

// A task hands over to the routine that awaits it by a tail call (symmetric transfer),
// so a chain of awaits never deepens the stack. The browser build cannot: its loop's
// waits rewrite the call stack (EngineWait.web.cpp), which does not go with tail
// calls. There the awaiter runs the task inside its own await_suspend and is resumed
// by the task's end only if the task had to wait first.
#if defined(__EMSCRIPTEN__)
#define FZ_ROUTINE_TAIL_CALLS 0
#else
#define FZ_ROUTINE_TAIL_CALLS 1
#endif

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    bool runningInAwait = false;  // inside the awaiter's await_suspend (no tail calls)

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
#if FZ_ROUTINE_TAIL_CALLS
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            auto next = h.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
#else
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            if (p.runningInAwait) {
                p.runningInAwait = false;  // the awaiter goes on by itself
                return;
            }
            if (p.continuation) p.continuation.resume();
        }
#endif
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

}  // namespace detail

// A coroutine that can be awaited by another routine (and read for its value) or
// started as a root routine. It owns its frame: destroying the Task destroys it.
template <typename T = void>
class [[nodiscard]] Task {
  public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    // Awaiting a task runs it at once (until its first wait) and resumes the awaiter
    // when it finishes; its failure is rethrown in the awaiter.
    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return !h || h.done(); }
#if FZ_ROUTINE_TAIL_CALLS
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
            h.promise().continuation = awaiting;
            return h;
        }
#else
        bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
            auto& p = h.promise();
            p.continuation = awaiting;
            p.runningInAwait = true;
            h.resume();
            if (!p.runningInAwait) return false;  // it ended in the call: go on at once
            p.runningInAwait = false;             // it waits, and resumes the awaiter when it ends
            return true;
        }
#endif
        T await_resume() {
            if (!h) throw std::logic_error("awaited an empty task");
            if (h.promise().error) std::rethrow_exception(h.promise().error);
            if constexpr (!std::is_void_v<T>) {
                return std::move(*h.promise().value);
            }
        }
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() const&& noexcept { return Awaiter{handle_}; }

    // The value a finished task returned (for a root routine read after it is done).
    template <typename U = T>
    requires(!std::is_void_v<U>) const std::optional<U>& result() const { return handle_.promise().value; }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

using Routine = Task<void>;

namespace detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(Task<T>::Handle::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(Task<void>::Handle::from_promise(*this));
}
}  // namespace detail

// The waits a routine can make. Each suspends the whole routine (however deeply
// nested) and tells the scheduler when to resume it.
class WaitAwaiter {
  public:
    explicit WaitAwaiter(WaitRequest r) : request_(std::move(r)) {}
    bool await_ready() const noexcept {
        return request_.kind == WaitRequest::Kind::Until && request_.ready && request_.ready();
    }
    void await_suspend(std::coroutine_handle<> h) {
        auto* slot = detail::currentRoutineSlot();
        if (!slot) throw std::logic_error("a wait outside a started routine");
        slot->request = std::move(request_);
        slot->resumePoint = h;
    }
    void await_resume() const noexcept {}

  private:
    WaitRequest request_;
};

struct Wait {
    // Waits this many seconds of scaled game time (time scale 0 holds it).
    static WaitAwaiter seconds(float s) {
        WaitRequest r;
        r.kind = WaitRequest::Kind::Seconds;
        r.seconds = s;
        return WaitAwaiter(std::move(r));
    }
    // Waits until the frame has been drawn.
    static WaitAwaiter endOfFrame() {
        WaitRequest r;
        r.kind = WaitRequest::Kind::EndOfFrame;
        return WaitAwaiter(std::move(r));
    }
    // Waits until the condition holds; it is checked once per frame, after the steps.
    static WaitAwaiter until(std::function<bool()> ready) {
        WaitRequest r;
        r.kind = WaitRequest::Kind::Until;
        r.ready = std::move(ready);
        return WaitAwaiter(std::move(r));
    }
    // Waits for the next frame.
    static WaitAwaiter nextFrame() {
        WaitRequest r;
        r.kind = WaitRequest::Kind::Seconds;
        r.seconds = 0.0f;
        return WaitAwaiter(std::move(r));
    }
};

}  // namespace engine
