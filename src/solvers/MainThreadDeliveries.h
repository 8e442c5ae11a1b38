#pragma once
// Callbacks of searches that run on workers, waiting by search number. A callback
// may hold script handles, so it is stored, called and dropped on the main thread
// only; a worker carries just the number and hands its result back through the
// thread manager's main-thread queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/modules/IThreadManager.h"

namespace slidekit::solvers {

template <typename Result>
class MainThreadDeliveries : public std::enable_shared_from_this<MainThreadDeliveries<Result>> {
public:
    using Callback = std::function<void(const Result&)>;

    // Main thread: the number of a new search, its callback kept when there is one.
    std::uint64_t Add(Callback onResult) {
        const std::uint64_t search = ++nextSearch;
        if (onResult) {
            std::lock_guard lock(callbacksLock);
            callbacks.emplace(search, std::move(onResult));
        }
        return search;
    }

    // Any thread: the search's callback gets `result` at the dispatcher's next tick.
    void Deliver(core::IThreadManager* dispatcher, std::uint64_t search, Result result) {
        dispatcher->QueueOnMainThread(
            core::Action::Unique([self = this->shared_from_this(), search, result = std::move(result)] {
                Callback onResult;
                {
                    std::lock_guard lock(self->callbacksLock);
                    auto it = self->callbacks.find(search);
                    if (it == self->callbacks.end()) return;
                    onResult = std::move(it->second);
                    self->callbacks.erase(it);
                }
                onResult(result);
            }));
    }

    // Main thread: callbacks still waiting go now; their results will be dropped.
    void Clear() {
        std::lock_guard lock(callbacksLock);
        callbacks.clear();
    }

private:
    std::mutex callbacksLock;  // guards callbacks
    std::unordered_map<std::uint64_t, Callback> callbacks;
    std::uint64_t nextSearch = 0;  // main thread only
};

}  // namespace slidekit::solvers
