// slidekit tree GAME_DIR TEMPLATE: prints a template's object tree with its
// components, so a template can be checked without running the game.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Commands.h"
#include "ContentChecks.h"
#include "core/containers/ClosestNames.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TemplateReader.h"
#include "platform/scene/TemplateWriter.h"

namespace slidekit::app {

namespace {

namespace fs = std::filesystem;

struct TreeArgs {
    std::string gameDir;
    std::string templatePath;
    bool json = false;
};

// One line per object: indentation by depth, the name, "(inactive)" when its own
// flag is off, then its component kinds in order.
void Print(const platform::SceneObject& object, int depth) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += object.Name();
    if (!object.ActiveSelf()) line += "  (inactive)";
    line += "  [";
    bool first = true;
    for (auto& component : object.Components()) {
        if (!first) line += ", ";
        line += component->KindName();
        first = false;
    }
    line += "]\n";
    std::fputs(line.c_str(), stdout);
    for (int i = 0; i < object.ChildCount(); ++i) Print(*object.GetChild(i), depth + 1);
}

int Tree(const TreeArgs& args) {
    std::error_code ec;
    if (!fs::is_directory(args.gameDir, ec)) {
        std::fprintf(stderr, "slidekit tree: game folder '%s' does not exist or is not a folder\n", args.gameDir.c_str());
        return EXIT_USAGE;
    }
    // A packed game keeps its store in Resources/, a game source in resources/.
    fs::path store = fs::path(args.gameDir) / "Resources";
    if (!fs::is_directory(store, ec)) store = fs::path(args.gameDir) / "resources";
    std::string relative = args.templatePath;
    if (!relative.ends_with(platform::TEMPLATE_EXTENSION)) relative += platform::TEMPLATE_EXTENSION;
    fs::path file = store / relative;
    if (!fs::is_regular_file(file, ec)) {
        // A logical name, as scripts give it: the template of that file name anywhere in the store.
        std::vector<std::string> names;
        for (auto it = fs::recursive_directory_iterator(store, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != platform::TEMPLATE_EXTENSION) continue;
            if (it->path().stem() == args.templatePath) file = it->path();
            names.push_back(it->path().stem().string());
        }
        if (!fs::is_regular_file(file, ec)) {
            std::sort(names.begin(), names.end());
            const std::string asked = fs::path(args.templatePath).stem().string();
            std::fprintf(stderr, "slidekit tree: no template '%s' in '%s'%s\n", relative.c_str(), store.string().c_str(),
                         core::ClosestNamesText(asked, names).c_str());
            return EXIT_USAGE;
        }
    }
    RegisterComponentKinds();
    try {
        auto root = platform::ReadTemplateFile(file.string());
        if (args.json) std::fputs(platform::WriteTemplate(*root).c_str(), stdout);
        else Print(*root, 0);
    } catch (const platform::TemplateError& e) {
        std::fprintf(stderr, "slidekit tree: %s\n", e.what());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

void AddTreeCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<TreeArgs>();
    auto* cmd = app.add_subcommand("tree", "Print the object tree of a template (.prefab) with its components");
    cmd->add_option("GAME_DIR", args->gameDir, "Game folder (packed, or a game source)")->required();
    cmd->add_option("TEMPLATE", args->templatePath, "Template path in the resource store (UI/LevelPanel) or its logical name (LevelPanel)")->required();
    cmd->add_flag("--json", args->json, "Print the template as read, with every field of every component");
    cmd->callback([args, &exitCode] { exitCode = Tree(*args); });
}

}  // namespace slidekit::app
