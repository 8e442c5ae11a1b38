#pragma once
// Waiting in tests for work that other threads hand back to the main thread.
#include <chrono>
#include <thread>

namespace slidekit::testing {

// Calls `tick` (a frame, a dispatcher tick) until `done()` holds, a millisecond
// apart so that workers get to run; false when ten seconds pass first.
template <typename Tick, typename Done>
bool TickUntil(Tick tick, Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace slidekit::testing
