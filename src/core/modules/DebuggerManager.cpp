/*
 * Filters log calls by level and passes those that remain to the current sink; the console sink
 * turns them into text for the log console. Coloured calls go through the plain Log or LogFormat,
 * so they are checked against two bits. Warnings and errors have one bit each and carry no colour
 * tag.
 */
#include "core/modules/DebuggerManager.h"

namespace slidekit::core {

using platform::FormatText;
using platform::LogArg;
using platform::LogConsole;

void ConsoleDebugger::Log(const LogArg& message, std::string_view color) {
    LogConsole::Instance().Info(FormatText("<color={0}>{1}</color>", {std::string(color), message.ToText()}));
}
void ConsoleDebugger::LogWarning(const LogArg& message) { LogConsole::Instance().Warning(message.ToText()); }
void ConsoleDebugger::LogError(const LogArg& message) { LogConsole::Instance().Error(message.ToText()); }
void ConsoleDebugger::LogFormat(std::string_view format, std::string_view color, const LogArgs& args) {
    // The tag goes round the unfilled format first, and the arguments are filled in afterwards.
    // For "n={0}" in green the first step gives "<color=green>n={0}</color>", and the second
    // replaces the {0} that came from the caller.
    std::string tagged = FormatText("<color={0}>{1}</color>", {std::string(color), std::string(format)});
    LogConsole::Instance().Info(FormatText(tagged, args));
}
void ConsoleDebugger::LogWarningFormat(std::string_view format, const LogArgs& args) {
    LogConsole::Instance().Warning(FormatText(format, args));
}
void ConsoleDebugger::LogErrorFormat(std::string_view format, const LogArgs& args) {
    LogConsole::Instance().Error(FormatText(format, args));
}

// The level is tested first, then the sink, which may be null.
void DebuggerManager::Log(const LogArg& message, std::string_view color) {
    if (HasLevel(DebugLevel::Normal) && debugger) debugger->Log(message, color);
}
// Needs Green and, through Log, Normal too: a mask of 16 prints nothing, while 17 (16 + 1) prints.
void DebuggerManager::LogG(const LogArg& message) {
    if (HasLevel(DebugLevel::Green)) Log(message, "green");
}
void DebuggerManager::LogR(const LogArg& message) {
    if (HasLevel(DebugLevel::Red)) Log(message, "red");
}
void DebuggerManager::LogY(const LogArg& message) {
    if (HasLevel(DebugLevel::Yellow)) Log(message, "yellow");
}
void DebuggerManager::LogB(const LogArg& message) {
    if (HasLevel(DebugLevel::Blue)) Log(message, "blue");
}
// Independent of Normal, so a mask of 2 lets warnings through and silences all plain and coloured
// lines.
void DebuggerManager::LogWarning(const LogArg& message) {
    if (HasLevel(DebugLevel::Warning) && debugger) debugger->LogWarning(message);
}
void DebuggerManager::LogError(const LogArg& message) {
    if (HasLevel(DebugLevel::Error) && debugger) debugger->LogError(message);
}
// White has no bit of its own, so Normal alone decides here.
void DebuggerManager::LogFormat(std::string_view format, const LogArgs& args) { LogFormat(format, "white", args); }
void DebuggerManager::LogFormat(std::string_view format, std::string_view color, const LogArgs& args) {
    if (HasLevel(DebugLevel::Normal) && debugger) debugger->LogFormat(format, color, args);
}
// Like LogR it needs two bits: mask 8 is dropped in LogFormat, 9 passes.
void DebuggerManager::LogFormatR(std::string_view format, const LogArgs& args) {
    if (HasLevel(DebugLevel::Red)) LogFormat(format, "red", args);
}
void DebuggerManager::LogFormatG(std::string_view format, const LogArgs& args) {
    if (HasLevel(DebugLevel::Green)) LogFormat(format, "green", args);
}
void DebuggerManager::LogFormatB(std::string_view format, const LogArgs& args) {
    if (HasLevel(DebugLevel::Blue)) LogFormat(format, "blue", args);
}
void DebuggerManager::LogFormatY(std::string_view format, const LogArgs& args) {
    if (HasLevel(DebugLevel::Yellow)) LogFormat(format, "yellow", args);
}
void DebuggerManager::LogWarningFormat(std::string_view format, const LogArgs& args) {
    if (HasLevel(DebugLevel::Warning) && debugger) debugger->LogWarningFormat(format, args);
}
// The format and its arguments reach the sink unjoined, so a filtered call costs no formatting.
void DebuggerManager::LogErrorFormat(std::string_view format, const LogArgs& args) {
    if (HasLevel(DebugLevel::Error) && debugger) debugger->LogErrorFormat(format, args);
}

}  // namespace slidekit::core
