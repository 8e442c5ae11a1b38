/*
 * Collects timed slices, counter samples and frame totals behind one mutex, and turns them into
 * trace text and run statistics. Recording calls append events to a pending list; these become
 * JSON when EndFrame or Stop flushes them, so slices cost no file work. Start must come first,
 * because it clears the previous run, then BeginFrame and EndFrame bracket each frame and Stop
 * completes the file. The public methods take the lock, while State's own methods expect it to be
 * held already.
 */
#include "platform/FrameProfiler.h"
#include "platform/NumberChars.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace slidekit::platform {

// The table is indexed by the enum's value, so the names must stay in the enum's order. A phase
// added to the enum and the count but not here would yield a null pointer.
const char* ProfiledPhaseName(ProfiledPhase phase) {
    static constexpr const char* NAMES[PROFILED_PHASE_COUNT] = {
        "Physics", "Frame tick", "Continuations", "After frame", "End of frame", "Drawing", "Audio mix"};
    return NAMES[static_cast<std::size_t>(phase)];
}

namespace {

// One trace record waiting to be written; kind decides which fields count. The texts are bare
// pointers, so they must stay valid until the next flush.
struct Event {
    char kind;  // 'X' slice, 'C' counter, 'M' thread name
    const char* name;
    const char* category;
    std::int64_t begin;
    std::int64_t duration;
    int thread;
    double value;         // of a counter
    std::uint64_t frame;  // of a frame slice; 0: none
};

// Most names need no escaping and are appended whole. Bytes from 0x80 up pass through unchanged,
// which keeps UTF-8 text intact; the casts matter because a signed char would make those bytes
// compare below 0x20.
void AppendEscaped(std::string& out, std::string_view text) {
    const auto plain = [](char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20; };
    if (std::all_of(text.begin(), text.end(), plain)) {
        out += text;
        return;
    }
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += code;
            } else {
                out += c;
            }
        }
    }
}

void AppendInteger(std::string& out, long long value) {
    char text[24];
    auto end = slidekit::platform::ToChars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// Microseconds with three decimals, the trace's unit at nanosecond precision.
void AppendMicroseconds(std::string& out, std::int64_t nanoseconds) {
    // 1234567 ns gives "1234" and then ".567". The count must not be negative, or the remainders
    // would produce characters below '0'.
    AppendInteger(out, nanoseconds / 1000);
    char fraction[4] = {'.', static_cast<char>('0' + nanoseconds % 1000 / 100), static_cast<char>('0' + nanoseconds % 100 / 10),
                        static_cast<char>('0' + nanoseconds % 10)};
    out.append(fraction, 4);
}

}  // namespace

struct FrameProfiler::State {
    std::mutex lock;  // guards everything below
    std::FILE* trace = nullptr;
    std::string writeError;
    // Decides whether a comma goes before the next event, since JSON allows none after the last
    // one.
    bool firstEvent = true;
    bool stats = false;
    // Profiler time at Start; the trace's timestamps are counted from here.
    std::int64_t origin = 0;
    std::vector<Event> pending;  // written at the end of each frame
    std::string formatted;       // their text, kept to reuse its buffer
    std::unordered_map<std::thread::id, int> threads;
    // A node-based set: its strings keep their addresses when it grows, which is what makes the
    // interned pointers stable. Reset leaves it alone, so those pointers outlive a run.
    std::unordered_set<std::string> interned;
    struct Counter {
        const char* name;
        std::function<double()> sample;
    };
    std::vector<Counter> counters;

    bool frameOpen = false;
    FrameCost current;
    std::int64_t frameBegin = 0;

    RunStatistics statistics;

    // The calling thread's track, named when first seen.
    int ThreadTrack() {
        // The size is read before the insertion, so the first thread gets track 1 and the second
        // track 2, named "worker 1".
        auto [it, added] = threads.try_emplace(std::this_thread::get_id(), static_cast<int>(threads.size()) + 1);
        if (added) {
            std::string name = it->second == 1 ? "main" : "worker " + std::to_string(it->second - 1);
            // This lands in the list ahead of the event whose track is being looked up, as that
            // event is appended after its arguments are evaluated.
            pending.push_back({'M', Intern(name), "", 0, 0, it->second, 0, 0});
        }
        return it->second;
    }

    const char* Intern(std::string_view name) { return interned.emplace(name).first->c_str(); }

    void Format(std::string& out, const Event& e) const {
        out += firstEvent ? "\n" : ",\n";
        out += "{\"name\":\"";
        // A thread name event has a fixed event name; the thread's own name goes into its args,
        // and it carries no timestamp.
        AppendEscaped(out, e.kind == 'M' ? "thread_name" : e.name);
        out += "\",\"ph\":\"";
        out += e.kind;
        out += "\",\"pid\":1,\"tid\":";
        AppendInteger(out, e.thread);
        if (e.kind == 'M') {
            out += ",\"args\":{\"name\":\"";
            AppendEscaped(out, e.name);
            out += "\"}}";
            return;
        }
        out += ",\"ts\":";
        AppendMicroseconds(out, e.begin - origin);
        if (e.kind == 'C') {
            char value[32];
            auto end = slidekit::platform::ToChars(value, value + sizeof value, e.value).ptr;
            out += ",\"args\":{\"value\":";
            out.append(value, end);
            out += "}}";
            return;
        }
        out += ",\"dur\":";
        AppendMicroseconds(out, e.duration);
        out += ",\"cat\":\"";
        AppendEscaped(out, e.category);
        out += '"';
        if (e.frame) {
            out += ",\"args\":{\"frame\":";
            AppendInteger(out, static_cast<long long>(e.frame));
            out += '}';
        }
        out += '}';
    }

    // Writes what is pending; the caller holds the lock.
    void Flush() {
        // Naming a thread queues an event even in a run with statistics alone, so the list is
        // emptied here to keep it from growing.
        if (!trace) {
            pending.clear();
            return;
        }
        std::string& out = formatted;
        out.clear();
        for (const auto& e : pending) {
            Format(out, e);
            firstEvent = false;
        }
        pending.clear();
        // Keeps the first failure for Stop to report. The stream is buffered, so a full disk may
        // show up only in a later write or at the close.
        if (!out.empty() && std::fwrite(out.data(), 1, out.size(), trace) != out.size() && writeError.empty())
            writeError = "cannot write to the file (disk full?)";
    }

    // Does nothing when no frame is open, which lets BeginFrame, EndFrame and Stop call it
    // unconditionally.
    void CloseFrame(std::int64_t end) {
        if (!frameOpen) return;
        frameOpen = false;
        current.nanoseconds = end - frameBegin;
        if (trace) pending.push_back({'X', "Frame", "frame", frameBegin, current.nanoseconds, ThreadTrack(), 0, current.frame});
        auto now = end;
        for (const auto& counter : counters) {
            // Runs with the lock held, so a sampler must not call a profiler method that locks. It
            // is sampled without a trace too, because the peak Lua memory comes from here.
            double value = counter.sample();
            if (trace) pending.push_back({'C', counter.name, "", now, 0, ThreadTrack(), value, 0});
            if (std::string_view(counter.name) == LUA_MEMORY_COUNTER)
                statistics.peakLuaBytes = std::max(statistics.peakLuaBytes, static_cast<std::size_t>(value));
        }
        if (!stats) return;
        statistics.frames += 1;
        statistics.totalNanoseconds += current.nanoseconds;
        auto& slowest = statistics.slowest;
        // Finds the first kept frame that is strictly faster, so equal frames stay in order of
        // arrival. With 9, 7, 7, 5, 4 ms kept, a new 7 ms frame goes before the 5 and the 4 drops
        // out; a 3 ms frame is not inserted.
        auto at = std::find_if(slowest.begin(), slowest.end(),
                               [&](const FrameCost& f) { return f.nanoseconds < current.nanoseconds; });
        if (at != slowest.end() || slowest.size() < SLOWEST_KEPT) {
            slowest.insert(at, current);
            if (slowest.size() > SLOWEST_KEPT) slowest.pop_back();
        }
    }
};

FrameProfiler& FrameProfiler::Instance() {
    static FrameProfiler profiler;
    return profiler;
}

FrameProfiler::FrameProfiler() : state(std::make_unique<State>()) {}
// Defined here because destroying the unique_ptr needs the complete State.
FrameProfiler::~FrameProfiler() = default;

void FrameProfiler::Start(const std::string& tracePath, bool stats) {
    // Must run before the lock is taken: Reset locks the same mutex, which is not recursive.
    Reset();
    std::lock_guard guard(state->lock);
    if (!tracePath.empty()) {
        state->trace = std::fopen(tracePath.c_str(), "wb");
        if (!state->trace) throw std::runtime_error("cannot write the trace file '" + tracePath + "'");
        // Frames write a few kilobytes each: a large buffer spares the system calls.
        std::setvbuf(state->trace, nullptr, _IOFBF, 1 << 20);
        // Opens the array that Stop closes. It is written after setvbuf, which has to come before
        // any other operation on the stream.
        static constexpr char HEAD[] = "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[";
        std::fwrite(HEAD, 1, sizeof HEAD - 1, state->trace);
    }
    state->stats = stats;
    state->origin = Now();
    state->ThreadTrack();  // the starting thread is the main one, track 1
    // Switched on last, so a trace file that cannot be opened leaves the profiler off.
    on.store(true, std::memory_order_relaxed);
}

std::string FrameProfiler::Stop() {
    // Switched off first, so scopes ending from now on stop recording. The statistics stay
    // readable until the next Reset or Start.
    on.store(false, std::memory_order_relaxed);
    std::lock_guard guard(state->lock);
    state->CloseFrame(Now());
    state->Flush();
    std::string error = state->writeError;
    if (state->trace) {
        static constexpr char TAIL[] = "\n]}\n";
        if (std::fwrite(TAIL, 1, sizeof TAIL - 1, state->trace) != sizeof TAIL - 1 && error.empty())
            error = "cannot write to the file (disk full?)";
        // Closing writes out what is still buffered, so this can be the first call to fail.
        if (std::fclose(state->trace) != 0 && error.empty()) error = "cannot write to the file (disk full?)";
        state->trace = nullptr;
    }
    return error;
}

void FrameProfiler::Reset() {
    on.store(false, std::memory_order_relaxed);
    std::lock_guard guard(state->lock);
    if (state->trace) std::fclose(state->trace);
    state->trace = nullptr;
    state->writeError.clear();
    state->firstEvent = true;
    state->stats = false;
    state->pending.clear();
    state->threads.clear();
    // Start calls Reset, so counters have to be added after Start to be sampled in that run.
    state->counters.clear();
    state->frameOpen = false;
    state->statistics = {};
}

void FrameProfiler::AddCounter(std::string name, std::function<double()> sample) {
    std::lock_guard guard(state->lock);
    state->counters.push_back({state->Intern(name), std::move(sample)});
}

void FrameProfiler::BeginFrame(std::uint64_t frame) {
    if (!On()) return;
    // Read before waiting for the lock, so the wait does not shift the frame's start. The same
    // instant ends a frame still open, leaving no gap between the two.
    std::int64_t now = Now();
    std::lock_guard guard(state->lock);
    state->CloseFrame(now);
    state->frameOpen = true;
    state->frameBegin = now;
    state->current = FrameCost{};
    state->current.frame = frame;
}

void FrameProfiler::EndFrame() {
    if (!On()) return;
    std::int64_t now = Now();
    std::lock_guard guard(state->lock);
    state->CloseFrame(now);
    state->Flush();
}

void FrameProfiler::Slice(const char* name, const char* category, std::int64_t begin, std::int64_t end) {
    std::lock_guard guard(state->lock);
    // Does not check On itself; a slice that arrives after Stop finds no trace and is dropped.
    if (state->trace) state->pending.push_back({'X', name, category, begin, end - begin, state->ThreadTrack(), 0, 0});
}

void FrameProfiler::PhaseSlice(ProfiledPhase phase, std::int64_t begin, std::int64_t end) {
    std::lock_guard guard(state->lock);
    // Adds up, so several physics steps in one frame count as one total. Outside a frame the time
    // reaches the trace but no frame's total.
    if (state->frameOpen) state->current.phases[static_cast<std::size_t>(phase)] += end - begin;
    if (state->trace)
        state->pending.push_back({'X', ProfiledPhaseName(phase), "phase", begin, end - begin, state->ThreadTrack(), 0, 0});
}

const char* FrameProfiler::Intern(std::string_view name) {
    std::lock_guard guard(state->lock);
    return state->Intern(name);
}

RunStatistics FrameProfiler::Statistics() const {
    std::lock_guard guard(state->lock);
    return state->statistics;
}

}  // namespace slidekit::platform
