#pragma once
// Where a run's time goes. Slices (a named span of time on one thread) and
// counters go to a trace file in the Trace Event format (the JSON that Chrome's
// and Perfetto's trace viewers open); frame and phase totals go to the run's
// statistics. Off unless started: then a slice costs one relaxed atomic load.
//
// Slices may be recorded from any thread, each thread on its own track; frames,
// counters and statistics belong to the main thread (the one that started it).
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace slidekit::platform {

// The parts of a frame the statistics break it into.
enum class ProfiledPhase { Physics, FrameTick, Continuations, AfterFrame, EndOfFrame, Drawing, AudioMix };
constexpr std::size_t PROFILED_PHASE_COUNT = 7;
// Their names, in the trace and in the statistics.
const char* ProfiledPhaseName(ProfiledPhase phase);

// One frame as the statistics keep it.
struct FrameCost {
    std::uint64_t frame = 0;
    std::int64_t nanoseconds = 0;  // engine time: the frame's phases and its drawing, no pacing wait
    std::array<std::int64_t, PROFILED_PHASE_COUNT> phases{};
};

// What --stats prints.
struct RunStatistics {
    std::uint64_t frames = 0;
    std::int64_t totalNanoseconds = 0;
    std::vector<FrameCost> slowest;  // at most SLOWEST_KEPT, slowest first
    std::size_t peakLuaBytes = 0;
};

class FrameProfiler {
public:
    static constexpr std::size_t SLOWEST_KEPT = 5;

    static FrameProfiler& Instance();
    static bool On() { return on.load(std::memory_order_relaxed); }

    // Starts recording: slices and counters to the trace file at tracePath (empty:
    // no trace), frame totals to the statistics when stats is set. Throws
    // std::runtime_error naming the file when it cannot be written.
    void Start(const std::string& tracePath, bool stats);
    // Stops, writes the end of the trace and closes it. Returns "" when the whole
    // trace was written, else the reason it is incomplete.
    std::string Stop();
    // Off, with nothing recorded (a new process).
    void Reset();

    // Sampled at the end of every frame into the trace's counter tracks. The
    // one named LUA_MEMORY_COUNTER also gives the peak Lua memory.
    void AddCounter(std::string name, std::function<double()> sample);
    static constexpr const char* LUA_MEMORY_COUNTER = "Lua memory (bytes)";

    // The frame that begins now; one still open ends first.
    void BeginFrame(std::uint64_t frame);
    void EndFrame();

    // A slice of [begin, end) on the calling thread. `name` must outlive the
    // profiler: a literal, or a text from Intern.
    void Slice(const char* name, const char* category, std::int64_t begin, std::int64_t end);
    // The same slice as a phase of the current frame (main thread).
    void PhaseSlice(ProfiledPhase phase, std::int64_t begin, std::int64_t end);
    // A stable copy of `name`, the same pointer for the same text.
    const char* Intern(std::string_view name);
    // Nanoseconds on the profiler's clock.
    static std::int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    RunStatistics Statistics() const;

private:
    FrameProfiler();
    ~FrameProfiler();
    struct State;
    static inline std::atomic<bool> on{false};
    std::unique_ptr<State> state;
};

// Records the enclosing block as a slice when the profiler is on.
class ProfileScope {
public:
    ProfileScope(const char* name, const char* category) {
        if (FrameProfiler::On()) {
            this->name = name;
            this->category = category;
            begin = FrameProfiler::Now();
        }
    }
    ~ProfileScope() {
        if (name && FrameProfiler::On()) FrameProfiler::Instance().Slice(name, category, begin, FrameProfiler::Now());
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    const char* name = nullptr;
    const char* category = nullptr;
    std::int64_t begin = 0;
};

// Records the enclosing block as a phase of the current frame.
class PhaseScope {
public:
    explicit PhaseScope(ProfiledPhase phase) : phase(phase) {
        if (FrameProfiler::On()) {
            active = true;
            begin = FrameProfiler::Now();
        }
    }
    ~PhaseScope() {
        if (active && FrameProfiler::On()) FrameProfiler::Instance().PhaseSlice(phase, begin, FrameProfiler::Now());
    }
    PhaseScope(const PhaseScope&) = delete;
    PhaseScope& operator=(const PhaseScope&) = delete;

private:
    ProfiledPhase phase;
    bool active = false;
    std::int64_t begin = 0;
};

}  // namespace slidekit::platform
