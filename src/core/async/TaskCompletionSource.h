#pragma once
// Completes a task from outside a coroutine: a resource load, an ad callback.
// Copies share one task. Main thread only: a worker hands its result over with
// IThreadManager::QueueOnMainThread first. When the last copy goes away with
// the task still pending, the task is cancelled, so no awaiter waits forever.
#include <exception>
#include <memory>
#include <utility>

#include "core/async/Task.h"

namespace slidekit::core {

template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : control(std::make_shared<Control>()) {}

    Task<T> GetTask() const { return Task<T>(control->state); }
    bool IsCompleted() const { return control->state->status != TaskStatus::Pending; }

    // Each returns false when the task had ended already (the call changes nothing).
    template <typename... V>
    bool SetResult(V&&... v) {
        return detail::FinishWithValue(*control->state, std::forward<V>(v)...);
    }
    bool SetError(std::exception_ptr error) { return control->state->Finish(TaskStatus::Failed, std::move(error)); }
    template <typename E>
    bool SetError(E error) {
        return SetError(std::make_exception_ptr(std::move(error)));
    }
    bool SetCancelled() { return control->state->Finish(TaskStatus::Cancelled); }

private:
    struct Control {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        ~Control() { state->Finish(TaskStatus::Cancelled); }
    };
    std::shared_ptr<Control> control;
};

}  // namespace slidekit::core
