/*
 * Keeps one process-wide, mutex-guarded list of actions that SafeCallback appends to and Update
 * empties and runs.
 */
#include "ads/MainThreadCall.h"

namespace slidekit::ads {

namespace {
struct Queue {
    std::mutex lock;  // guards actions
    std::vector<core::Action> actions;
};
// A function-local static is built on first use, and that construction is thread-safe.
Queue& TheQueue() {
    static Queue queue;
    return queue;
}
}  // namespace

void MainThreadCall::SafeCallback(core::Action action) {
    auto& q = TheQueue();
    std::lock_guard guard(q.lock);
    q.actions.push_back(std::move(action));
}

void MainThreadCall::Update() {
    std::vector<core::Action> running;
    {
        auto& q = TheQueue();
        std::lock_guard guard(q.lock);
        if (q.actions.empty()) return;
        running.swap(q.actions);
    }
    for (const auto& action : running)
        if (action) action();
}

std::size_t MainThreadCall::Count() {
    auto& q = TheQueue();
    std::lock_guard guard(q.lock);
    return q.actions.size();
}

void MainThreadCall::Reset() {
    // Declared before the guard, so it is destroyed after the unlock: destructors of captured
    // state never run under the lock.
    std::vector<core::Action> dropped;
    auto& q = TheQueue();
    std::lock_guard guard(q.lock);
    dropped.swap(q.actions);
}

}  // namespace slidekit::ads
