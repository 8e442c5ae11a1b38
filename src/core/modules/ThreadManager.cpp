#include "core/modules/ThreadManager.h"

#include <algorithm>
#include <chrono>
#include <limits>
#ifdef __EMSCRIPTEN__
#include <deque>
#else
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#endif

#include "platform/FrameProfiler.h"
#include "platform/GameClock.h"

namespace slidekit::core {

namespace {
#ifndef __EMSCRIPTEN__
// The process's shared worker pool, large enough that a full cap of blocking
// actions can all run at once.
asio::thread_pool& SharedPool() {
    static asio::thread_pool pool(std::max(8u, std::thread::hardware_concurrency()));
    return pool;
}
#endif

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

#ifdef __EMSCRIPTEN__
namespace {
// The browser build has one thread: worker actions wait here, with the ticket
// a pool worker would have had, and run whole in the order given, between
// frames (RunWorkerSlice) or, when a tick waits for workers, at the tick.
struct WaitingWork {
    std::uint64_t ticket;
    Action action;
};
std::deque<WaitingWork>& WorkerQueue() {
    static std::deque<WaitingWork> queue;
    return queue;
}
}  // namespace

std::thread* ThreadManager::RunAsync(Action a) {
    numThreads.fetch_add(1);
    WorkerQueue().push_back({++nextTicket, std::move(a)});
    return nullptr;
}

std::size_t ThreadManager::RunWorkerSlice(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t ran = 0;
    while (!WorkerQueue().empty() && (ran == 0 || std::chrono::steady_clock::now() < until)) {
        WaitingWork work = std::move(WorkerQueue().front());
        WorkerQueue().pop_front();
        WorkerPlace place{work.ticket, 0};
        currentWorker = &place;
        RunAction(std::move(work.action));
        currentWorker = nullptr;
        ++ran;
    }
    return ran;
}
#else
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
#endif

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
#ifdef __EMSCRIPTEN__
        RunWorkerSlice(std::numeric_limits<double>::infinity());
#else
        running->WaitForNone();
#endif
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
