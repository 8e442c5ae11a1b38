/*
 * Turns text lines into timed input entries and back, and moves such entries between files and the
 * event system. ReadInputTimeline loads a file and hands it to ParseInputTimeline, whose result
 * InputReplay queues as the host's frames pass. In the other direction InputRecorder writes each
 * entry through InputTimelineLine. The parser keeps frames in non-decreasing order, which the
 * replay needs because it only moves forward. Malformed lines stop parsing with an
 * InputTimelineError, while write failures are kept for the caller to ask for.
 */
#include "platform/ui/InputTimeline.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/EngineHost.h"
#include "platform/NumberChars.h"

namespace slidekit::platform {

namespace {

// Splits at runs of spaces and tabs, so no word is ever empty. The words are views into the line
// and are valid only while its text lives.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word must be used up: "12" passes, "12x" stops early and fails. On failure out may
// already have been written.
template <typename T>
bool Number(std::string_view word, T& out) {
    auto [end, ec] = slidekit::platform::FromChars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

const std::vector<std::string_view>& InputKeyNames() {
    static const std::vector<std::string_view> names = {
        "Backspace", "Delete", "Return", "Enter", "KeypadEnter", "Escape", "Tab", "Space",
        "Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown"};
    return names;
}

std::vector<TimedInput> ParseInputTimeline(std::string_view text, const std::string& fileName) {
    std::vector<TimedInput> timeline;
    std::uint64_t lastFrame = 0;
    int lineNumber = 0;
    size_t at = 0;
    // The bound includes text.size() so that empty text, or the empty piece after a final newline,
    // still gets one pass and leaves through the break below.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // Drops the carriage return of a CRLF ending, which would otherwise stick to the last word
        // or to typed text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Always throws, so the code after each failed check can rely on what was checked.
        auto fail = [&](const std::string& reason) {
            throw InputTimelineError("input '" + fileName + "' line " + std::to_string(lineNumber) + ": " + reason);
        };
        auto words = Words(line);
        if (words.empty() || words[0].front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::uint64_t frame = 0;
        if (!Number(words[0], frame) || frame == 0) fail("'" + std::string(words[0]) + "' is not a frame number (1 or more)");
        // Equal frames are allowed, and their entries keep the order of the file.
        if (frame < lastFrame) fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
        lastFrame = frame;
        if (words.size() < 2) fail("an event is missing after the frame (down, move, up, text or key)");
        std::string_view kind = words[1];
        TimedInput entry{frame, {}};
        if (kind == "down" || kind == "move" || kind == "up") {
            entry.input.kind = kind == "down" ? EventSystem::InputKind::Down
                               : kind == "move" ? EventSystem::InputKind::Move
                                                : EventSystem::InputKind::Up;
            // The count includes the frame and the event word, so 4 means X and Y alone and 5 adds
            // the pointer id.
            if (words.size() != 4 && words.size() != 5) fail(std::string(kind) + " takes X Y and an optional pointer id");
            float x = 0, y = 0;
            // Words such as "inf" and "nan" can parse as floats, so a finite value is required as
            // well.
            if (!Number(words[2], x) || !std::isfinite(x)) fail("'" + std::string(words[2]) + "' is not a number (X)");
            if (!Number(words[3], y) || !std::isfinite(y)) fail("'" + std::string(words[3]) + "' is not a number (Y)");
            entry.input.position = {x, y};
            if (words.size() == 5 && !Number(words[4], entry.input.pointerId))
                fail("'" + std::string(words[4]) + "' is not a pointer id");
        } else if (kind == "text") {
            // The rest of the line after one separator, spaces included.
            size_t start = line.find("text") + 4;
            // The frame word holds digits only, so the first "text" in the line is the event word.
            // In "5 text  hi" start is 6 and the string taken is " hi", with the second space
            // kept. "5 text" fails, but "5 text " gives an empty string.
            if (start >= line.size()) fail("text takes the text to type");
            entry.input.kind = EventSystem::InputKind::Text;
            entry.input.text = std::string(line.substr(start + 1));
        } else if (kind == "key") {
            if (words.size() != 3) fail("key takes one key name");
            const auto& names = InputKeyNames();
            bool known = false;
            // Names are compared exactly, so "return" does not match "Return".
            for (auto n : names) known = known || n == words[2];
            // Letter and digit keys are named by their character: "P", "7".
            known = known || (words[2].size() == 1 && std::isalnum(static_cast<unsigned char>(words[2][0])));
            if (!known) {
                std::string list;
                for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
                fail("unknown key '" + std::string(words[2]) + "' (" + list + ", or a letter or digit)");
            }
            entry.input.kind = EventSystem::InputKind::Key;
            entry.input.text = std::string(words[2]);
        } else {
            fail("unknown event '" + std::string(kind) + "' (down, move, up, text or key)");
        }
        timeline.push_back(std::move(entry));
        if (end == text.size()) break;
    }
    return timeline;
}

std::vector<TimedInput> ReadInputTimeline(const std::string& path) {
    // A folder opens as a stream that reads as nothing: that is no timeline.
    std::error_code ec;
    std::ifstream in;
    // Passing ec keeps is_directory from throwing; on an error it returns false and the open
    // decides. Binary mode leaves line endings to the parser. An empty file gives an empty
    // timeline.
    if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw InputTimelineError("input '" + path + "': cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw InputTimelineError("input '" + path + "': cannot be read");
    return ParseInputTimeline(text.str(), path);
}

namespace {
std::string Shortest(float value) {
    char text[32];
    return std::string(text, slidekit::platform::ToChars(text, text + sizeof text, value).ptr);
}
}  // namespace

// Text and key entries return from the switch because they carry no position. A press at 10.5, 20
// in frame 7 gives "7 down 10.5 20", and pointer 2 adds " 2" at the end.
std::string InputTimelineLine(const TimedInput& entry) {
    const auto& in = entry.input;
    std::string line = std::to_string(entry.frame);
    switch (in.kind) {
    case EventSystem::InputKind::Down: line += " down "; break;
    case EventSystem::InputKind::Move: line += " move "; break;
    case EventSystem::InputKind::Up: line += " up "; break;
    case EventSystem::InputKind::Text: {
        line += " text ";
        for (char c : in.text)
            if (c != '\n' && c != '\r') line += c;
        return line;
    }
    case EventSystem::InputKind::Key: return line + " key " + in.text;
    }
    line += Shortest(in.position.x) + " " + Shortest(in.position.y);
    if (in.pointerId != 0) line += " " + std::to_string(in.pointerId);
    return line;
}

// Mode "w" empties an existing file. The heading starts with '#', so the parser skips it when the
// recording is replayed.
InputRecorder::InputRecorder(const std::string& path) : file(std::fopen(path.c_str(), "w")) {
    if (file && std::fputs("# frame event arguments (recorded by slidekit play)\n", file) < 0) writeError = std::strerror(errno);
}

InputRecorder::~InputRecorder() { Close(); }

void InputRecorder::Write(const TimedInput& entry) {
    if (!file) return;
    // A text of line breaks only says nothing a line can carry.
    if (entry.input.kind == EventSystem::InputKind::Text &&
        entry.input.text.find_first_not_of("\r\n") == std::string::npos)
        return;
    std::string text = InputTimelineLine(entry) + "\n";
    // The flush is part of the test because buffered output may fail only there. A later failure
    // does not replace the first message.
    if ((std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) && writeError.empty())
        writeError = std::strerror(errno);
}

void InputRecorder::Close() {
    if (!file) return;
    // Closing writes out what is still buffered, so it can fail too. The pointer is cleared either
    // way, since the stream may not be used after fclose, and a second Close, such as the
    // destructor's, then does nothing.
    if (std::fclose(file) != 0 && writeError.empty()) writeError = std::strerror(errno);
    file = nullptr;
}

// The handler holds this object and the host by address, so both must outlive its use.
void InputReplay::AttachTo(EngineHost& host) {
    // Before the event system's processing (order -100) in the same phase.
    host.AddPhaseHandler(FramePhase::FrameTick, -200, "Input timeline", [this, &host] { QueueFrame(host.Clock().frameCount); });
}

// Comparing with <= also releases entries of frames that were passed over: at frame 5, waiting
// entries for 3 and 5 are both queued, in that order. The loop stops at the first later entry, so
// a timeline built in code must be sorted by frame.
void InputReplay::QueueFrame(std::uint64_t frame) {
    while (next < timeline.size() && timeline[next].frame <= frame) EventSystem::Instance().Queue(timeline[next++].input);
}

}  // namespace slidekit::platform
