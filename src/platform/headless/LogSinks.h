#pragma once
// Destinations for log records: a terminal, a plain file, JSON lines, memory.
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/LogConsole.h"

namespace slidekit::platform {

// Writes to a stdio stream. Raw mode prints each message exactly as written;
// otherwise colour tags become ANSI colours on a terminal and are stripped elsewhere,
// and warnings and errors are marked.
class TerminalSink : public ILogSink {
public:
    TerminalSink(std::FILE* stream, bool raw, bool colour);
    void Write(const LogRecord& record) override;
    // Renders "<color=NAME>" tags as ANSI escapes.
    static std::string RenderAnsi(std::string_view message);

private:
    std::FILE* stream;
    bool raw;
    bool colour;
};

// One line per record, colour tags stripped unless raw.
class FileSink : public ILogSink {
public:
    FileSink(const std::string& path, bool raw);
    void Write(const LogRecord& record) override;
    bool IsOpen() const { return out.is_open(); }
    // Empty while every line reached the file; else why the file is incomplete.
    std::string WriteError() const;

private:
    mutable std::mutex fileLock;
    std::ofstream out;
    bool raw;
};

// One JSON object per line: {"level": "info", "frame": N, "message": "..."}.
class JsonLinesSink : public ILogSink {
public:
    explicit JsonLinesSink(const std::string& path);
    void Write(const LogRecord& record) override;
    bool IsOpen() const { return out.is_open(); }
    // Empty while every line reached the file; else why the file is incomplete.
    std::string WriteError() const;

private:
    mutable std::mutex fileLock;
    std::ofstream out;
};

// How much of the engine's log a person asked to see; the game's own lines show
// at every level.
enum class LogDetail { Debug, Info, Warning, Error };

// The detail a record belongs to: the engine's start-up progress (its blue info
// lines) is debug, its other lines their level.
LogDetail DetailOf(const LogRecord& record);

// Passes on the records `keep` accepts.
class FilteredSink : public ILogSink {
public:
    FilteredSink(std::shared_ptr<ILogSink> inner, std::function<bool(const LogRecord&)> keep)
        : inner(std::move(inner)), keep(std::move(keep)) {}
    void Write(const LogRecord& record) override {
        if (keep(record)) inner->Write(record);
    }

private:
    std::shared_ptr<ILogSink> inner;
    std::function<bool(const LogRecord&)> keep;
};

// Counts the error records and keeps the first (colour tags stripped).
class ErrorTally : public ILogSink {
public:
    void Write(const LogRecord& record) override;
    std::size_t Count() const;
    std::string First() const;

private:
    mutable std::mutex tallyLock;  // guards count and first
    std::size_t count = 0;
    std::string first;
};

// Keeps every record; for tests.
class MemorySink : public ILogSink {
public:
    void Write(const LogRecord& record) override;
    std::vector<LogRecord> Records() const;
    std::vector<std::string> Messages() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view message) const;
    void Clear();

private:
    mutable std::mutex recordsLock;
    std::vector<LogRecord> records;
};

const char* LevelName(LogLevel level);

}  // namespace slidekit::platform
