#pragma once
// Something routines run on. A routine is any task started on an owner; when
// the owner goes away (StopRoutines, called by the destructor) its unfinished
// routines stop: a suspended one is destroyed where it waits, one that is
// running stops at its next wait. Their tasks end cancelled.
// Tasks a routine awaits are not stopped with it; start them on the same owner
// when they touch it. A derived owner calls StopRoutines() first thing in its
// own destructor, so routines never outlive its members.
#include <memory>
#include <vector>

#include "core/async/Task.h"

namespace slidekit::core {

class RoutineOwner {
public:
    RoutineOwner() = default;
    RoutineOwner(const RoutineOwner&) = delete;
    RoutineOwner& operator=(const RoutineOwner&) = delete;
    virtual ~RoutineOwner() { StopRoutines(); }

    // Ties the task to this owner and hands it back.
    template <typename T>
    Task<T> StartRoutine(Task<T> task) {
        Adopt(task.State());
        return task;
    }

    // The "owner gone" notification.
    void StopRoutines();
    // Routines started here that have not ended.
    std::size_t RunningRoutines() const;

private:
    void Adopt(const std::shared_ptr<detail::TaskStateBase>& state);

    // Weak: a pending routine's frame keeps its state alive, and a finished one's
    // unobserved error is reported as soon as its last handle goes.
    std::vector<std::weak_ptr<detail::TaskStateBase>> routines;
};

}  // namespace slidekit::core
