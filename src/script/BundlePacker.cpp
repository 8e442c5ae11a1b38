/*
 * Packs the bundle folders of a game source into one archive per bundle, plus two manifest
 * archives that describe them. PackBundles reads the optional settings, collects and sorts the
 * folder names, and checks them before it writes anything. It then fills one writer per bundle,
 * and while doing so records where each asset lives and which bundles it needs. The sorted name
 * list is shared state: asset records refer to bundles by their position in it, so its order must
 * not change once packing starts. The manifests come last because they need the finished records
 * and the hash of each bundle.
 */
#include "script/BundlePacker.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bundles/AssetBundleManifest.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "resources/bundles/AssetsManifest.h"
#include "resources/bundles/Utility.h"
#include "script/GamePacker.h"

namespace slidekit::script {

namespace fs = std::filesystem;

namespace {

// PackBundles writes the asset manifest under this name beside the packed bundles, so no source
// folder may use it.
constexpr const char* MANIFEST_BUNDLE = "assetbundlemanifest";

// Lower-case letters, digits, '_' and '-', with at most one '.' before a variant.
bool IsBundleName(const std::string& name) {
    // The empty test must come first, since front() and back() are undefined on an empty string. A
    // dot at either end would leave the base or the variant empty, as in ".hd" or "ui.".
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    if (std::count(name.begin(), name.end(), '.') > 1) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

// "ui.hd" gives "ui". A name without a dot comes back whole, because find returns npos and substr
// then takes everything.
std::string BaseOf(const std::string& name) { return name.substr(0, name.find('.')); }

struct Settings {
    // Order matters: an asset record stores the position of its bundle's variant in this list.
    std::vector<std::string> activeVariants;
    // A key is a full bundle name or the base of a bundle with variants; PackBundles checks both
    // keys and values against the folders.
    std::map<std::string, std::vector<std::string>> dependencies;
};

// A missing file yields empty settings, since bundles.json is optional. JSON library errors are
// turned into PackError, so a caller sees one exception type whether reading, parsing or
// validation fails.
Settings ReadSettings(const fs::path& file) {
    Settings settings;
    std::error_code ec;
    if (!fs::exists(file, ec)) return settings;
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(ReadSourceFile(file));
    } catch (const nlohmann::json::exception& e) {
        throw PackError("'" + file.string() + "' is not valid JSON: " + e.what());
    }
    // Checks the type before each conversion, so a wrong element is reported with the file and
    // member name instead of as a bare JSON library error.
    auto names = [&](const nlohmann::json& list, const std::string& what) {
        if (!list.is_array()) throw PackError("'" + file.string() + "': " + what + " must be an array of strings");
        std::vector<std::string> out;
        for (const auto& n : list) {
            if (!n.is_string()) throw PackError("'" + file.string() + "': " + what + " must be an array of strings");
            out.push_back(n.get<std::string>());
        }
        return out;
    };
    if (!json.is_object()) throw PackError("'" + file.string() + "' must hold a JSON object");
    for (const auto& [key, value] : json.items()) {
        if (key == "activeVariants") {
            settings.activeVariants = names(value, "\"activeVariants\"");
        } else if (key == "dependencies") {
            if (!value.is_object())
                throw PackError("'" + file.string() + "': \"dependencies\" must map bundle names to arrays of names");
            for (const auto& [bundle, list] : value.items())
                settings.dependencies[bundle] = names(list, "\"dependencies\"." + bundle);
        } else {
            // Refusing unknown members catches a misspelt "dependencies", which would otherwise
            // pack bundles without their dependencies and say nothing.
            throw PackError("'" + file.string() + "': unknown member \"" + key + "\"");
        }
    }
    return settings;
}

}  // namespace

std::size_t PackBundles(const fs::path& source, const fs::path& streamingAssets) {
    const fs::path root = source / BUNDLES_FOLDER;
    const fs::path settingsFile = source / BUNDLES_SETTINGS_FILE;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        // Settings without a bundles folder are treated as a mistake; with neither present the
        // game simply has no bundles.
        if (fs::exists(settingsFile, ec))
            throw PackError("'" + settingsFile.string() + "' declares bundles but there is no '" + root.string() +
                            "' folder");
        return 0;
    }
    Settings settings = ReadSettings(settingsFile);

    std::vector<std::string> names;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Hidden entries are skipped before the folder and name checks, as SourceFilesBelow does
        // inside a bundle.
        if (name.starts_with(".")) continue;
        if (!it->is_directory())
            throw PackError("'" + it->path().string() + "': only bundle folders belong in '" + root.string() + "'");
        if (!IsBundleName(name))
            throw PackError("bundle folder '" + it->path().string() +
                            "': a bundle name is lower-case letters, digits, '_' and '-', with one '.' before a variant");
        if (name == MANIFEST_BUNDLE) throw PackError("bundle folder '" + it->path().string() + "': the name is reserved");
        names.push_back(name);
    }
    // Directory order is unspecified. Sorting gives the same bundle indices on each run and
    // decides which edition counts as the first: "ui.hd" comes before "ui.sd".
    std::sort(names.begin(), names.end());
    if (names.empty()) return 0;
    // Loading "ui" picks an edition of ui whenever editions exist, so a plain "ui" could never load.
    for (const auto& n : names)
        if (n.find('.') != std::string::npos && std::find(names.begin(), names.end(), BaseOf(n)) != names.end())
            throw PackError("bundles '" + BaseOf(n) + "' and '" + n + "': a bundle with variants has no plain edition");
    if (fs::exists(source / "streaming" / resources::Utility::AssetBundles, ec))
        throw PackError("'" + (source / "streaming" / resources::Utility::AssetBundles).string() +
                        "' would be overwritten by the packed bundles");

    // A dependency names a bundle, or the base of a bundle with variants (the
    // loader picks the edition); the manifest records the first edition.
    auto resolve = [&](const std::string& from, const std::string& dependency) {
        // An exact name wins over a base. With "ui.hd" and "ui.sd" packed, "ui.sd" resolves to
        // itself and "ui" to "ui.hd", the first in sorted order.
        if (std::find(names.begin(), names.end(), dependency) != names.end()) return dependency;
        for (const auto& n : names)
            if (n.find('.') != std::string::npos && BaseOf(n) == dependency) return n;
        throw PackError("'" + settingsFile.string() + "': bundle '" + from + "' depends on '" + dependency +
                        "', which is no bundle");
    };
    // Checks the keys only. The names in each list are checked by resolve during packing, which
    // reaches every list because each accepted key matches at least one bundle.
    for (const auto& entry : settings.dependencies) {
        const std::string& bundle = entry.first;  // a named reference: clang 14 cannot capture a structured binding
        bool known = std::any_of(names.begin(), names.end(), [&](auto& n) { return n == bundle || BaseOf(n) == bundle; });
        if (!known) throw PackError("'" + settingsFile.string() + "': dependencies of '" + bundle + "', which is no bundle");
    }

    resources::AssetsManifest assets;
    assets.activeVariants = settings.activeVariants;
    // Asset records index into this copy, so it must keep the order that the loop below walks.
    assets.bundles = names;
    // Spans all bundles, unlike fileNames below, which starts afresh for each one.
    std::map<std::string, std::string> claimedBy;  // asset path -> bundle
    std::vector<platform::AssetBundleManifest::Entry> entries;
    const fs::path out = streamingAssets / resources::Utility::AssetBundles / BUNDLE_PLATFORM;
    for (size_t b = 0; b < names.size(); ++b) {
        const std::string& name = names[b];
        platform::AssetBundleWriter writer;
        std::map<std::string, std::string> fileNames;  // file name -> asset path, within this bundle
        for (const auto& file : SourceFilesBelow(root / name)) {
            std::string relative = fs::relative(file, root / name).generic_string();
            // The bundle's own name is not part of the path, so bundles/ui.hd/UI/Panel.prefab and
            // bundles/ui.sd/UI/Panel.prefab both become "Assets/UI/Panel.prefab".
            std::string path = "Assets/" + relative;
            std::string fileName = file.filename().string();
            // Objects are found in a bundle by file name: two would be one.
            if (auto [it, added] = fileNames.emplace(fileName, path); !added)
                throw PackError("bundle '" + name + "': '" + it->second + "' and '" + path +
                                "' have the same file name");
            if (auto [it, added] = claimedBy.emplace(path, name); !added) {
                // A path may recur only between editions of one base. Both names need a dot, and
                // their bases must match.
                bool editions = it->second.find('.') != std::string::npos && name.find('.') != std::string::npos &&
                                BaseOf(it->second) == BaseOf(name);
                if (!editions)
                    throw PackError("asset '" + path + "' is in two bundles: '" + it->second + "' and '" + name + "'");
            } else {
                // Only the first bundle to claim a path gets here, so an asset shared by editions
                // has a single record, pointing at the first of them. Folders are stored once in
                // dirs and referred to by index.
                std::string dir = fs::path(path).parent_path().generic_string();
                auto d = std::find(assets.dirs.begin(), assets.dirs.end(), dir);
                if (d == assets.dirs.end()) d = assets.dirs.insert(assets.dirs.end(), dir);
                // Stays -1 for a bundle without a variant and for a variant missing from
                // activeVariants. With activeVariants ["sd", "hd"], an asset first claimed by
                // "ui.hd" gets 1.
                std::int32_t variant = -1;
                if (auto dot = name.find('.'); dot != std::string::npos) {
                    auto v = std::find(settings.activeVariants.begin(), settings.activeVariants.end(), name.substr(dot + 1));
                    if (v != settings.activeVariants.end()) variant = static_cast<std::int32_t>(v - settings.activeVariants.begin());
                }
                assets.assets.push_back({variant, static_cast<std::int32_t>(b),
                                         static_cast<std::int32_t>(d - assets.dirs.begin()), fileName});
            }
            // Runs for repeated paths too: each edition carries its own bytes even though only the
            // first one is recorded.
            writer.Add(path, ReadSourceFile(file));
        }
        std::vector<std::string> dependencies;
        // Dependencies declared for the base hold for each of its editions.
        std::vector<std::string> keys{name};
        // For "ui.hd" both "ui.hd" and "ui" are looked up. A plain name is its own base and must
        // not be added twice.
        if (BaseOf(name) != name) keys.push_back(BaseOf(name));
        for (const auto& key : keys) {
            auto it = settings.dependencies.find(key);
            if (it == settings.dependencies.end()) continue;
            for (const auto& d : it->second) {
                std::string resolved = resolve(name, d);
                // Comparing bases also refuses a dependency of one edition on another, such as
                // "ui.hd" on "ui.sd".
                if (BaseOf(resolved) == BaseOf(name))
                    throw PackError("'" + settingsFile.string() + "': bundle '" + name + "' depends on itself");
                // The edition's list and the base's list may name the same bundle, or a base and
                // its first edition; after resolving, these are one entry.
                if (std::find(dependencies.begin(), dependencies.end(), resolved) == dependencies.end())
                    dependencies.push_back(resolved);
            }
        }
        try {
            writer.Write((out / name).string());
        } catch (const std::exception& e) {
            throw PackError(e.what());
        }
        entries.push_back({name, dependencies, writer.Hash()});
    }

    // Bundles that need each other could never be unloaded: refused.
    if (auto cycle = platform::AssetBundleManifest::FindCycle(entries)) {
        std::string text;
        for (const auto& name : *cycle) text += (text.empty() ? "" : " -> ") + name;
        throw PackError("'" + settingsFile.string() + "': the dependencies form a cycle: " + text);
    }

    // The asset manifest is packed as a bundle of its own, holding the serialized records as a
    // single text asset.
    platform::AssetBundleWriter manifestBundle;
    manifestBundle.Add(resources::Utility::AssetsManifestAsset, core::DataAssetSerializer::ToText(assets));
    try {
        manifestBundle.Write((out / MANIFEST_BUNDLE).string());
        // Added after the cycle check, which it cannot affect as it has no dependencies. It must
        // precede the next call so that the platform manifest lists this bundle too.
        entries.push_back({MANIFEST_BUNDLE, {}, manifestBundle.Hash()});
        // The file has the same name as the folder it lies in, AssetBundles/Linux/Linux. No source
        // bundle can claim that name, because IsBundleName refuses capitals.
        platform::AssetBundleWriter::WriteManifestBundle(platform::AssetBundleManifest(entries),
                                                         (out / BUNDLE_PLATFORM).string());
    } catch (const std::exception& e) {
        throw PackError(e.what());
    }
    // Counts source bundles only, not the two manifest archives.
    return names.size();
}

}  // namespace slidekit::script
