/*
 * Turns a game source folder into a packed game: encrypted scripts, copied resources and streaming
 * files, bundles, a name mapping and a settings file. PackGame drives it all. It checks the source
 * and parses the settings before PrepareOutput clears earlier results, then writes each part in
 * turn. Scripts and resources share one table of logical names, which catches duplicates, feeds
 * the mapping and later serves the font check. The settings file is written last, and its presence
 * is what lets a later run overwrite the folder. ReadSourceFile and SourceFilesBelow also serve
 * the bundle packer.
 */
#include "script/GamePacker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/data/AssetsNameMapping.h"
#include "script/BundlePacker.h"
#include "script/EncryptionUtility.h"

namespace slidekit::script {

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& file, const std::string& text) {
    std::error_code ec;
    // The error code is not examined here: if the folder cannot be made, opening the file fails
    // and the check at the end reports it.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only at that point, as on
    // a full disk, is still reported.
    out.close();
    if (!out) throw PackError("cannot write '" + file.string() + "'");
}

std::string Generic(const fs::path& p) { return p.generic_string(); }

// "ui/Panel.lua" -> "ui.Panel": what `require` passes.
std::string ModuleName(const fs::path& relative) {
    // Only the last extension goes, so "a.b.lua" and "a/b.lua" both give "a.b". PackGame reports
    // such a pair as a duplicate, since equal module names encrypt to equal asset names.
    fs::path withoutExtension = relative;
    withoutExtension.replace_extension();
    std::string name = Generic(withoutExtension);
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

// Accepts a missing folder, an empty one, or one holding the packed settings file; anything else
// is refused, so a mistyped path does not cost the user unrelated files.
void PrepareOutput(const fs::path& output) {
    std::error_code ec;
    if (!fs::exists(output, ec)) {
        fs::create_directories(output, ec);
        if (ec) throw PackError("cannot create the output folder '" + output.string() + "': " + ec.message());
        return;
    }
    if (!fs::is_directory(output, ec)) throw PackError("output '" + output.string() + "' is not a folder");
    bool empty = fs::directory_iterator(output, ec) == fs::directory_iterator();
    if (!empty && !fs::exists(output / PACKED_SETTINGS_FILE, ec))
        throw PackError("output folder '" + output.string() +
                        "' is neither empty nor a packed game; refusing to overwrite it");
    // Clears just these two folders, so modules or resources deleted from the source do not
    // linger. The old settings file stays, which means that a repack that fails midway can be run
    // again on the same folder.
    for (const char* part : {"Resources", "StreamingAssets"}) fs::remove_all(output / part, ec);
}

}  // namespace

std::string ReadSourceFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Tests the input stream, not `text`: inserting an empty file sets the fail bit on `text`
    // alone, so an empty file correctly reads as an empty string.
    if (!in || in.bad()) throw PackError("cannot read '" + file.string() + "'");
    return text.str();
}

// Returns a sorted list because directory order is unspecified, and packing should go through
// files in the same order each time. A root that is not a folder gives an empty list, which is
// what makes the resources and streaming folders optional.
std::vector<fs::path> SourceFilesBelow(const fs::path& root) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec) throw PackError("cannot read the folder '" + root.string() + "': " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) throw PackError("cannot read the folder '" + root.string() + "': " + ec.message());
        if (it->path().filename().string().starts_with(".")) {
            // Must happen before the iterator advances; otherwise the contents of a hidden folder
            // would still be visited.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        // Follows links, so a link to a regular file is packed like the file itself.
        if (it->is_regular_file(ec)) {
            files.push_back(it->path());
        } else if (it->is_symlink(ec) && !fs::exists(it->path(), ec)) {
            // Skipping it would drop a module or resource without a word.
            throw PackError("cannot read '" + it->path().string() + "': it links to nothing");
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Tests only that the settings file and scripts folder exist. PackGame checks their content and
// the Main module itself.
bool IsGameSource(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / SOURCE_SETTINGS_FILE, ec) && fs::is_directory(folder / "scripts", ec);
}

BuildSettings ReadBuildSettings(const fs::path& file) { return ParseBuildSettings(ReadSourceFile(file), file.string()); }

namespace {

// The members of "limits" and where each goes; every one is a whole number of at least 1.
struct LimitField {
    const char* name;
    // Exactly one of the two member pointers is set in each row; the other is null, and that tells
    // ParseLimits and LimitsJson which type to use.
    std::uint64_t platform::ContentLimits::*bytes;
    long platform::ContentLimits::*seconds;
};
// Drives both reading and writing, so a new limit needs one row here to be parsed, checked and
// written out.
constexpr LimitField LIMIT_FIELDS[] = {
    {"webAssetBytes", &platform::ContentLimits::webAssetBytes, nullptr},
    {"webAssetStallSeconds", nullptr, &platform::ContentLimits::webAssetStallSeconds},
    {"bundleEntryBytes", &platform::ContentLimits::bundleEntryBytes, nullptr},
    {"bundleBytes", &platform::ContentLimits::bundleBytes, nullptr},
    {"bundleRatio", &platform::ContentLimits::bundleRatio, nullptr},
};

platform::ContentLimits ParseLimits(const nlohmann::json& json, const std::string& fileName) {
    if (!json.is_object()) throw PackError("'" + fileName + "': \"limits\" must be an object");
    // Members the JSON does not name keep the defaults of ContentLimits.
    platform::ContentLimits limits;
    for (const auto& [key, value] : json.items()) {
        const LimitField* field = nullptr;
        for (const auto& f : LIMIT_FIELDS)
            if (key == f.name) field = &f;
        if (!field) throw PackError("'" + fileName + "': \"limits\" has no member \"" + key + "\"");
        // Seconds are capped so that the cast to long below cannot overflow. For the other limits
        // the bound is the largest 64-bit value and excludes nothing.
        const std::uint64_t most = field->seconds ? 86400 : UINT64_MAX;
        // The type test comes first: -1 and 1.5 are not unsigned numbers to the JSON library, so
        // they are refused before get could convert them. Zero fails the lower bound.
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() < 1 || value.get<std::uint64_t>() > most)
            throw PackError("'" + fileName + "': \"limits\".\"" + key + "\" must be a whole number from 1 to " +
                            std::to_string(most));
        if (field->bytes)
            limits.*(field->bytes) = value.get<std::uint64_t>();
        else
            limits.*(field->seconds) = static_cast<long>(value.get<std::uint64_t>());
    }
    return limits;
}

// Writes each limit in table order, including those the source left at their defaults, so one
// custom limit puts the full set into the packed settings.
nlohmann::ordered_json LimitsJson(const platform::ContentLimits& limits) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& f : LIMIT_FIELDS)
        if (f.bytes)
            json[f.name] = limits.*(f.bytes);
        else
            json[f.name] = limits.*(f.seconds);
    return json;
}

}  // namespace

// Absent members keep the defaults of BuildSettings, while a member with the wrong type is an
// error. Unknown members at this level are passed over, whereas ParseLimits refuses them. The file
// name is used only in messages.
BuildSettings ParseBuildSettings(std::string_view content, const std::string& fileName) {
    BuildSettings settings;
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(content);
    } catch (const nlohmann::json::exception& e) {
        throw PackError("'" + fileName + "' is not valid JSON: " + e.what());
    }
    if (!json.is_object()) throw PackError("'" + fileName + "' must hold a JSON object");
    auto text = [&](const char* key, std::string& into) {
        // Only absence keeps the default; an explicit null is present but not a string, and is
        // refused.
        if (!json.contains(key)) return;
        if (!json[key].is_string()) throw PackError("'" + fileName + "': \"" + key + "\" must be a string");
        into = json[key].get<std::string>();
    };
    text("name", settings.name);
    text("version", settings.version);
    text("identifier", settings.identifier);
    if (json.contains("screen")) {
        const auto& screen = json["screen"];
        bool ok = screen.is_array() && screen.size() == 2;
        // `ok` guards each step, so elements are read only from an array of two. [1280, 720]
        // passes; [0, 720] and [1280.5, 720] do not. The upper bound also makes the conversion to
        // int below lossless.
        for (size_t i = 0; ok && i < 2; ++i)
            ok = screen[i].is_number_integer() && screen[i].get<std::int64_t>() >= 1 && screen[i].get<std::int64_t>() <= 16384;
        if (!ok)
            throw PackError("'" + fileName + "': \"screen\" must be [width, height], whole pixels from 1 to 16384");
        settings.screen = std::array<int, 2>{screen[0].get<int>(), screen[1].get<int>()};
    }
    // Reuses the type check of `text` but keeps "not given" distinct from a given value, which
    // decides whether PackGame writes the member.
    auto optionalText = [&](const char* key, std::optional<std::string>& into) {
        if (!json.contains(key)) return;
        std::string value;
        text(key, value);
        into = value;
    };
    optionalText("scriptKey", settings.scriptKey);
    optionalText("appOpenAdUnitId", settings.appOpenAdUnitId);
    optionalText("startScreen", settings.startScreen);
    if (json.contains("prepareTilePatterns")) {
        if (!json["prepareTilePatterns"].is_boolean())
            throw PackError("'" + fileName + "': \"prepareTilePatterns\" must be true or false");
        settings.prepareTilePatterns = json["prepareTilePatterns"].get<bool>();
    }
    if (json.contains("limits")) settings.limits = ParseLimits(json["limits"], fileName);
    if (json.contains("fontFallbacks")) {
        const auto& fonts = json["fontFallbacks"];
        bool ok = fonts.is_array();
        // Checks the form only. Whether each name is a packed font can be told only once PackGame
        // has gone through the resources.
        for (size_t i = 0; ok && i < fonts.size(); ++i) ok = fonts[i].is_string() && !fonts[i].get<std::string>().empty();
        if (!ok) throw PackError("'" + fileName + "': \"fontFallbacks\" must be a list of font asset names");
        settings.fontFallbacks = fonts.get<std::vector<std::string>>();
    }
    return settings;
}

PackSummary PackGame(const fs::path& source, const fs::path& output, const std::optional<std::string>& key) {
    if (!IsGameSource(source))
        throw PackError("'" + source.string() + "' is not a game source folder (it needs " + SOURCE_SETTINGS_FILE +
                        " and a scripts folder)");
    PackSummary summary;
    summary.settings = ReadBuildSettings(source / SOURCE_SETTINGS_FILE);
    // The caller's key wins over the one in the settings, and the built-in key is the last resort.
    // Names and contents of all scripts use this one key.
    const std::string scriptKey =
        key ? *key : summary.settings.scriptKey.value_or(EncryptionUtility::DEFAULT_128_64STRING_KEY);

    const fs::path scripts = source / "scripts";
    // Checked before PrepareOutput, so a source without a Main module leaves an earlier packed
    // game untouched.
    if (!fs::is_regular_file(scripts / "Main.lua"))
        throw PackError("no Main module: '" + (scripts / "Main.lua").string() + "' is missing");

    core::AssetsNameMapping mapping;
    std::map<std::string, fs::path> claimedBy;  // logical name -> the source file that gave it
    // Logical names are unique across scripts and resources together, because the mapping has one
    // path per name. Call it before writing the file, so that a clash is reported before the
    // second file is written.
    auto claim = [&](const std::string& logical, const fs::path& file, const std::string& storePath) {
        auto [it, added] = claimedBy.emplace(logical, file);
        if (!added)
            throw PackError("duplicate logical asset name '" + logical + "': '" + it->second.string() + "' and '" +
                            file.string() + "'");
        mapping.mapping.Add(logical, "Assets/Resources/" + storePath);
    };

    PrepareOutput(output);
    const fs::path resourcesOut = output / "Resources";

    for (const auto& file : SourceFilesBelow(scripts)) {
        if (file.extension() != ".lua") continue;
        const std::string module = ModuleName(fs::relative(file, scripts));
        // The encryption has no random part, so the same module name and key give the same asset
        // name each time. Removing slashes keeps the Base64 text usable as a single file name.
        const std::string asset = EncryptionUtility::ScriptAssetName(module, scriptKey);
        const std::string storePath = "Scripts/" + asset + ".txt";
        claim(asset, file, storePath);
        WriteFile(resourcesOut / storePath, EncryptionUtility::AESEncrypt(ReadSourceFile(file), scriptKey));
        ++summary.modules;
    }

    const fs::path resources = source / "resources";
    for (const auto& file : SourceFilesBelow(resources)) {
        const fs::path relative = fs::relative(file, resources);
        // The mapping is saved to this path near the end and would silently replace a resource of
        // the same name.
        if (Generic(relative) == std::string(core::AssetsNameMapping::ASSET_PATH) + ".asset")
            throw PackError("'" + file.string() + "' would overwrite the generated name mapping");
        // The logical name drops both folder and extension: "a/Icon.png" and "b/Icon.json" are
        // both "Icon" and cannot be packed together. The stored path keeps both.
        claim(file.stem().string(), file, Generic(relative));
        WriteFile(resourcesOut / relative, ReadSourceFile(file));
        ++summary.resources;
    }
    // Needs the claims of the resource loop above. A name nobody claimed has an empty extension
    // and a script has ".lua", so both fail the same test as a resource that is no font.
    for (const std::string& font : summary.settings.fontFallbacks) {
        auto it = claimedBy.find(font);
        std::string extension = it == claimedBy.end() ? "" : it->second.extension().string();
        // Lower-casing accepts "Title.TTF". The unsigned char parameter matters, since tolower is
        // undefined for negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (extension != ".ttf" && extension != ".otf" && extension != ".ttc")
            throw PackError("'" + (source / SOURCE_SETTINGS_FILE).string() + "': \"fontFallbacks\" names '" + font +
                            "', which is no .ttf, .otf or .ttc file in resources/");
    }

    const fs::path streaming = source / "streaming";
    for (const auto& file : SourceFilesBelow(streaming))
        WriteFile(output / "StreamingAssets" / fs::relative(file, streaming), ReadSourceFile(file));
    std::error_code ec;
    // Makes the folder exist even for a game with neither streaming files nor bundles.
    fs::create_directories(output / "StreamingAssets", ec);
    summary.bundles = PackBundles(source, output / "StreamingAssets");

    // Saved once both claiming loops are done, so that it holds every script and resource.
    // Streaming files and bundles are not in it.
    const fs::path mappingFile = resourcesOut / (std::string(core::AssetsNameMapping::ASSET_PATH) + ".asset");
    fs::create_directories(mappingFile.parent_path(), ec);
    mapping.SaveFile(mappingFile);

    // Built anew rather than copied from the source file, so only the members listed here reach
    // the packed game; scriptKey is not among them. Optional ones are written only when set.
    nlohmann::ordered_json settings = {{"name", summary.settings.name},
                                       {"version", summary.settings.version},
                                       {"identifier", summary.settings.identifier}};
    if (summary.settings.screen) settings["screen"] = *summary.settings.screen;
    if (summary.settings.appOpenAdUnitId) settings["appOpenAdUnitId"] = *summary.settings.appOpenAdUnitId;
    if (summary.settings.limits) settings["limits"] = LimitsJson(*summary.settings.limits);
    if (!summary.settings.fontFallbacks.empty()) settings["fontFallbacks"] = summary.settings.fontFallbacks;
    if (summary.settings.startScreen) settings["startScreen"] = *summary.settings.startScreen;
    if (summary.settings.prepareTilePatterns) settings["prepareTilePatterns"] = true;
    // Written after everything else has succeeded. In a new output folder this file therefore
    // marks a complete pack, and PrepareOutput looks for it next time.
    WriteFile(output / PACKED_SETTINGS_FILE, settings.dump(2) + "\n");
    return summary;
}

}  // namespace slidekit::script
