#pragma once
// The main-thread dispatcher: worker actions on a shared pool with a process-wide
// cap, and a queue of actions (immediate or delayed by game time) drained by the
// frame tick on the main thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/modules/IThreadManager.h"
#include "core/modules/ModuleBase.h"

namespace slidekit::core {

struct DelayedQueueItem {
    float time = 0.0f;  // game time at or after which the action is due
    Action action;

    bool operator==(const DelayedQueueItem&) const = default;
};

class ThreadManager : public ModuleBase, public IThreadManager {
public:
    // Cap on outstanding worker actions for the whole process; read anew at every test in RunAsync.
    static inline std::atomic<std::int32_t> maxThreads{8};
    // Worker actions queued or running (for diagnostics and tests).
    static std::int32_t NumThreads() { return numThreads.load(); }
    // When set, a tick first waits for this manager's worker actions still running,
    // so what they queue is run at that tick however fast the machine is: the frame
    // loop sets it for simulated pacing, where the same input must give the same
    // frames. Off, workers finish when they do. A worker action must then never
    // wait for the main thread. Process-wide; off by default.
    // Either way a tick runs its actions in the order they would have come if each
    // worker action had run at once when started: by when the main thread queued
    // the action or started the worker that queued it, then in the worker's order.
    static inline std::atomic<bool> awaitWorkersAtTick{false};

    ThreadManager();
    // Waits for this manager's worker actions, which may still queue onto it.
    ~ThreadManager() override;
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    void QueueOnMainThread(Action action) override;
    void QueueOnMainThread(Action action, float time) override;
    std::thread* RunAsync(Action a) override;
#ifdef __EMSCRIPTEN__
    // Runs queued worker actions, each whole, until `seconds` have passed (at
    // least one when any wait); the page calls it between frames. Returns how
    // many ran.
    static std::size_t RunWorkerSlice(double seconds);
#endif

    void OnUpdate() override;

private:
    static void RunAction(Action action);
    // This manager's worker actions not yet finished; shared with them so the
    // last one can signal after the manager has stopped waiting.
    struct Running {
        std::mutex lock;  // guards count
        std::condition_variable finished;
        int count = 0;
        void WaitForNone();
    };

    static inline std::atomic<std::int32_t> numThreads{0};

    // An action for the main thread, with its place in the tick's order.
    struct QueuedAction {
        std::uint64_t ticket;  // of the main thread's queueing, or of the RunAsync that started its worker
        std::uint32_t index;   // within the worker action, in queueing order
        Action action;
    };
    std::atomic<std::uint64_t> nextTicket{0};
    std::mutex actionsLock;  // guards actions
    std::vector<QueuedAction> actions;
    std::vector<QueuedAction> currentActions;  // main thread only
    std::mutex delayedLock;  // guards delayed
    std::vector<DelayedQueueItem> delayed;
    std::vector<DelayedQueueItem> currentDelayed;  // main thread only
    std::shared_ptr<Running> running;
};

}  // namespace slidekit::core
