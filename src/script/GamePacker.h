#pragma once
// The content pipeline: turns a game source folder into a runnable game folder.
//
//   source:  game.json            build settings (name, version, identifier, scriptKey, screen, appOpenAdUnitId, limits, fontFallbacks)
//            scripts/**/*.lua     Lua modules; scripts/ui/Panel.lua is module "ui.Panel"
//            resources/**         the game's resources, logical name = file name without extension
//            streaming/**         packaged data files (seed databases, ...), copied as they are
//            bundles/, bundles.json  asset bundles (see BundlePacker.h)
//   output:  Resources/Scripts/<asset name>.txt    each module, encrypted
//            Resources/<resources as in the source>
//            Resources/GameSetting/AssetsNameMapping.asset
//            StreamingAssets/<streaming as in the source>
//            StreamingAssets/AssetBundles/<platform>/<bundle>
//            BuildSettings.json   name, version, identifier (never the script key)
#include <cstddef>
#include <filesystem>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ContentLimits.h"

namespace slidekit::script {

// A pipeline failure; the message names the file at fault.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BuildSettings {
    std::string name = "game";
    std::string version = "0.0.0";
    std::string identifier = "com.slidekit.game";
    std::optional<std::string> scriptKey;  // source folders only; the packed file never holds it
    std::optional<std::array<int, 2>> screen;  // "screen": [width, height] in pixels
    std::optional<std::string> appOpenAdUnitId;  // the app-open ad unit; none: the network's test unit
    // "limits": bounds on content from servers and bundles; none given, the defaults.
    std::optional<platform::ContentLimits> limits;
    // "fontFallbacks": fonts of the game's resources (logical names) tried in turn for a character a text's font lacks.
    std::vector<std::string> fontFallbacks;
    std::optional<std::string> startScreen;  // a template below resources/ put into the first scene at start
    // "prepareTilePatterns": the order-4 number-tile pattern databases are read (or
    // built) on a worker from the start of a run, not at the first order-4 search.
    bool prepareTilePatterns = false;
};

struct PackSummary {
    std::size_t modules = 0;
    std::size_t resources = 0;
    std::size_t bundles = 0;
    BuildSettings settings;
};

constexpr const char* SOURCE_SETTINGS_FILE = "game.json";
constexpr const char* PACKED_SETTINGS_FILE = "BuildSettings.json";

// A folder with game.json and a scripts folder.
bool IsGameSource(const std::filesystem::path& folder);

// Reads game.json or BuildSettings.json; throws PackError naming the file.
BuildSettings ReadBuildSettings(const std::filesystem::path& file);
// The same from the file's content; `fileName` names it in errors.
BuildSettings ParseBuildSettings(std::string_view content, const std::string& fileName);

// A source file's bytes; PackError when it cannot be read.
std::string ReadSourceFile(const std::filesystem::path& file);
// The regular files below `root` in name order, hidden entries skipped; none
// when `root` is no folder. A link to nothing is a PackError naming it.
std::vector<std::filesystem::path> SourceFilesBelow(const std::filesystem::path& root);

// Packs `source` into `output`. The output folder must be absent, empty or an
// earlier packed game (whose Resources and StreamingAssets are replaced).
// `key` overrides the source's scriptKey; neither given: the default key.
PackSummary PackGame(const std::filesystem::path& source, const std::filesystem::path& output,
                     const std::optional<std::string>& key = std::nullopt);

}  // namespace slidekit::script
