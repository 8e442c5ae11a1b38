#pragma once
// Moves ad SDK callbacks that may arrive on any thread to the main thread: a
// queue drained once per frame on the main thread (the game runner ticks it).
#include <cstddef>
#include <mutex>
#include <vector>

#include "core/Callback.h"

namespace slidekit::ads {

class MainThreadCall {
public:
    // Any thread.
    static void SafeCallback(core::Action action);
    // Main thread: runs every queued action in order. The list is taken out under
    // the lock and run without it, so an action may queue another (it runs at the
    // next Update) and a slow action never blocks an SDK thread.
    static void Update();
    static std::size_t Count();
    // Drops what is queued (process reset).
    static void Reset();
};

}  // namespace slidekit::ads
