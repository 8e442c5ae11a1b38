#pragma once
// Where the asset-bundle path finds bundles: the packaged ones under the
// packaged data folder and the downloaded updates under the writable data
// folder, both in "AssetBundles/<platform>/". Process-wide settings.
#include <functional>
#include <optional>
#include <string>

namespace slidekit::resources {

class Utility {
public:
    static constexpr const char* AssetBundles = "AssetBundles";
    static constexpr const char* AssetsManifestAsset = "Assets/Sources/GameSetting/AssetBundleManifest.asset";

    // False makes the asset loader skip bundles altogether.
    static bool assetBundleMode;
    // Names the platform instead of the running one when set.
    static std::function<std::optional<std::string>()> getPlatformDelegate;
    // The base the bundles are read from; the asset loader sets it to the packaged
    // data folder when it is empty.
    static std::string dataPath;

    // The delegate's answer when set, else the running platform: "Linux" here.
    static std::optional<std::string> GetPlatform();
    // <writable data folder>/AssetBundles/<platform>/ . A platform of none is a
    // std::invalid_argument.
    static std::string updatePath();
    static std::string GetRelativePath4Update(const std::string& path);
    // <dataPath>/AssetBundles/<platform>/<filename>
    static std::string GetWebUrlFromDataPath(const std::string& filename);
    // The update folder's file when it exists, else <packaged data folder>/<filename>.
    static std::string GetWebUrlFromStreamingAssets(const std::string& filename);
    // a/b, or b alone when it is absolute.
    static std::string Combine(const std::string& a, const std::string& b);

    // Back to the start-up values.
    static void Reset();

private:
    static std::string Platform(const char* who);
};

}  // namespace slidekit::resources
