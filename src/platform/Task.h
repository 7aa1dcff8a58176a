#pragma once

#include "platform/RunLoop.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace wendlo {

// Main-thread asynchronous tasks. A `Task<T>` is either a coroutine, started at once and running on the
// main thread until it first suspends, or the promise of a platform operation made through
// `TaskCompletionSource<T>`. Whoever awaits it is resumed on the main run loop once the result exists;
// several callers awaiting the same task get the same result. Cancellation is cooperative: `cancel()`
// sets a flag that the task's own code reads with `co_await taskCancellationRequested()`. There are no
// threads: "while the platform works" means while its completion source is pending.
//
// Resumption goes through the run loop installed with `installTaskRunLoop` (tests install their
// simulated loop; it is held weakly); with none installed, waiters resume immediately. A suspended coroutine
// whose result can no longer arrive (its completion source and every queued resumption are gone) is
// destroyed, not leaked.

void installTaskRunLoop(std::weak_ptr<RunLoop> runLoop);
void scheduleTaskResumption(std::function<void()> work);

template <class T>
class Task;

namespace task {

template <class T>
struct Stored {
    using Type = T;
};
template <>
struct Stored<void> {
    using Type = std::monostate;
};

// Owns a suspended coroutine until it is resumed; destroys it if it never will be.
class Resumer {
public:
    explicit Resumer(std::coroutine_handle<> handle) : handle_(handle) {}
    ~Resumer() {
        if (handle_) {
            handle_.destroy();
        }
    }
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    void resume() { std::exchange(handle_, {}).resume(); }

private:
    std::coroutine_handle<> handle_;
};

template <class Value>
struct State {
    std::optional<Value> result;
    bool cancelled = false;
    std::vector<std::function<void(const Value&)>> continuations;

    void complete(Value value) {
        if (result) {
            return;
        }
        result = std::move(value);
        for (auto& continuation : std::exchange(continuations, {})) {
            scheduleTaskResumption(
                [continuation = std::move(continuation), value = *result] { continuation(value); });
        }
    }
};

template <class T>
struct Promise;

template <class T, class Derived>
struct PromiseReturn {
    void return_value(T value) { static_cast<Derived*>(this)->state->complete(std::move(value)); }
};
template <class Derived>
struct PromiseReturn<void, Derived> {
    void return_void() { static_cast<Derived*>(this)->state->complete({}); }
};

template <class T>
struct Promise : PromiseReturn<T, Promise<T>> {
    using Value = typename Stored<T>::Type;
    std::shared_ptr<State<Value>> state = std::make_shared<State<Value>>();

    Task<T> get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    // No operation throws; an escaping exception is a programming error.
    void unhandled_exception() noexcept { std::terminate(); }
};

struct CancellationQuery {
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    template <class T>
    bool await_suspend(std::coroutine_handle<Promise<T>> handle) noexcept {
        cancelled = handle.promise().state->cancelled;
        return false; // never actually suspends
    }
    bool await_resume() const noexcept { return cancelled; }
};

} // namespace task

// Inside a task's coroutine: whether someone asked the task to stop. Await it into a variable
// (`const bool stop = co_await taskCancellationRequested();`): GCC 12 miscompiles a co_await written
// directly inside an if condition.
inline task::CancellationQuery taskCancellationRequested() {
    return {};
}

template <class T>
class Task {
public:
    using Value = typename task::Stored<T>::Type;
    using promise_type = task::Promise<T>;

    Task() = default; // no work; never completes
    explicit Task(std::shared_ptr<task::State<Value>> state) : state_(std::move(state)) {}

    // An already finished task.
    static Task completed(Value value) {
        auto state = std::make_shared<task::State<Value>>();
        state->result = std::move(value);
        return Task(std::move(state));
    }

    bool isValid() const { return state_ != nullptr; }
    bool isCompleted() const { return state_ && state_->result.has_value(); }
    const Value* result() const { return isCompleted() ? &*state_->result : nullptr; }

    void cancel() const {
        if (state_) {
            state_->cancelled = true;
        }
    }
    bool isCancelled() const { return state_ && state_->cancelled; }

    // Calls `handler` with the result on a later pass of the main run loop.
    void whenComplete(std::function<void(const Value&)> handler) const {
        if (!state_) {
            return;
        }
        if (state_->result) {
            scheduleTaskResumption(
                [handler = std::move(handler), value = *state_->result] { handler(value); });
        } else {
            state_->continuations.push_back(std::move(handler));
        }
    }

    // Awaiting from another task's coroutine.
    bool await_ready() const noexcept { return isCompleted(); }
    void await_suspend(std::coroutine_handle<> waiting) const {
        auto resumer = std::make_shared<task::Resumer>(waiting);
        state_->continuations.push_back([resumer](const Value&) { resumer->resume(); });
    }
    Value await_resume() const { return *state_->result; }

private:
    std::shared_ptr<task::State<Value>> state_;
};

template <class T>
Task<T> task::Promise<T>::get_return_object() {
    return Task<T>(state);
}

// The producing side of a platform operation's task. When the last copy of a source is destroyed
// without a result, the task completes with a default value, so that no waiter is stranded.
template <class T>
class TaskCompletionSource {
public:
    using Value = typename Task<T>::Value;

    TaskCompletionSource() : guard_(std::make_shared<Guard>(std::make_shared<task::State<Value>>())) {}

    Task<T> task() const { return Task<T>(guard_->state); }
    void complete(Value value) const { guard_->state->complete(std::move(value)); }
    bool isCompleted() const { return guard_->state->result.has_value(); }
    bool isCancelled() const { return guard_->state->cancelled; }

private:
    struct Guard {
        explicit Guard(std::shared_ptr<task::State<Value>> state) : state(std::move(state)) {}
        ~Guard() { state->complete(Value{}); }
        std::shared_ptr<task::State<Value>> state;
    };
    std::shared_ptr<Guard> guard_;
};

} // namespace wendlo
