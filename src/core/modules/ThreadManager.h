#pragma once
// The main-thread dispatcher: worker actions on a shared pool with a process-wide
// cap, and a queue of actions (immediate or delayed by game time) drained by the
// frame tick on the main thread.
#include <atomic>
#include <cstdint>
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

    void QueueOnMainThread(Action action) override;
    void QueueOnMainThread(Action action, float time) override;
    std::thread* RunAsync(Action a) override;

    void OnUpdate() override;

private:
    static void RunAction(Action action);

    static inline std::atomic<std::int32_t> numThreads{0};

    std::mutex actionsLock;  // guards actions
    std::vector<Action> actions;
    std::vector<Action> currentActions;  // main thread only
    std::mutex delayedLock;  // guards delayed
    std::vector<DelayedQueueItem> delayed;
    std::vector<DelayedQueueItem> currentDelayed;  // main thread only
};

}  // namespace slidekit::core
