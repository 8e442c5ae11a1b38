/*
 * Keeps the timeout, the memory bound and the current deadline in one static object, which
 * ScriptEnv reads when it is built and its watchdog hook polls through Expired.
 */
#include "script/ScriptLimits.h"

namespace slidekit::script {

namespace {
using Clock = std::chrono::steady_clock;

struct Settings {
    std::chrono::milliseconds timeout{0};
    std::size_t memoryLimit = 0;
    bool armed = false;
    Clock::time_point deadline{};
};

Settings& Current() {
    static Settings settings;
    return settings;
}
}  // namespace

void ScriptLimits::SetTimeout(std::chrono::milliseconds timeout) { Current().timeout = timeout; }
std::chrono::milliseconds ScriptLimits::Timeout() { return Current().timeout; }

void ScriptLimits::Arm() {
    auto& s = Current();
    // A zero timeout leaves the stretch unarmed, so the deadline computed next is never compared.
    s.armed = s.timeout.count() > 0;
    s.deadline = Clock::now() + s.timeout;
}
void ScriptLimits::Disarm() { Current().armed = false; }
bool ScriptLimits::Expired() {
    const auto& s = Current();
    return s.armed && Clock::now() > s.deadline;
}

void ScriptLimits::SetMemoryLimit(std::size_t bytes) { Current().memoryLimit = bytes; }
std::size_t ScriptLimits::MemoryLimit() { return Current().memoryLimit; }

// Also ends an armed stretch, as the defaults include armed = false.
void ScriptLimits::Reset() { Current() = {}; }

}  // namespace slidekit::script
