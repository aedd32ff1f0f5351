// A result that arrives later (an HTTP reply, a scene load): a routine awaits it.
//
//   Pending<Reply> p = client.get(url);
//   Reply r = co_await p;      // resumes in the first frame after it is resolved
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/core/Routine.h"

namespace engine {

template <typename T>
class Pending {
    // Declared ahead of the awaiter, which names it.
    struct State {
        std::optional<T> value;
    };

  public:
    Pending() : state_(std::make_shared<State>()) {}

    void resolve(T value) { state_->value.emplace(std::move(value)); }
    bool ready() const { return state_->value.has_value(); }
    const T& value() const { return *state_->value; }

    struct Awaiter {
        std::shared_ptr<typename Pending::State> state;
        WaitAwaiter wait;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { wait.await_suspend(h); }
        T await_resume() { return *state->value; }
    };
    Awaiter operator co_await() const {
        auto s = state_;
        return Awaiter{s, Wait::until([s] { return s->value.has_value(); })};
    }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
