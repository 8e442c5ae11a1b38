#include "core/async/RoutineOwner.h"

#include <algorithm>

namespace slidekit::core {

void RoutineOwner::Adopt(std::shared_ptr<detail::TaskStateBase> state) {
    if (!state || state->status != TaskStatus::Pending) return;
    std::erase_if(routines, [](const auto& s) { return s->status != TaskStatus::Pending; });
    routines.push_back(std::move(state));
}

void RoutineOwner::StopRoutines() {
    // Stopping runs destructors that may start or stop routines here again.
    auto stopping = std::move(routines);
    routines.clear();
    for (auto& state : stopping) {
        if (state->status != TaskStatus::Pending) continue;
        if (!state->promise) {
            state->Finish(TaskStatus::Cancelled);
        } else if (state->promise->running) {
            state->promise->stopRequested = true;
        } else {
            state->frame.destroy();
        }
    }
}

std::size_t RoutineOwner::RunningRoutines() const {
    return static_cast<std::size_t>(
        std::count_if(routines.begin(), routines.end(), [](const auto& s) { return s->status == TaskStatus::Pending; }));
}

}  // namespace slidekit::core
