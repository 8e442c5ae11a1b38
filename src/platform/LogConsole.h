#pragma once
// The engine's log console: three levels, each plain and with numbered
// placeholders, a global enable switch, and pluggable sinks.
#include <atomic>
#include <deque>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace slidekit::platform {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level;
    std::uint64_t frame;  // engine frame counter when the line was written
    std::string message;  // exactly as the system wrote it, colour tags included
    bool fromGame = false;  // written by the game's own scripts (print), not the engine
};

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

// One argument of a formatted log call, turned into text the way the system's
// messages expect: booleans as True/False, numbers in their shortest form.
class LogArg {
public:
    LogArg(bool v) : value(v) {}
    LogArg(int v) : value(static_cast<std::int64_t>(v)) {}
    LogArg(long v) : value(static_cast<std::int64_t>(v)) {}
    LogArg(long long v) : value(static_cast<std::int64_t>(v)) {}
    LogArg(unsigned v) : value(static_cast<std::uint64_t>(v)) {}
    LogArg(unsigned long v) : value(static_cast<std::uint64_t>(v)) {}
    LogArg(unsigned long long v) : value(static_cast<std::uint64_t>(v)) {}
    LogArg(float v) : value(v) {}
    LogArg(double v) : value(v) {}
    LogArg(const char* v) : value(std::string(v ? v : "")) {}
    LogArg(std::string v) : value(std::move(v)) {}
    LogArg(std::string_view v) : value(std::string(v)) {}
    LogArg(std::nullptr_t) : value(std::monostate{}) {}

    std::string ToText() const;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, float, double, std::string> value;
};

// Shortest text of a number that reads back to the same value; integral values
// carry no decimal point, very large or small ones use "E+XX"/"E-XX".
std::string NumberText(double value);
std::string NumberText(float value);

// Fills "{0}", "{1}", ... from args. "{{" and "}}" stand for single braces; a
// placeholder without an argument is left as written.
std::string FormatText(std::string_view format, std::span<const LogArg> args);
inline std::string FormatText(std::string_view format, std::initializer_list<LogArg> args) {
    return FormatText(format, std::span<const LogArg>(args.begin(), args.size()));
}

// Removes rich-text tags such as "<color=blue>" and "</color>".
std::string StripColorTags(std::string_view message);

// Process-wide, thread-safe: workers may log too.
class LogConsole {
public:
    static LogConsole& Instance();

    void SetEnabled(bool enabled);
    bool Enabled() const;

    void Info(std::string_view message);
    void Warning(std::string_view message);
    void Error(std::string_view message);
    void InfoFormat(std::string_view format, std::initializer_list<LogArg> args) {
        Info(FormatText(format, args));
    }
    void WarningFormat(std::string_view format, std::initializer_list<LogArg> args) {
        Warning(FormatText(format, args));
    }
    void ErrorFormat(std::string_view format, std::initializer_list<LogArg> args) {
        Error(FormatText(format, args));
    }
    void Write(LogLevel level, std::string_view message, bool fromGame = false);

    void AddSink(std::shared_ptr<ILogSink> sink);
    void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    void ClearSinks();
    // The frame number stamped on records; the engine host installs it.
    void SetFrameSource(std::function<std::uint64_t()> source);

    // The latest lines written, oldest first (what a log viewer shows).
    static constexpr std::size_t RECENT_LINES = 100;
    std::vector<LogRecord> Recent() const;
    void ClearRecent();

private:
    LogConsole() = default;
    mutable std::mutex sinksLock;  // guards sinks, frameSource and recent
    std::vector<std::shared_ptr<ILogSink>> sinks;
    std::deque<LogRecord> recent;
    std::function<std::uint64_t()> frameSource;
    std::atomic<bool> enabled{true};
};

// Shorthands for the system's own log lines.
namespace Log {
inline void Info(std::string_view m) { LogConsole::Instance().Info(m); }
inline void Warning(std::string_view m) { LogConsole::Instance().Warning(m); }
inline void Error(std::string_view m) { LogConsole::Instance().Error(m); }
inline void InfoFormat(std::string_view f, std::initializer_list<LogArg> a) { LogConsole::Instance().InfoFormat(f, a); }
inline void WarningFormat(std::string_view f, std::initializer_list<LogArg> a) { LogConsole::Instance().WarningFormat(f, a); }
inline void ErrorFormat(std::string_view f, std::initializer_list<LogArg> a) { LogConsole::Instance().ErrorFormat(f, a); }
}  // namespace Log

}  // namespace slidekit::platform
