#pragma once
// Drives the async framework on the main thread: resumes coroutines whose task
// or wait has finished, once per frame in the engine host's Continuations
// phase. The newest scheduler alive is the current one. The launcher makes one
// for its host; tests make their own beside an EngineHost.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/async/Task.h"
#include "platform/EngineHost.h"

namespace slidekit::core {

namespace detail {
// A coroutine suspended until its condition holds, tested once per pass.
struct PolledWait {
    ResumptionPtr resumption;
    std::function<bool()> condition;
    std::exception_ptr error;  // thrown by the condition; rethrown in the coroutine
};
}  // namespace detail

class AsyncScheduler {
public:
    explicit AsyncScheduler(platform::EngineHost& host, int phaseOrder = 0);
    // Coroutines still waiting on this scheduler are destroyed (their tasks cancelled).
    ~AsyncScheduler();
    AsyncScheduler(const AsyncScheduler&) = delete;
    AsyncScheduler& operator=(const AsyncScheduler&) = delete;

    static AsyncScheduler* Current();

    platform::EngineHost& Host() const { return host; }
    const platform::GameClock& Clock() const { return host.Clock(); }

    // One pass: polls the waits present at its start, then resumes everything
    // that became ready, including what ends during the pass itself.
    void RunContinuations();

    // Coroutines waiting for a condition or for a task to end in this pass.
    std::size_t PendingCount() const { return waits.size() + ready.size(); }

    void Enqueue(detail::ResumptionPtr r);
    void AddWait(std::shared_ptr<detail::PolledWait> wait);

private:
    void DrainReady();

    platform::EngineHost& host;
    platform::EngineHost::HandlerId handlerId = 0;
    std::vector<detail::ResumptionPtr> ready;
    std::vector<std::shared_ptr<detail::PolledWait>> waits;
    bool closing = false;
    AsyncScheduler* previous = nullptr;
};

}  // namespace slidekit::core
