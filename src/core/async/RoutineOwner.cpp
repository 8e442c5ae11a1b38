/*
 * Tracks the unfinished tasks started on an owner and cancels them when it goes away. How a task
 * is stopped depends on whether a coroutine produces it and whether that coroutine is executing at
 * that moment.
 */
#include "core/async/RoutineOwner.h"

#include <algorithm>

namespace slidekit::core {

namespace {
bool Ended(const std::weak_ptr<detail::TaskStateBase>& routine) {
    auto state = routine.lock();
    return !state || state->status != TaskStatus::Pending;
}
}  // namespace

void RoutineOwner::Adopt(const std::shared_ptr<detail::TaskStateBase>& state) {
    if (!state || state->status != TaskStatus::Pending) return;
    std::erase_if(routines, Ended);
    routines.push_back(state);
}

void RoutineOwner::StopRoutines() {
    // Stopping runs destructors that may start or stop routines here again.
    auto stopping = std::move(routines);
    routines.clear();
    for (auto& routine : stopping) {
        auto state = routine.lock();
        if (!state || state->status != TaskStatus::Pending) continue;
        // No coroutine frame to destroy, as with a completion source, so the state is ended
        // directly.
        if (!state->promise) {
            state->Finish(TaskStatus::Cancelled);
        } else if (state->promise->running) {
            state->promise->stopRequested = true;
        } else {
            // The promise's destructor ends the task as cancelled and schedules its awaiters; the
            // local state pointer keeps the state alive meanwhile.
            state->frame.destroy();
        }
    }
}

std::size_t RoutineOwner::RunningRoutines() const {
    return static_cast<std::size_t>(std::count_if(routines.begin(), routines.end(), [](const auto& r) { return !Ended(r); }));
}

}  // namespace slidekit::core
