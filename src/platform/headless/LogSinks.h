#pragma once
// Destinations for log records: a terminal, a plain file, JSON lines, memory.
#include <cstdio>
#include <fstream>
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
