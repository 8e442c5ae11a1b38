#pragma once
// What a framework coroutine can wait for besides another task. Each wait is
// tested once per frame in the Continuations phase of the current scheduler;
// awaiting one with no scheduler running fails the coroutine with a logic error.
//   co_await NextFrame();                         resumes in the next frame
//   co_await WaitUntil([&] { return loaded; });   the condition is polled each frame
//   co_await WaitForSeconds(1.5f);                game time: stands still at timeScale 0
//   co_await WaitForSecondsRealtime(1.5);         real time, unscaled
#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/async/AsyncScheduler.h"

namespace slidekit::core {

namespace detail {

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
    void await_suspend(std::coroutine_handle<P> h) {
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

// Resumes once `condition` returns true; an error it raises fails the awaiting coroutine.
inline detail::PolledAwaiter WaitUntil(std::function<bool()> condition) {
    return detail::PolledAwaiter([c = std::move(condition)](const AsyncScheduler&) { return c; });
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
