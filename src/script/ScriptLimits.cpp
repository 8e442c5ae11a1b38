/*
 * Keeps the time and memory bounds for scripts in one process-wide set of atomics. Arm turns the
 * timeout into an absolute steady-clock deadline, and Overrun measures how far the present lies
 * past it, which Expired reduces to yes or no. The memory limit is only stored here and handed
 * back.
 */
#include "script/ScriptLimits.h"

#include <algorithm>
#include <atomic>

namespace slidekit::script {

namespace {
using Clock = std::chrono::steady_clock;

// Atomics: the run's signal thread asks whether a frame overran while the main thread arms.
struct Settings {
    std::atomic<std::int64_t> timeoutMs{0};
    std::atomic<std::size_t> memoryLimit{0};
    std::atomic<bool> armed{false};
    std::atomic<Clock::rep> deadline{0};
};

Settings& Current() {
    static Settings settings;
    return settings;
}
}  // namespace

void ScriptLimits::SetTimeout(std::chrono::milliseconds timeout) { Current().timeoutMs = timeout.count(); }
std::chrono::milliseconds ScriptLimits::Timeout() { return std::chrono::milliseconds(Current().timeoutMs.load()); }

void ScriptLimits::Arm() {
    auto& s = Current();
    // The deadline is written before the flag, so a thread that sees armed turn true also finds
    // its deadline.
    s.deadline = (Clock::now() + Timeout()).time_since_epoch().count();
    s.armed = s.timeoutMs > 0;
}
void ScriptLimits::Disarm() { Current().armed = false; }
bool ScriptLimits::Expired() { return Overrun().count() > 0; }

std::chrono::nanoseconds ScriptLimits::Overrun() {
    const auto& s = Current();
    if (!s.armed) return std::chrono::nanoseconds(0);
    const auto past = Clock::now().time_since_epoch() - Clock::duration(s.deadline.load());
    // With a 50 ms timeout, 30 ms after Arm gives -20 ms, clamped to 0; 65 ms gives 15 ms.
    return std::max(std::chrono::nanoseconds(0), std::chrono::duration_cast<std::chrono::nanoseconds>(past));
}

void ScriptLimits::SetMemoryLimit(std::size_t bytes) { Current().memoryLimit = bytes; }
std::size_t ScriptLimits::MemoryLimit() { return Current().memoryLimit; }

void ScriptLimits::Reset() {
    auto& s = Current();
    s.timeoutMs = 0;
    s.memoryLimit = 0;
    s.armed = false;
    s.deadline = 0;
}

}  // namespace slidekit::script
