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

// On a worker running a RunAsync action: its ticket, and how many actions it has queued.
struct WorkerPlace {
    std::uint64_t ticket = 0;
    std::uint32_t queued = 0;
};
thread_local WorkerPlace* currentWorker = nullptr;
}  // namespace

ThreadManager::ThreadManager() : running(std::make_shared<Running>()) {}

ThreadManager::~ThreadManager() { running->WaitForNone(); }

void ThreadManager::Running::WaitForNone() {
    std::unique_lock hold(lock);
    finished.wait(hold, [this] { return count == 0; });
}

void ThreadManager::QueueOnMainThread(Action action) { QueueOnMainThread(std::move(action), 0.0f); }

void ThreadManager::QueueOnMainThread(Action action, float time) {
    if (time == 0.0f) {
        QueuedAction queued{0, 0, std::move(action)};
        if (currentWorker) {
            queued.ticket = currentWorker->ticket;
            queued.index = currentWorker->queued++;
        } else {
            queued.ticket = ++nextTicket;
        }
        std::lock_guard lock(actionsLock);
        actions.push_back(std::move(queued));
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
    {
        std::lock_guard hold(running->lock);
        ++running->count;
    }
    asio::post(SharedPool(), [a = std::move(a), running = running, ticket = ++nextTicket]() mutable {
        WorkerPlace place{ticket, 0};
        currentWorker = &place;
        RunAction(std::move(a));
        currentWorker = nullptr;
        std::lock_guard hold(running->lock);
        --running->count;
        running->finished.notify_all();
    });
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
    if (awaitWorkersAtTick.load()) {
        platform::ProfileScope profiled("Waiting for workers", "module");
        running->WaitForNone();
    }
    // A batch lost to an error in the previous tick is dropped here.
    currentActions.clear();
    {
        std::lock_guard lock(actionsLock);
        currentActions.swap(actions);
    }
    std::stable_sort(currentActions.begin(), currentActions.end(), [](const QueuedAction& a, const QueuedAction& b) {
        return a.ticket != b.ticket ? a.ticket < b.ticket : a.index < b.index;
    });
    for (const auto& queued : currentActions) queued.action();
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
