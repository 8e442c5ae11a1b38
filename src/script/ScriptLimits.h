#pragma once
// Bounds on what the game's scripts may take, so a looping or runaway script ends
// with an error instead of hanging or exhausting the machine. Process-wide settings,
// read when a script environment is made; main thread.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace slidekit::script {

class ScriptLimits {
public:
    // Scripts running longer than this within one armed stretch raise an error naming
    // the line they were at; zero turns the watchdog off.
    static void SetTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds Timeout();
    // Starts (or restarts) the stretch the timeout counts from; the runner arms it
    // before each frame, the creation and the tear-down. Disarm ends it.
    static void Arm();
    static void Disarm();
    // Whether the armed stretch has run past the timeout, and by how much (0 when
    // not). These two may be asked from any thread: a watchdog outside Lua ends a
    // run whose scripts overrun where no error can reach them (a message handler
    // or a finaliser, which Lua runs without hooks).
    static bool Expired();
    static std::chrono::nanoseconds Overrun();

    // Bytes the Lua allocator may hold at once; zero means no bound. Past it an
    // allocation fails and the script gets Lua's "not enough memory" error.
    static void SetMemoryLimit(std::size_t bytes);
    static std::size_t MemoryLimit();

    // Back to no bounds.
    static void Reset();
};

}  // namespace slidekit::script
