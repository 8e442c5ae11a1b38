// slidekit api [--markdown | --json | --lua-ls] [--output PATH]: the script API
// as the engine's binding tables hold it (docs/api.md is its Markdown form).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <string>

#include "Commands.h"
#include "runtime/InstallGlue.h"
#include "script/GlueList.h"
#include "script/ScriptApi.h"
#include "script/ScriptEnv.h"

namespace slidekit::app {

namespace {

struct ApiArgs {
    bool markdown = false;
    bool json = false;
    bool luaLs = false;
    std::string output;
};

// Works without loading a game: the glue list is cleared and filled again before the ScriptEnv is
// made, and DescribeApi then reads the tables out of that state. The environment ends with this
// function; the description is returned by value.
std::vector<script::ApiTable> Describe() {
    script::ClearScriptGlue();
    runtime::InstallScriptGlue();
    script::ScriptEnv env;
    return script::DescribeApi(env.State());
}

int RunApi(const ApiArgs& args) {
    // Each flag counts as 0 or 1: --json with --lua-ls makes 2 and is refused, while none makes 0
    // and falls through to Markdown below.
    if (args.markdown + args.json + args.luaLs > 1) {
        std::fputs("slidekit api: choose one of --markdown, --json and --lua-ls\n", stderr);
        return EXIT_USAGE;
    }
    auto api = Describe();
    std::string text = args.json    ? script::ApiJson(api)
                       : args.luaLs ? script::ApiLuaDefinitions(api)
                                    : script::ApiMarkdown(api);
    if (args.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        std::ofstream file(args.output, std::ios::binary);
        file << text;
        // A failed open leaves the stream failed too, so this one test covers opening and writing;
        // flushing first brings out an error the buffer would still hide.
        if (!file.flush()) {
            std::fprintf(stderr, "slidekit api: cannot write %s\n", args.output.c_str());
            return EXIT_FAILED;
        }
    }
    // Goes to standard error, so JSON or Lua on standard output stays parseable; the exit code
    // does not change.
    for (const std::string& name : script::UndescribedMembers(api))
        std::fprintf(stderr, "slidekit api: %s is not described\n", name.c_str());
    return EXIT_OK;
}

}  // namespace

std::string ScriptApiDefinitions() { return script::ApiLuaDefinitions(Describe()); }

void AddApiCommand(CLI::App& app, int& exitCode) {
    // The options write into these fields during parsing, after this function has returned; the
    // callback's copy of the pointer keeps them alive.
    auto args = std::make_shared<ApiArgs>();
    CLI::App* cmd = app.add_subcommand("api", "Print every name scripts can reach, with signatures");
    cmd->add_flag("--markdown", args->markdown, "Markdown, as docs/api.md (the default)");
    cmd->add_flag("--json", args->json, "JSON, for tools");
    cmd->add_flag("--lua-ls", args->luaLs, "A definition file for the Lua language server");
    cmd->add_option("--output,-o", args->output, "Write to this file instead of standard output");
    cmd->callback([args, &exitCode] { exitCode = RunApi(*args); });
}

}  // namespace slidekit::app
