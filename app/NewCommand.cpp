// slidekit new DIR: writes a minimal game source folder that runs.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Commands.h"

namespace slidekit::app {

namespace {

// Registers the "new" subcommand, whose callback writes a starter game and stores the exit code.
// The target is refused unless it is absent or empty; then the folders are made, the name and
// identifier are derived from the path, and the files are written in one loop. The Lua text here
// becomes scripts/Main.lua unchanged. The folders must exist before the loop, since ofstream
// creates none.
constexpr const char* MAIN_LUA = R"(-- The entry module: the host calls these with Main as self.
Main = {}

local frames = 0

function Main:Init()
    print("Hello from Main:Init")
    -- resources/UI/Start.prefab, laid out at 1080x1920 and scaled to the screen.
    Modules.resourceManager:InstantiateSceneObjectWithCallback("Start", function(screen)
        print(screen.name .. " is on the screen")
    end)
end

function Main:OnUpdate()
    frames = frames + 1
end

function Main:OnLateUpdate()
end

function Main:OnTearDown()
    print("Main:OnTearDown after " .. frames .. " frames")
end
)";

// The first screen. Its canvas scaler lays it out at the 1080x1920 reference
// and fits it to whatever screen the game runs on.
constexpr const char* START_PREFAB = R"({
  "name": "Start",
  "rectTransform": {"overlayRoot": true},
  "components": [{"kind": "Canvas"},
                 {"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                  "matchWidthOrHeight": 0}],
  "children": [
    {"name": "Background", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"kind": "Image", "color": [0.12, 0.14, 0.22, 1], "raycastTarget": false}]},
    {"name": "Title", "rectTransform": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [-120, 240]},
     "components": [{"kind": "Text", "text": "Hello", "fontSize": 120, "alignment": "MiddleCenter",
                     "color": [1, 0.85, 0.3, 1], "raycastTarget": false}]}
  ]
}
)";

// The Lua language server's settings: slidekit's definitions and Lua 5.4.
constexpr const char* LUARC_JSON = R"({
  "runtime.version": "Lua 5.4",
  "workspace.library": [".slidekit"],
  "diagnostics.globals": ["Main"]
}
)";

// How to run the game, from its own folder.
std::string ReadmeText(const std::string& name) {
    return "# " + name + "\n\n"
           "```sh\n"
           "slidekit run .                        # run it headless\n"
           "slidekit play . --watch               # play it in a window, restarted on every edit\n"
           "slidekit run . --strict --frames 600  # for CI: fails when the run logged any error\n"
           "```\n";
}

// The start screen: loading texts for 6.6 s over the game while it starts, and
// the app-open ad when one is ready (docs/platform-services.md).
constexpr const char* START_SCREEN = R"({
  "name": "OpenPanel",
  "rectTransform": {"overlayRoot": true},
  "components": [
    {"kind": "Canvas", "sortingOrder": 100},
    {"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
     "matchWidthOrHeight": 0},
    {"kind": "Image", "color": [0.08, 0.1, 0.16, 1]},
    {"kind": "OpenPanel", "showTxt": "ShowTxt", "waitTime": 6.6}
  ],
  "children": [
    {"name": "ShowTxt",
     "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 160], "anchoredPosition": [0, 240]},
     "components": [{"kind": "Text", "fontSize": 64, "alignment": "MiddleCenter", "color": [1, 1, 1, 1], "raycastTarget": false}]}
  ]
}
)";

int WriteNewGame(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
        std::fprintf(stderr, "slidekit new: '%s' exists and is not empty\n", dir.c_str());
        return EXIT_USAGE;
    }
    fs::create_directories(fs::path(dir) / "scripts", ec);
    fs::create_directories(fs::path(dir) / "resources" / "UI", ec);
    fs::create_directories(fs::path(dir) / "databases", ec);
    fs::create_directories(fs::path(dir) / ".slidekit", ec);
    if (ec) {
        std::fprintf(stderr, "slidekit new: cannot create '%s': %s\n", dir.c_str(), ec.message().c_str());
        return EXIT_FAILED;
    }
    std::string name = fs::path(dir).lexically_normal().filename().string();
    if (name.empty()) name = "game";
    std::string identifier = "com.example.";
    for (char c : name) identifier += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    struct File {
        fs::path path;
        std::string text;
    } files[] = {
        // Through the JSON writer: a folder name may hold quotes or backslashes.
        {fs::path(dir) / "game.json",
         // "screen" is only the device size a run gets by default; the layout follows any.
         nlohmann::ordered_json{{"name", name}, {"version", "0.1.0"}, {"identifier", identifier},
                                {"screen", {1080, 1920}}, {"startScreen", "UI/OpenPanel"}}
                 .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
             "\n"},
        {fs::path(dir) / "scripts" / "Main.lua", MAIN_LUA},
        {fs::path(dir) / "resources" / "UI" / "Start.prefab", START_PREFAB},
        {fs::path(dir) / "README.md", ReadmeText(name)},
        // The two seed databases as SQL, built at pack time into the files the
        // database manager copies on a player's first run.
        {fs::path(dir) / "databases" / "userData.sql",
         "-- The player's data as a new player starts with it, e.g.:\n"
         "-- CREATE TABLE Progress (level INTEGER PRIMARY KEY, stars INTEGER NOT NULL);\n"},
        {fs::path(dir) / "databases" / "levelsData.sql",
         "-- The game's level data, e.g.:\n"
         "-- CREATE TABLE Level (id INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
         "-- INSERT INTO Level VALUES (1, 'First steps');\n"},
        {fs::path(dir) / "resources" / "UI" / "OpenPanel.prefab", START_SCREEN},
        // Completion and checks for an editor with the Lua language server; packing leaves both out.
        {fs::path(dir) / ".slidekit" / "api.lua", ScriptApiDefinitions()},
        {fs::path(dir) / ".luarc.json", LUARC_JSON},
    };
    for (const auto& f : files) {
        std::ofstream out(f.path, std::ios::binary);
        out << f.text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "slidekit new: cannot write '%s'\n", f.path.string().c_str());
            return EXIT_FAILED;
        }
    }
    std::printf("created %s; run it with: slidekit run %s --strict\n", dir.c_str(), dir.c_str());
    return EXIT_OK;
}

}  // namespace

void AddNewCommand(CLI::App& app, int& exitCode) {
    // Shared with the callback, because the parser fills it after this function has returned.
    auto dir = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("new", "Write a minimal game source folder that runs");
    cmd->add_option("DIR", *dir, "The folder to create (absent or empty)")->required();
    cmd->callback([dir, &exitCode] { exitCode = WriteNewGame(*dir); });
}

}  // namespace slidekit::app
