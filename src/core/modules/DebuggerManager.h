/*
 * Puts a bit mask and a replaceable sink between callers and the log output. A call on the manager
 * is tested against the mask and, if it passes, handed to the sink, which decides how and whether
 * to write it. Mask and sink are set separately and in either order, and both can be changed at
 * any time between calls. The manager does no formatting itself; it passes messages, formats and
 * arguments on as they came.
 */
#pragma once
// The filtered logging facade: a level mask in front of a pluggable sink.
// The system's own code writes to the log console directly, not through this.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/ModuleBase.h"
#include "platform/LogConsole.h"

namespace slidekit::core {

namespace DebugLevel {
// Shares no bit with any level, so a mask of None blocks every call.
constexpr std::int32_t None = 0;
// Each level from here to Yellow is a single bit, so levels combine with |: Warning | Error is 2 +
// 4 = 6. Normal also gates the coloured calls, which pass through the plain ones.
constexpr std::int32_t Normal = 1;
constexpr std::int32_t Warning = 2;
constexpr std::int32_t Error = 4;
constexpr std::int32_t Red = 8;
constexpr std::int32_t Green = 16;
constexpr std::int32_t Blue = 32;
constexpr std::int32_t Yellow = 64;
// The sum of the seven bits: 1 + 2 + 4 + 8 + 16 + 32 + 64 = 127. A new level of 128 would be left
// out until this is raised to 255.
constexpr std::int32_t All = 127;
}  // namespace DebugLevel

using LogArgs = std::vector<platform::LogArg>;

// The output side. The manager calls it only after its own filter, so an implementation need not
// know about levels.
class IDebugger {
public:
    virtual ~IDebugger() = default;
    // The colour comes as a view, so a sink that wants it after the call must copy the text.
    virtual void Log(const platform::LogArg& message, std::string_view color) = 0;
    virtual void LogWarning(const platform::LogArg& message) = 0;
    virtual void LogError(const platform::LogArg& message) = 0;
    // The format arrives with its placeholders unfilled; filling them is the sink's work.
    virtual void LogFormat(std::string_view format, std::string_view color, const LogArgs& args) = 0;
    virtual void LogWarningFormat(std::string_view format, const LogArgs& args) = 0;
    virtual void LogErrorFormat(std::string_view format, const LogArgs& args) = 0;
};

// Writes to the log console, info lines inside a colour tag.
class ConsoleDebugger : public IDebugger {
public:
    void Log(const platform::LogArg& message, std::string_view color) override;
    void LogWarning(const platform::LogArg& message) override;
    void LogError(const platform::LogArg& message) override;
    void LogFormat(std::string_view format, std::string_view color, const LogArgs& args) override;
    void LogWarningFormat(std::string_view format, const LogArgs& args) override;
    void LogErrorFormat(std::string_view format, const LogArgs& args) override;
};

// Drops everything.
class EmptyDebugger : public IDebugger {
public:
    // Never asks the message for its text, so a dropped call does no conversion. Unlike having no
    // sink, it gives the manager a real object to call.
    void Log(const platform::LogArg&, std::string_view) override {}
    void LogWarning(const platform::LogArg&) override {}
    void LogError(const platform::LogArg&) override {}
    void LogFormat(std::string_view, std::string_view, const LogArgs&) override {}
    void LogWarningFormat(std::string_view, const LogArgs&) override {}
    void LogErrorFormat(std::string_view, const LogArgs&) override {}
};

// The caller's side. It can set the mask but not read it; Level exists only on DebuggerManager.
class IDebugManager {
public:
    virtual ~IDebugManager() = default;
    virtual void SetDebugger(std::shared_ptr<IDebugger> debugger) = 0;
    virtual void SetLevel(std::int32_t level) = 0;
    virtual void Log(const platform::LogArg& message, std::string_view color) = 0;
    virtual void LogG(const platform::LogArg& message) = 0;
    virtual void LogR(const platform::LogArg& message) = 0;
    virtual void LogY(const platform::LogArg& message) = 0;
    virtual void LogB(const platform::LogArg& message) = 0;
    virtual void LogWarning(const platform::LogArg& message) = 0;
    virtual void LogError(const platform::LogArg& message) = 0;
    // Takes no colour; DebuggerManager forwards it to the overload below with white.
    virtual void LogFormat(std::string_view format, const LogArgs& args) = 0;
    virtual void LogFormat(std::string_view format, std::string_view color, const LogArgs& args) = 0;
    virtual void LogFormatR(std::string_view format, const LogArgs& args) = 0;
    virtual void LogFormatG(std::string_view format, const LogArgs& args) = 0;
    virtual void LogFormatB(std::string_view format, const LogArgs& args) = 0;
    virtual void LogFormatY(std::string_view format, const LogArgs& args) = 0;
    virtual void LogWarningFormat(std::string_view format, const LogArgs& args) = 0;
    virtual void LogErrorFormat(std::string_view format, const LogArgs& args) = 0;
};

// Created without a sink; a call that passes the filter while no sink is set is dropped.
class DebuggerManager : public ModuleBase, public IDebugManager {
public:
    // Shares ownership of the sink and lets go of the earlier one. Passing null stops all output
    // while the mask stays as it was. The parameter hides the member of the same name, hence
    // this->.
    void SetDebugger(std::shared_ptr<IDebugger> debugger) override { this->debugger = std::move(debugger); }
    // Replaces the whole mask. To add one level, pass Level() | flag; SetLevel(DebugLevel::Red)
    // alone would even silence red lines, as they need Normal too.
    void SetLevel(std::int32_t mask) override { level = mask; }
    std::int32_t Level() const { return level; }

    void Log(const platform::LogArg& message, std::string_view color) override;
    void LogG(const platform::LogArg& message) override;
    void LogR(const platform::LogArg& message) override;
    void LogY(const platform::LogArg& message) override;
    void LogB(const platform::LogArg& message) override;
    void LogWarning(const platform::LogArg& message) override;
    void LogError(const platform::LogArg& message) override;
    void LogFormat(std::string_view format, const LogArgs& args) override;
    void LogFormat(std::string_view format, std::string_view color, const LogArgs& args) override;
    void LogFormatR(std::string_view format, const LogArgs& args) override;
    void LogFormatG(std::string_view format, const LogArgs& args) override;
    void LogFormatB(std::string_view format, const LogArgs& args) override;
    void LogFormatY(std::string_view format, const LogArgs& args) override;
    void LogWarningFormat(std::string_view format, const LogArgs& args) override;
    void LogErrorFormat(std::string_view format, const LogArgs& args) override;

private:
    // True when the mask shares a bit with the flag. With a mask of 6, Error gives 6 & 4 = 4 and
    // passes, while Normal gives 6 & 1 = 0 and is blocked.
    bool HasLevel(std::int32_t flag) const { return (level & flag) != 0; }
    std::shared_ptr<IDebugger> debugger;
    // Starts with every level open, so setting a sink is enough to get output.
    std::int32_t level = DebugLevel::All;
};

}  // namespace slidekit::core
