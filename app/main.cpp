// slidekit: runs, packs and inspects games headless.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "Commands.h"

// Each Add call registers one subcommand; parsing then runs the chosen one, and its result comes
// back through exitCode or as an exception that is turned into an exit code here.
int main(int argc, char** argv) {
    CLI::App app{"slidekit - runtime for Lua puzzle games", "slidekit"};
    // Exactly one subcommand is needed, so a bare `slidekit` ends in the ParseError branch with
    // EXIT_USAGE.
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Show the help of every subcommand");
    // Must outlive the parse: AddTreeCommand's callback, for one, keeps a reference to it and
    // writes its result there.
    int exitCode = slidekit::app::EXIT_OK;
    slidekit::app::AddRunCommand(app, exitCode);
    slidekit::app::AddPlayCommand(app, exitCode);
    slidekit::app::AddSolveCommand(app, exitCode);
    slidekit::app::AddPackCommand(app, exitCode);
    slidekit::app::AddNewCommand(app, exitCode);
    slidekit::app::AddTreeCommand(app, exitCode);
    slidekit::app::AddExportCommand(app, exitCode);
    slidekit::app::AddApiCommand(app, exitCode);
    try {
        // Callbacks run inside this call, so exceptions a command lets out also land in the
        // handlers below. Those for help come first because their types derive from ParseError,
        // itself a std::exception.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return slidekit::app::EXIT_OK;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return slidekit::app::EXIT_OK;
    } catch (const CLI::ParseError& e) {
        // Help requested on a subcommand arrives here too, as a CallForHelp of that subcommand.
        if (e.get_exit_code() == 0) {
            for (auto* sub : app.get_subcommands())
                if (sub->parsed()) std::fputs(sub->help().c_str(), stdout);
            return slidekit::app::EXIT_OK;
        }
        // For example, `slidekit tree` without GAME_DIR ends here.
        std::fprintf(stderr, "slidekit: %s (see slidekit --help)\n", e.what());
        return slidekit::app::EXIT_USAGE;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slidekit: %s\n", e.what());
        return slidekit::app::EXIT_FAILED;
    } catch (...) {
        std::fprintf(stderr, "slidekit: an error of unknown kind\n");
        return slidekit::app::EXIT_FAILED;
    }
    return exitCode;
}
