#pragma once
#include <thread>

#include "core/Callback.h"

namespace slidekit::core {

// Work off the main thread and back onto it.
class IThreadManager {
public:
    virtual ~IThreadManager() = default;
    // Runs at the next frame tick on the main thread; callable from any thread.
    virtual void QueueOnMainThread(Action action) = 0;
    // Runs at the first tick whose game time is at least now + time (seconds).
    // Reads the game clock, so call it on the main thread.
    virtual void QueueOnMainThread(Action action, float time) = 0;
    // Runs a on a pool worker; blocks while maxThreads actions are outstanding.
    // The handle returned is always null.
    virtual std::thread* RunAsync(Action a) = 0;
};

}  // namespace slidekit::core
