#pragma once
// Task<T>: the result of an asynchronous function written as a C++20 coroutine.
// A task starts running when called, up to its first wait; it ends with a value,
// an error or a cancellation. Awaiting a task (co_await) gives its value or
// rethrows its error; the awaiting coroutine resumes on the main thread in the
// engine's Continuations phase (see AsyncScheduler.h and docs/async.md).
// Tasks and their completion are main-thread only.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/async/Coroutine.h"

namespace slidekit::core {

enum class TaskStatus { Pending, Succeeded, Failed, Cancelled };

// Thrown out of an await whose task was cancelled (its routine's owner went away,
// its completion source was dropped, its scheduler was destroyed).
class TaskCancelled : public std::runtime_error {
public:
    TaskCancelled() : std::runtime_error("task cancelled") {}
};

template <typename T = void>
class Task;

namespace detail {

// What every coroutine of the framework carries so waits can suspend and stop it.
struct PromiseBase {
    bool running = true;         // false while suspended at one of the framework's waits
    bool stopRequested = false;  // its owner went away while it was running
};

// One pending resumption of a suspended coroutine. The awaiter that made it
// cancels it when the coroutine's frame is destroyed first.
struct Resumption {
    coro::coroutine_handle<> handle;
    PromiseBase* promise = nullptr;
    bool cancelled = false;       // also set once it has run
    bool destroyInstead = false;  // stop the coroutine rather than resume it
};
using ResumptionPtr = std::shared_ptr<Resumption>;

// Schedules r for the current or next continuations pass; runs it at once when
// no scheduler exists.
void Post(ResumptionPtr r);
// Runs r now unless it was cancelled.
void Run(Resumption& r);
// Marks p suspended. False when it must stop instead: its destruction is then
// scheduled and the caller must return without touching the frame.
bool BeginSuspend(PromiseBase& p, coro::coroutine_handle<> h);
// Logs an error no one observed.
void ReportUnobserved(const std::exception_ptr& error) noexcept;

template <typename P>
ResumptionPtr MakeResumption(coro::coroutine_handle<P> h) {
    static_assert(std::is_base_of_v<PromiseBase, P>, "only framework coroutines can await framework waits");
    auto r = std::make_shared<Resumption>();
    r->handle = h;
    r->promise = &h.promise();
    return r;
}

class TaskStateBase {
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    virtual ~TaskStateBase() {
        if (status == TaskStatus::Failed && !observed) ReportUnobserved(error);
    }

    // Ends the task once and schedules its awaiters; false if it had ended already.
    bool Finish(TaskStatus outcome, std::exception_ptr failure = nullptr) {
        if (status != TaskStatus::Pending) return false;
        status = outcome;
        error = std::move(failure);
        auto waiting = std::move(continuations);
        continuations.clear();
        for (auto& r : waiting) Post(std::move(r));
        return true;
    }

    // Rethrows a failure or cancellation, marking it observed.
    void ThrowIfNotSucceeded() {
        observed = true;
        if (status == TaskStatus::Failed) std::rethrow_exception(error);
        if (status == TaskStatus::Cancelled) throw TaskCancelled();
        if (status == TaskStatus::Pending) throw std::logic_error("task result read before the task ended");
    }

    TaskStatus status = TaskStatus::Pending;
    std::exception_ptr error;
    bool observed = false;
    std::vector<ResumptionPtr> continuations;
    // The coroutine producing the task, while it exists (null for completion sources).
    coro::coroutine_handle<> frame;
    PromiseBase* promise = nullptr;
};

// What a framework coroutine may await: types that declare FrameworkAwaitableTag
// (tasks and the waits of Waits.h). Anything else could suspend it where its
// owner cannot stop it and resume it off the main thread.
template <typename A>
concept FrameworkAwaitable = requires { typename std::remove_cvref_t<A>::FrameworkAwaitableTag; };

template <typename T>
using StoredValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
class TaskState : public TaskStateBase {
public:
    std::optional<StoredValue<T>> value;
};

// Ends a task's state with a value: shared by coroutines and completion sources.
template <typename T, typename... V>
bool FinishWithValue(TaskState<T>& state, V&&... v) {
    if (state.status != TaskStatus::Pending) return false;
    state.value.emplace(std::forward<V>(v)...);
    return state.Finish(TaskStatus::Succeeded);
}

template <typename T>
class TaskPromise;

template <typename T>
class TaskPromiseReturn {
public:
    template <typename V = T>
    void return_value(V&& v) {
        pendingValue.emplace(std::forward<V>(v));
    }

protected:
    std::optional<T> pendingValue;
};

template <>
class TaskPromiseReturn<void> {
public:
    void return_void() {}
};

template <typename T>
class TaskPromise : public PromiseBase, public TaskPromiseReturn<T> {
public:
    TaskPromise() : state(std::make_shared<TaskState<T>>()) {}
    ~TaskPromise() {
        state->frame = nullptr;
        state->promise = nullptr;
        // Destroyed before reaching its end: stopped.
        if (!finishing) state->Finish(TaskStatus::Cancelled);
    }

    Task<T> get_return_object();
    coro::suspend_never initial_suspend() noexcept { return {}; }

    template <typename A>
    A&& await_transform(A&& awaitable) noexcept {
        static_assert(FrameworkAwaitable<A>,
                      "a Task coroutine awaits only tasks and framework waits; "
                      "complete other work through a TaskCompletionSource");
        return std::forward<A>(awaitable);
    }

    void unhandled_exception() noexcept {
        try {
            throw;
        } catch (const TaskCancelled&) {
            cancelled = true;
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // The frame goes first, then awaiters are scheduled, so a continuation never
    // meets a half-finished coroutine.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(coro::coroutine_handle<TaskPromise> h) noexcept {
            TaskPromise& p = h.promise();
            p.finishing = true;
            auto state = p.state;
            auto failure = std::move(p.failure);
            bool cancelled = p.cancelled;
            std::optional<StoredValue<T>> value;
            if constexpr (std::is_void_v<T>) {
                value.emplace();
            } else {
                if (p.pendingValue) value.emplace(std::move(*p.pendingValue));
            }
            h.destroy();
            if (failure) {
                state->Finish(TaskStatus::Failed, std::move(failure));
            } else if (cancelled || !value) {
                state->Finish(TaskStatus::Cancelled);
            } else {
                state->value = std::move(value);
                state->Finish(TaskStatus::Succeeded);
            }
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

private:
    std::shared_ptr<TaskState<T>> state;
    std::exception_ptr failure;
    bool cancelled = false;
    bool finishing = false;
};

template <typename T>
class TaskAwaiter {
public:
    using FrameworkAwaitableTag = void;
    explicit TaskAwaiter(std::shared_ptr<TaskState<T>> s) : state(std::move(s)) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    TaskAwaiter& operator=(const TaskAwaiter&) = delete;
    TaskAwaiter(TaskAwaiter&& other) noexcept : state(std::move(other.state)), pending(std::move(other.pending)) {}
    ~TaskAwaiter() {
        if (pending) pending->cancelled = true;
    }

    bool await_ready() const {
        if (!state) throw std::logic_error("awaiting an empty task");
        return state->status != TaskStatus::Pending;
    }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        auto r = MakeResumption(h);
        if (!BeginSuspend(h.promise(), h)) return;
        pending = r;
        state->continuations.push_back(std::move(r));
    }
    T await_resume() {
        pending.reset();
        state->ThrowIfNotSucceeded();
        if constexpr (!std::is_void_v<T>) {
            if constexpr (std::is_copy_constructible_v<T>)
                return *state->value;
            else
                return std::move(*state->value);
        }
    }

private:
    std::shared_ptr<TaskState<T>> state;
    ResumptionPtr pending;
};

}  // namespace detail

template <typename T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using value_type = T;
    using FrameworkAwaitableTag = void;

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state(std::move(s)) {}

    // A task that has already succeeded.
    template <typename... V>
    static Task FromResult(V&&... v) {
        auto s = std::make_shared<detail::TaskState<T>>();
        detail::FinishWithValue(*s, std::forward<V>(v)...);
        return Task(std::move(s));
    }
    static Task FromError(std::exception_ptr error) {
        auto s = std::make_shared<detail::TaskState<T>>();
        s->Finish(TaskStatus::Failed, std::move(error));
        return Task(std::move(s));
    }

    bool IsValid() const { return state != nullptr; }
    TaskStatus Status() const { return state ? state->status : TaskStatus::Pending; }
    bool IsCompleted() const { return Status() != TaskStatus::Pending; }
    bool IsSucceeded() const { return Status() == TaskStatus::Succeeded; }
    bool IsFailed() const { return Status() == TaskStatus::Failed; }
    bool IsCancelled() const { return Status() == TaskStatus::Cancelled; }

    // The error of a failed task (null otherwise); reading it counts as handling it.
    std::exception_ptr Error() const {
        if (!state) return nullptr;
        state->observed = true;
        return state->error;
    }

    // The value of a succeeded task; rethrows its error, TaskCancelled, or a
    // logic error while it is pending.
    decltype(auto) Result() const {
        if (!state) throw std::logic_error("result of an empty task");
        state->ThrowIfNotSucceeded();
        if constexpr (!std::is_void_v<T>) return static_cast<T&>(*state->value);
    }

    detail::TaskAwaiter<T> operator co_await() const { return detail::TaskAwaiter<T>(state); }

    const std::shared_ptr<detail::TaskState<T>>& State() const { return state; }

private:
    std::shared_ptr<detail::TaskState<T>> state;
};

template <typename T>
Task<T> detail::TaskPromise<T>::get_return_object() {
    state->frame = coro::coroutine_handle<TaskPromise>::from_promise(*this);
    state->promise = this;
    return Task<T>(state);
}

}  // namespace slidekit::core
