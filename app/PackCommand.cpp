// slidekit pack SRC OUT [--key KEY]: turns a game source folder into a runnable game folder.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "Commands.h"
#include "ContentChecks.h"
#include "PackSource.h"
#include "persistence/SeedDatabases.h"
#include "script/GamePacker.h"

namespace slidekit::app {

namespace {
// Registers "pack", which turns the parsed source, output and key into a game folder in two steps:
// PackGame writes the game, then BuildSeedDatabases adds the databases under StreamingAssets. Both
// report failure by exception, which the callback turns into a message and EXIT_FAILED. The
// arguments live in a shared struct because parsing fills them after registration has returned.
struct PackArgs {
    std::string source;
    std::string output;
    std::string key;
};
}  // namespace

script::PackSummary PackSource(const std::string& source, const std::string& output, const std::optional<std::string>& key) {
    // Every template and sprite description reads, or the pack fails naming the first that does not.
    CheckTemplatesAndSprites(std::filesystem::path(source) / "resources");
    script::PackSummary summary = script::PackGame(source, output, key);
    persistence::BuildSeedDatabases(source, std::filesystem::path(output) / "StreamingAssets");
    return summary;
}

void AddPackCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<PackArgs>();
    CLI::App* cmd = app.add_subcommand("pack", "Pack a game source folder into a runnable game folder");
    cmd->add_option("SRC", args->source, "The game source folder (game.json, scripts/, resources/)")->required();
    cmd->add_option("OUT", args->output, "The game folder to write")->required();
    cmd->add_option("--key", args->key, "Script key to encrypt with (default: the source's scriptKey, else the built-in key)");
    cmd->callback([args, cmd, &exitCode] {
        std::optional<std::string> key;
        if (cmd->count("--key")) key = args->key;
        try {
            script::PackSummary summary = PackSource(args->source, args->output, key);
            std::string bundles = summary.bundles ? ", " + std::to_string(summary.bundles) + " bundles" : "";
            std::printf("packed %s %s: %zu script modules, %zu resources%s -> %s\n", summary.settings.name.c_str(),
                        summary.settings.version.c_str(), summary.modules, summary.resources, bundles.c_str(),
                        args->output.c_str());
            exitCode = EXIT_OK;
        } catch (const std::runtime_error& e) {
            // The source's faults: a pack error, a seed database, a template or sprite that does not read.
            std::fprintf(stderr, "slidekit pack: %s\n", e.what());
            exitCode = EXIT_FAILED;
        }
    });
}

}  // namespace slidekit::app
