/*
 * Turns numbers and placeholder formats into text, and passes log lines to the registered sinks.
 * Info, Warning and Error all end in Write, which stamps the frame number, keeps the line among
 * the recent ones and then calls the sinks. The enable switch is atomic; the sinks, the frame
 * source and the recent lines share one mutex.
 */
#include "platform/LogConsole.h"
#include "platform/NumberChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace slidekit::platform {

namespace {

// Shortest digits and decimal exponent of value, then laid out in the general
// form: plain while the exponent is in [-4, maxPlainExponent), "E±XX" otherwise.
template <typename T>
std::string GeneralNumber(T value, int maxPlainExponent) {
    // These values and zero are answered first, because the code below needs digits followed by an
    // exponent.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-\u221E" : "\u221E";
    if (value == 0) return (std::signbit(value) ? "-0" : "0");
    char buf[64];
    // Only the digits and the exponent are taken from this text: 1234.5 arrives as "1.2345e+03"
    // and leaves digits 12345 and exponent 3.
    auto res = slidekit::platform::ToChars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    std::string out = negative ? "-" : "";
    // With a limit of 15, 1e15 becomes "1E+15"; 0.00001 has exponent -5 and becomes "1E-05".
    if (exponent >= maxPlainExponent || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ebuf;
    } else if (exponent < 0) {
        // 0.00012 has digits 12 and exponent -4, so three zeros go between the point and the
        // digits.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // Exponent 3 means four integer digits: 12345 is split into "1234.5", while 15 is padded
        // to "1500".
        size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return out;
}

}  // namespace

// The limits differ by type: ten million is "10000000" as a double but "1E+07" as a float.
std::string NumberText(double value) { return GeneralNumber(value, 15); }
std::string NumberText(float value) { return GeneralNumber(value, 7); }

std::string LogArg::ToText() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(std::uint64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return NumberText(v); }
        std::string operator()(double v) const { return NumberText(v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

std::string FormatText(std::string_view format, std::span<const LogArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and is not
        // filled.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view inside = format.substr(i + 1, close - i - 1);
                // Anything after a colon is ignored: "{0:F2}" is filled just like "{0}".
                std::string_view number = inside.substr(0, inside.find(':'));
                size_t index = 0;
                auto [p, ec] = slidekit::platform::FromChars(number.data(), number.data() + number.size(), index);
                // The whole text must be a number with a matching argument; otherwise the brace is
                // copied and the rest follows as plain text.
                if (ec == std::errc() && p == number.data() + number.size() && index < args.size()) {
                    out += args[index].ToText();
                    // Continues after the closing brace, so braces inside the argument's text are
                    // not expanded.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string StripColorTags(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    size_t i = 0;
    while (i < message.size()) {
        if (message[i] == '<') {
            std::string_view rest = message.substr(i);
            size_t close = rest.find('>');
            // Only these tags are dropped, and only when a '>' follows; "a < b" stays as it is.
            if (close != std::string_view::npos &&
                (rest.starts_with("<color=") || rest.starts_with("</color>") || rest.starts_with("<b>") ||
                 rest.starts_with("</b>") || rest.starts_with("<i>") || rest.starts_with("</i>"))) {
                i += close + 1;
                continue;
            }
        }
        out.push_back(message[i++]);
    }
    return out;
}

LogConsole& LogConsole::Instance() {
    static LogConsole console;
    return console;
}

void LogConsole::SetEnabled(bool on) { enabled.store(on); }
bool LogConsole::Enabled() const { return enabled.load(); }

void LogConsole::Info(std::string_view message) { Write(LogLevel::Info, message); }
void LogConsole::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void LogConsole::Error(std::string_view message) { Write(LogLevel::Error, message); }

void LogConsole::Write(LogLevel level, std::string_view message, bool fromGame) {
    // While disabled, a line is lost entirely: it reaches neither the sinks nor the recent lines.
    if (!enabled.load()) return;
    std::vector<std::shared_ptr<ILogSink>> targets;
    LogRecord record{level, 0, std::string(message), fromGame};
    {
        std::lock_guard lock(sinksLock);
        // The copy keeps each sink alive and lets them be called without the lock, so a sink may
        // add or remove sinks. A sink being removed may still get a line already under way.
        targets = sinks;
        // Called with the lock held, so the source must not log or use the console's locking
        // methods. Without a source the frame stays 0.
        if (frameSource) record.frame = frameSource();
        recent.push_back(record);
        if (recent.size() > RECENT_LINES) recent.pop_front();
    }
    // Several threads can be here at once, so a sink has to guard its own state.
    for (auto& sink : targets) sink->Write(record);
}

std::vector<LogRecord> LogConsole::Recent() const {
    std::lock_guard lock(sinksLock);
    return {recent.begin(), recent.end()};
}

void LogConsole::ClearRecent() {
    std::lock_guard lock(sinksLock);
    recent.clear();
}

void LogConsole::AddSink(std::shared_ptr<ILogSink> sink) {
    std::lock_guard lock(sinksLock);
    sinks.push_back(std::move(sink));
}

void LogConsole::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    std::lock_guard lock(sinksLock);
    // Compares pointers, and removes every entry of a sink that was added more than once.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void LogConsole::ClearSinks() {
    std::lock_guard lock(sinksLock);
    sinks.clear();
}

void LogConsole::SetFrameSource(std::function<std::uint64_t()> source) {
    std::lock_guard lock(sinksLock);
    // Once this returns, the previous source is no longer running or called, since Write uses it
    // under the same lock. An empty function removes the source.
    frameSource = std::move(source);
}

}  // namespace slidekit::platform
