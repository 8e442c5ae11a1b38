#include "core/modules/ThreadManager.h"

#include <algorithm>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>

#include "platform/FrameProfiler.h"
#include "platform/GameClock.h"

namespace slidekit::core {

namespace {
// The process's shared worker pool, large enough that a full cap of blocking
// actions can all run at once.
asio::thread_pool& SharedPool() {
    static asio::thread_pool pool(std::max(8u, std::thread::hardware_concurrency()));
    return pool;
}
}  // namespace

void ThreadManager::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void ThreadManager::QueueOnMainThread(Action action, float time) {
    if (time == 0.0f) {
        std::lock_guard lock(actionsLock);
        actions.push_back(std::move(action));
        return;
    }
    std::lock_guard lock(delayedLock);
    delayed.push_back({platform::Clock().time + time, std::move(action)});
}

std::thread* ThreadManager::RunAsync(Action a) {
    // The test and the increment are separate steps: the cap is exact for one calling thread.
    while (numThreads.load() >= maxThreads.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    numThreads.fetch_add(1);
    asio::post(SharedPool(), [a = std::move(a)]() mutable { RunAction(std::move(a)); });
    return nullptr;
}

void ThreadManager::RunAction(Action action) {
    platform::ProfileScope profiled("Worker action", "worker");
    try {
        action();
    } catch (...) {
        // Worker errors are dropped by design; the slot is freed below.
    }
    action = nullptr;  // release what the action holds before the slot counts as free
    numThreads.fetch_sub(1);
}

void ThreadManager::OnUpdate() {
    // A batch lost to an error in the previous tick is dropped here.
    currentActions.clear();
    {
        std::lock_guard lock(actionsLock);
        currentActions.swap(actions);
    }
    for (const auto& action : currentActions) action();
    currentActions.clear();

    currentDelayed.clear();
    {
        const float now = platform::Clock().time;
        std::lock_guard lock(delayedLock);
        // Copying the due items and removing each equal one takes out exactly the due items.
        for (auto& item : delayed)
            if (item.time <= now) currentDelayed.push_back(std::move(item));
        std::erase_if(delayed, [now](const DelayedQueueItem& item) { return item.time <= now; });
    }
    for (const auto& item : currentDelayed) item.action();
    currentDelayed.clear();
}

}  // namespace slidekit::core
