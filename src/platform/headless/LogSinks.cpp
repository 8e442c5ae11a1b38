/*
 * Turns log records into lines of text, JSON or stored copies, one sink per destination. The
 * terminal and file sinks share one decorating step, which strips colour tags and prefixes
 * warnings and errors unless raw output is asked for. The file, tally and memory sinks each hold
 * their own lock while touching their state, so records may arrive from several threads. File
 * output is flushed after each record, and a failure shows up later through WriteError, not as an
 * exception from the stream.
 */
#include "platform/headless/LogSinks.h"

#include <nlohmann/json.hpp>

namespace slidekit::platform {

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum, which then reads as info.
    return "info";
}

namespace {

// Names match exactly, case included. An unknown name gives an empty string, so its tag disappears
// from the output without changing the colour.
const char* AnsiFor(std::string_view colour) {
    struct Entry { std::string_view name; const char* code; };
    static constexpr Entry table[] = {
        {"black", "\x1b[90m"}, {"red", "\x1b[31m"},   {"green", "\x1b[32m"}, {"yellow", "\x1b[33m"},
        {"blue", "\x1b[34m"},  {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"}, {"white", "\x1b[37m"},
        {"orange", "\x1b[33m"}, {"grey", "\x1b[90m"},  {"gray", "\x1b[90m"},
    };
    for (const auto& e : table)
        if (e.name == colour) return e.code;
    return "";
}

std::string Decorated(const LogRecord& record, bool raw) {
    if (raw) return record.message;
    std::string text = StripColorTags(record.message);
    switch (record.level) {
        case LogLevel::Warning: return "warning: " + text;
        case LogLevel::Error: return "error: " + text;
        default: return text;
    }
}

}  // namespace

TerminalSink::TerminalSink(std::FILE* s, bool r, bool c) : stream(s), raw(r), colour(c) {}

std::string TerminalSink::RenderAnsi(std::string_view message) {
    std::string out;
    size_t i = 0;
    while (i < message.size()) {
        std::string_view rest = message.substr(i);
        // The prefix is 7 characters long, so the name runs from there to the '>'. A tag that is
        // never closed by '>' falls through and is copied as ordinary text.
        if (rest.starts_with("<color=")) {
            size_t close = rest.find('>');
            if (close != std::string_view::npos) {
                out += AnsiFor(rest.substr(7, close - 7));
                i += close + 1;
                continue;
            }
        }
        if (rest.starts_with("</color>")) {
            out += "\x1b[0m";
            i += 8;
            continue;
        }
        out.push_back(message[i++]);
    }
    return out;
}

void TerminalSink::Write(const LogRecord& record) {
    std::string line;
    if (raw) {
        line = record.message;
    } else if (colour) {
        const char* mark = record.level == LogLevel::Warning ? "\x1b[33mwarning:\x1b[0m "
                           : record.level == LogLevel::Error ? "\x1b[31merror:\x1b[0m "
                                                             : "";
        line = mark + RenderAnsi(record.message);
    } else {
        line = Decorated(record, false);
    }
    // The newline joins the line before the single fwrite, so the two cannot be split by another
    // thread's output; the flush shows the line at once.
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

LogDetail DetailOf(const LogRecord& record) {
    switch (record.level) {
        case LogLevel::Warning: return LogDetail::Warning;
        case LogLevel::Error: return LogDetail::Error;
        default:
            // Looks for the tag in the unstripped message, so this must run before any colour tags
            // are removed. A blue line from the game stays at Info.
            return !record.fromGame && record.message.find("<color=blue>") != std::string::npos ? LogDetail::Debug
                                                                                              : LogDetail::Info;
    }
}

void ErrorTally::Write(const LogRecord& record) {
    if (record.level != LogLevel::Error) return;
    std::lock_guard lock(tallyLock);
    // The count is read before it is raised, so only the first error sets the text; later ones
    // just add to the count.
    if (count++ == 0) first = StripColorTags(record.message);
}

std::size_t ErrorTally::Count() const {
    std::lock_guard lock(tallyLock);
    return count;
}

std::string ErrorTally::First() const {
    std::lock_guard lock(tallyLock);
    return first;
}

// Empties an existing file. A path that cannot be opened does not throw: IsOpen is then false, and
// WriteError is not empty because the stream has already failed.
FileSink::FileSink(const std::string& path, bool r) : out(path, std::ios::out | std::ios::trunc), raw(r) {}

void FileSink::Write(const LogRecord& record) {
    std::lock_guard lock(fileLock);
    out << Decorated(record, raw) << '\n';
    out.flush();
}

namespace {
// A stream that failed once stays failed, so its state says whether every line got through.
std::string StreamError(const std::ofstream& out) {
    return out.good() ? std::string() : std::string("a write failed (the disk may be full)");
}
}  // namespace

std::string FileSink::WriteError() const {
    std::lock_guard lock(fileLock);
    return StreamError(out);
}

std::string JsonLinesSink::WriteError() const {
    std::lock_guard lock(fileLock);
    return StreamError(out);
}

JsonLinesSink::JsonLinesSink(const std::string& path) : out(path, std::ios::out | std::ios::trunc) {}

void JsonLinesSink::Write(const LogRecord& record) {
    // Built before the lock is taken, so other threads wait only for the output itself.
    nlohmann::json line = {{"level", LevelName(record.level)}, {"frame", record.frame}, {"message", record.message}};
    std::lock_guard lock(fileLock);
    // Without the replace handler, dump throws on a message that is not valid UTF-8; with it the
    // bad bytes become replacement characters. Newlines inside a message are escaped, which keeps
    // each record on one line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
}

void MemorySink::Write(const LogRecord& record) {
    std::lock_guard lock(recordsLock);
    records.push_back(record);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<LogRecord> MemorySink::Records() const {
    std::lock_guard lock(recordsLock);
    return records;
}

std::vector<std::string> MemorySink::Messages() const {
    std::lock_guard lock(recordsLock);
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.message);
    return out;
}

std::vector<std::string> MemorySink::Messages(LogLevel level) const {
    std::lock_guard lock(recordsLock);
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.level == level) out.push_back(r.message);
    return out;
}

// Compares whole messages as logged, colour tags included; a part of a message does not match.
bool MemorySink::Contains(std::string_view message) const {
    std::lock_guard lock(recordsLock);
    for (const auto& r : records)
        if (r.message == message) return true;
    return false;
}

void MemorySink::Clear() {
    std::lock_guard lock(recordsLock);
    records.clear();
}

}  // namespace slidekit::platform
