#pragma once
// What a framework coroutine can wait for besides another task. Each wait is
// tested once per frame in the Continuations phase of the current scheduler;
// awaiting one with no scheduler running fails the coroutine with a logic error.
//   co_await NextFrame();                         resumes in the next frame
//   co_await WaitUntil([&] { return loaded; });   the condition is polled each frame
//   auto ready = [request] { return request->IsDone(); };
//   co_await WaitUntil(ready);                    a condition that owns state is named first
//   co_await WaitForSeconds(1.5f);                game time: stands still at timeScale 0
//   co_await WaitForSecondsRealtime(1.5);         real time, unscaled
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/async/Coroutine.h"
#include "core/async/AsyncScheduler.h"

namespace slidekit::core {

namespace detail {

template <typename F>
inline constexpr bool IsStdFunction = false;
template <typename R, typename... A>
inline constexpr bool IsStdFunction<std::function<R(A...)>> = true;

// Whether a WaitUntil argument of type F&& can be trusted inside a co_await.
// GCC 12 miscompiles a lambda (or any aggregate) built as a temporary in a
// full-expression that contains co_await: each capture is constructed apart,
// copied into the closure bit for bit, and both are destroyed, so a captured
// std::shared_ptr or std::string is released twice. That happens in the
// caller before any awaiter sees the closure, so no awaiter can repair it;
// such closures are refused unless they arrive as named objects (lvalues).
// Closures holding only references, pointers and numbers are copied bit for
// bit anyway; a std::function is no aggregate (one built around a lambda
// written inside the co_await is not caught: that lambda is already broken).
template <typename F>
inline constexpr bool SafeConditionArgument = std::is_lvalue_reference_v<F> ||
                                              std::is_trivially_copyable_v<std::remove_cvref_t<F>> ||
                                              IsStdFunction<std::remove_cvref_t<F>>;

// Suspends until `condition` holds. A condition that already holds does not suspend.
class PolledAwaiter {
public:
    using Factory = std::function<std::function<bool()>(const AsyncScheduler&)>;
    using FrameworkAwaitableTag = void;

    explicit PolledAwaiter(Factory f) : factory(std::move(f)) {}
    PolledAwaiter(const PolledAwaiter&) = delete;
    PolledAwaiter& operator=(const PolledAwaiter&) = delete;
    PolledAwaiter(PolledAwaiter&& other) noexcept = default;
    ~PolledAwaiter() {
        if (wait && wait->resumption) wait->resumption->cancelled = true;
    }

    bool await_ready() {
        scheduler = AsyncScheduler::Current();
        if (!scheduler) throw std::logic_error("async wait: no scheduler is running");
        condition = factory(*scheduler);
        return condition();
    }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> h) {
        auto r = MakeResumption(h);
        if (!BeginSuspend(h.promise(), h)) return;
        wait = std::make_shared<PolledWait>();
        wait->resumption = std::move(r);
        wait->condition = std::move(condition);
        scheduler->AddWait(wait);
    }
    void await_resume() {
        if (!wait) return;
        auto error = wait->error;
        wait.reset();
        if (error) std::rethrow_exception(error);
    }

private:
    Factory factory;
    std::function<bool()> condition;
    AsyncScheduler* scheduler = nullptr;
    std::shared_ptr<PolledWait> wait;
};

}  // namespace detail

// Resumes in the first pass of a later frame than the one it was awaited in.
inline detail::PolledAwaiter NextFrame() {
    return detail::PolledAwaiter([](const AsyncScheduler& s) {
        const auto* clock = &s.Clock();
        return [clock, frame = clock->frameCount] { return clock->frameCount > frame; };
    });
}

// Resumes once `condition` returns true; an error it raises fails the awaiting
// coroutine. A condition is copied (an lvalue) or moved into the wait, which
// owns it until the coroutine resumes or is destroyed.
template <typename F>
detail::PolledAwaiter WaitUntil(F&& condition) {
    static_assert(std::is_invocable_r_v<bool, std::remove_cvref_t<F>&>,
                  "WaitUntil: the condition must be callable with no arguments and return bool");
    static_assert(detail::SafeConditionArgument<F>,
                  "WaitUntil: a lambda that captures by value something with a destructor "
                  "(std::shared_ptr, std::string, ...) cannot be written inside the call: GCC 12 "
                  "destroys its captures twice when the call is part of a co_await. Name it first: "
                  "auto ready = [p] { return p->IsDone(); }; co_await WaitUntil(ready);");
    std::function<bool()> c(std::forward<F>(condition));
    if (!c) throw std::invalid_argument("WaitUntil: the condition is empty");
    return detail::PolledAwaiter([c = std::move(c)](const AsyncScheduler&) { return c; });
}

// Resumes once `seconds` of game time have passed since the await.
inline detail::PolledAwaiter WaitForSeconds(float seconds) {
    return detail::PolledAwaiter([seconds](const AsyncScheduler& s) {
        const auto* clock = &s.Clock();
        return [clock, seconds, start = clock->time] { return clock->time - start >= seconds; };
    });
}

// Resumes once `seconds` of real time have passed since the await.
inline detail::PolledAwaiter WaitForSecondsRealtime(double seconds) {
    return detail::PolledAwaiter([seconds](const AsyncScheduler& s) {
        const auto* clock = &s.Clock();
        return [clock, seconds, start = clock->realtimeSinceStartup] {
            return clock->realtimeSinceStartup - start >= seconds;
        };
    });
}

}  // namespace slidekit::core
