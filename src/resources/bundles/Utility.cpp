/*
 * Builds the paths of bundle files from a base folder, the AssetBundles folder and the platform
 * name. The platform comes from the delegate or the built-in default, and the path builders that
 * need it go through Platform, which throws when there is none. The static settings are shared by
 * all callers, so a change shows in the next path built.
 */
#include "resources/bundles/Utility.h"

#include <filesystem>
#include <stdexcept>

#include "platform/DataFolders.h"

namespace slidekit::resources {

namespace fs = std::filesystem;

bool Utility::assetBundleMode = true;
std::function<std::optional<std::string>()> Utility::getPlatformDelegate;
std::string Utility::dataPath;

std::optional<std::string> Utility::GetPlatform() {
    // A delegate that answers none is not replaced by "Linux"; Platform turns that answer into an
    // exception.
    if (getPlatformDelegate) return getPlatformDelegate();
    return "Linux";
}

std::string Utility::Platform(const char* who) {
    auto platform = GetPlatform();
    if (!platform) throw std::invalid_argument(std::string(who) + ": the platform name is null");
    return *platform;
}

std::string Utility::Combine(const std::string& a, const std::string& b) {
    // The absolute test comes first, so "/data" with "/x" gives "/x", while "/data" with "x" gives
    // "/data/x".
    if (fs::path(b).is_absolute()) return b;
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string Utility::updatePath() {
    return Combine(Combine(platform::WritableDataFolder(), AssetBundles), Platform("updatePath")) + "/";
}

std::string Utility::GetRelativePath4Update(const std::string& path) { return updatePath() + path; }

std::string Utility::GetWebUrlFromDataPath(const std::string& filename) {
    return Combine(Combine(dataPath, AssetBundles), Platform("GetWebUrlFromDataPath")) + "/" + filename;
}

std::string Utility::GetWebUrlFromStreamingAssets(const std::string& filename) {
    std::string update = GetRelativePath4Update(filename);
    std::error_code ec;
    // The error code overload does not throw, so a path that cannot be examined falls back to the
    // packaged file.
    if (fs::exists(update, ec)) return update;
    return platform::PackagedDataFolder() + "/" + filename;
}

void Utility::Reset() {
    assetBundleMode = true;
    getPlatformDelegate = nullptr;
    dataPath.clear();
}

}  // namespace slidekit::resources
