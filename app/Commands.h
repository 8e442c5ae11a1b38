#pragma once
#include <string>
// Each subcommand of the slidekit program adds itself to the command line here.
// A command's callback stores its exit code in `exitCode`.
namespace CLI {
class App;
}

namespace slidekit::app {

// Exit codes of the program.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;  // the game or the work failed
constexpr int EXIT_USAGE = 2;   // bad arguments, missing or unreadable input

void AddRunCommand(CLI::App& app, int& exitCode);
void AddPlayCommand(CLI::App& app, int& exitCode);
void AddSolveCommand(CLI::App& app, int& exitCode);
void AddPackCommand(CLI::App& app, int& exitCode);
void AddNewCommand(CLI::App& app, int& exitCode);
void AddTreeCommand(CLI::App& app, int& exitCode);
// slidekit export web: the game as a web page.
void AddExportCommand(CLI::App& app, int& exitCode);
// slidekit api: the script API reference.
void AddApiCommand(CLI::App& app, int& exitCode);
// The script API as a definition file for the Lua language server.
std::string ScriptApiDefinitions();

}  // namespace slidekit::app
