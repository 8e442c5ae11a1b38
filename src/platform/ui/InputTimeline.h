#pragma once
// A recorded input timeline, replayed into the event system frame by frame:
// how tests and level designers drive a game without a window
// (slidekit run --input FILE; the format is in docs/observation.md).
//
//   FRAME down X Y [POINTER]   FRAME move X Y [POINTER]   FRAME up X Y [POINTER]
//   FRAME text STRING          FRAME key NAME
//
// Positions are screen pixels from the bottom-left corner; frames count from 1
// and never go back; blank lines and lines starting with '#' are skipped.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/EventSystem.h"

namespace slidekit::platform {

class EngineHost;

// A line that cannot be read: "input 'FILE' line N: reason".
class InputTimelineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TimedInput {
    std::uint64_t frame;
    EventSystem::Input input;
};

// The key names a timeline may use.
const std::vector<std::string_view>& InputKeyNames();

std::vector<TimedInput> ParseInputTimeline(std::string_view text, const std::string& fileName);
std::vector<TimedInput> ReadInputTimeline(const std::string& path);

// The timeline line of one entry, without its newline; ParseInputTimeline reads
// it back to the same entry (positions in their shortest exact form). Line
// breaks in a text cannot be written as one line and are left out.
std::string InputTimelineLine(const TimedInput& entry);

// Writes entries as a timeline file as they happen (slidekit play --record),
// flushed line by line so a session that ends abruptly keeps what was played.
class InputRecorder {
public:
    // Check IsOpen(): a path that cannot be written gives a closed recorder.
    explicit InputRecorder(const std::string& path);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    bool IsOpen() const { return file != nullptr; }
    void Write(const TimedInput& entry);
    void Close();
    // The first failure of a write or of the close, or empty.
    const std::string& WriteError() const { return writeError; }

private:
    std::FILE* file = nullptr;
    std::string writeError;
};

// Queues each entry in its frame, before the event system processes the frame's input.
class InputReplay {
public:
    explicit InputReplay(std::vector<TimedInput> timeline) : timeline(std::move(timeline)) {}
    void AttachTo(EngineHost& host);
    // Queues the entries of `frame` (and any earlier ones not yet queued).
    void QueueFrame(std::uint64_t frame);
    bool Finished() const { return next >= timeline.size(); }

private:
    std::vector<TimedInput> timeline;
    size_t next = 0;
};

}  // namespace slidekit::platform
