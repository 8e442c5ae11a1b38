// slidekit export web GAME OUT [--key KEY] [--runtime DIR]: the game as a page
// any static web server serves (docs/web.md): index.html, the browser runtime
// (slidekit.js, slidekit.wasm), the packed game in game/, the default font in
// fonts/, and game.json, which lists them for the page.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Commands.h"
#include "PackSource.h"
#include "platform/sdl/TtfFonts.h"
#include "script/GamePacker.h"

namespace slidekit::app {

namespace fs = std::filesystem;

namespace {

struct ExportArgs {
    std::string target;
    std::string game;
    std::string output;
    std::string key;
    std::string runtime;
};

// Export requires all three before it writes anything, then copies them beside game.json.
constexpr const char* RUNTIME_FILES[] = {"index.html", "slidekit.js", "slidekit.wasm"};

// The browser runtime a build made: build/web/runtime beside build/default,
// where this program is build/default/app/slidekit.
fs::path DefaultRuntime() {
    if (const char* set = std::getenv("SLIDEKIT_WEB_RUNTIME")) return set;
    std::error_code ec;
    // The link names the running program. Three parents up from /x/build/default/app/slidekit is
    // /x/build, which gives /x/build/web/runtime. Where the link cannot be read, the path is taken
    // from the working directory.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "build/web/runtime";
    return self.parent_path().parent_path().parent_path() / "web" / "runtime";
}

// A path as a relative URL: each byte outside the unreserved set and "/" escaped.
std::string UrlOf(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url;
    // Unsigned, because isalnum must not get a negative value and c >> 4 indexes the digits. A
    // space (0x20) becomes "%20"; a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// The saved data's folder in the page is named after the identifier.
std::string FolderName(const std::string& identifier) {
    std::string name;
    for (unsigned char c : identifier) name += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? static_cast<char>(c) : '_';
    // An empty name, "." and ".." would not name a folder of their own, so they become "game".
    // Other names keep their length: "com.example.my game" gives "com.example.my_game".
    return name.empty() || name == "." || name == ".." ? "game" : name;
}

// The checks come first and throw std::invalid_argument, which the command reports as a usage
// error, before any file is touched. Then the game is packed or copied, and the manifest is built
// from what actually lies in the output.
void Export(const ExportArgs& args, const std::optional<std::string>& key) {
    const fs::path runtime = args.runtime.empty() ? DefaultRuntime() : fs::path(args.runtime);
    for (const char* file : RUNTIME_FILES)
        if (!fs::is_regular_file(runtime / file))
            throw std::invalid_argument("the browser runtime is not in " + runtime.string() + " (no " + file +
                                        "): build it with bash scripts/build-web.sh, or name its folder with --runtime");
    if (!fs::is_directory(args.game)) throw std::invalid_argument("no game folder " + args.game);
    std::error_code ec;
    // With an error code this is false, not an exception, when the output folder does not exist
    // yet.
    if (fs::equivalent(args.game, args.output, ec))
        throw std::invalid_argument("the page cannot be written into the game folder itself");

    const fs::path out = args.output;
    const fs::path game = out / "game";
    fs::create_directories(out);
    // The manifest lists whatever is found in this folder, so files left from an earlier export
    // would be served with the new game.
    fs::remove_all(game);
    // A given --key wins; otherwise the source's scriptKey is taken once packing has read it.
    std::optional<std::string> scriptKey = key;
    if (script::IsGameSource(args.game)) {
        script::PackSummary summary = PackSource(args.game, game.string(), key);
        if (!scriptKey) scriptKey = summary.settings.scriptKey;
    } else {
        // A packed folder is copied as it is, not encrypted again: here a --key goes into
        // game.json and nowhere else.
        fs::copy(args.game, game, fs::copy_options::recursive);
    }
    script::BuildSettings settings;
    if (fs::exists(game / script::PACKED_SETTINGS_FILE)) settings = script::ReadBuildSettings(game / script::PACKED_SETTINGS_FILE);

    for (const char* file : RUNTIME_FILES)
        fs::copy_file(runtime / file, out / file, fs::copy_options::overwrite_existing);

    nlohmann::json files = nlohmann::json::array();
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = entry.path().lexically_relative(out).generic_string();
        const std::uintmax_t size = entry.file_size();
        total += size;
        // The url is relative to the page and escaped, the path is absolute and plain:
        // "game/a%20b.lua" goes with "/game/a b.lua".
        files.push_back({{"url", UrlOf(relative)}, {"path", "/" + relative}, {"size", size}});
    }
    // Texts that name no font are drawn in the default one, at the path the runtime reads it from.
    const fs::path font = platform::DEFAULT_FONT_PATH;
    fs::create_directories(out / "fonts");
    fs::copy_file(font, out / "fonts" / font.filename(), fs::copy_options::overwrite_existing);
    const std::uintmax_t fontSize = fs::file_size(font);
    total += fontSize;
    // Here the path is the default font's own, not its place in the output, so url and path name
    // different folders.
    files.push_back({{"url", UrlOf("fonts/" + font.filename().string())}, {"path", font.string()}, {"size", fontSize}});

    const auto screen = settings.screen.value_or(std::array<int, 2>{1080, 1920});
    nlohmann::json manifest = {{"name", settings.name},
                               {"version", settings.version},
                               {"identifier", FolderName(settings.identifier)},
                               {"screen", {screen[0], screen[1]}},
                               {"files", files}};
    // Without a key from --key or the source, the entry is left out of the manifest.
    if (scriptKey) manifest["scriptKey"] = *scriptKey;
    std::ofstream(out / "game.json") << manifest.dump(1) << '\n';
    std::printf("exported %s %s for the browser: %zu files, %.1f MB of game and font, %.1f MB of runtime -> %s\n",
                settings.name.c_str(), settings.version.c_str(), files.size(), static_cast<double>(total) / 1e6,
                static_cast<double>(fs::file_size(out / "slidekit.wasm") + fs::file_size(out / "slidekit.js")) / 1e6,
                args.output.c_str());
}

}  // namespace

void AddExportCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<ExportArgs>();
    CLI::App* cmd = app.add_subcommand("export", "Export a game as a web page (export web GAME OUT)");
    cmd->add_option("TARGET", args->target, "What to export for: web")->required()->check(CLI::IsMember({"web"}));
    cmd->add_option("GAME", args->game, "A game source folder, or a packed game folder")->required();
    cmd->add_option("OUT", args->output, "The folder to write the page into")->required();
    cmd->add_option("--key", args->key, "Script key to encrypt with (default: the source's scriptKey, else the built-in key)");
    cmd->add_option("--runtime", args->runtime,
                    "The folder of the built browser runtime (default: build/web/runtime beside this program's build)");
    cmd->callback([args, cmd, &exitCode] {
        std::optional<std::string> key;
        // Counting the option tells a key given as empty text from no key at all; the field alone
        // is empty in both cases.
        if (cmd->count("--key")) key = args->key;
        // std::invalid_argument derives from std::exception, so its clause must stand first, or
        // bad arguments would exit with EXIT_FAILED.
        try {
            Export(*args, key);
            exitCode = EXIT_OK;
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "slidekit export: %s\n", e.what());
            exitCode = EXIT_USAGE;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "slidekit export: %s\n", e.what());
            exitCode = EXIT_FAILED;
        }
    });
}

}  // namespace slidekit::app
