#pragma once
// Loads asset bundles by name from a base folder or URL: every bundle with its
// dependencies, the preferred variant of a bundle that has several, shared and
// reference-counted by path. At most MAX_LOAD_SIZE_PERFREME deferred loads
// (asynchronous and web bundles) run at once; Update starts the next ones as
// slots free up and unloads, once loaded, the bundles nobody references.
//
// Initialize loads the manifest bundle (named after the platform) like any
// deferred bundle: the manifest arrives only after later updates, and every
// load made before then fails with a log line. Bundle and dependency names that
// are absolute or step out of the folder with ".." are refused. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/bundles/IBundleLoader.h"

namespace slidekit::platform {
class AssetBundleManifest;
}

namespace slidekit::resources {

class BundleLoader : public IBundleLoader {
public:
    static constexpr int RANK_NOT_ACTIVE = 2147483646;

    std::vector<std::string>& ActiveVariants() override { return activeVariants; }
    std::vector<OverrideDataPathDelegate>& OverrideBaseDownloadingUrl() override { return overrides; }
    std::optional<std::vector<std::string>> GetAllDependencies(const std::string& bundle) const override;
    void Initialize(const std::string& path, const std::string& platform, core::Action onSuccess,
                    core::Callback<void(const std::string&)> onError) override;
    std::shared_ptr<Bundle> Load(const std::string& assetBundleName) override;
    std::shared_ptr<Bundle> LoadAsync(const std::string& assetBundleName) override;
    void Unload(const std::shared_ptr<Bundle>& bundle) override;
    void Unload(const std::string& assetBundleName) override;
    void Update() override;

    // The preferred edition of a bundle that has variants (see the ranks in
    // docs/bundles.md); the name itself when it has none.
    std::string RemapVariantName(const std::string& name) const;
    // The base path for a bundle: the first override that answers, else dataPath.
    std::string GetDataPath(const std::string& bundleName) const;

    const std::shared_ptr<platform::AssetBundleManifest>& Manifest() const { return manifest; }
    const std::string& DataPath() const { return dataPath; }
    // Live bundles in creation order; deferred ones; started and not finished.
    const std::vector<std::shared_ptr<Bundle>>& Bundles() const { return _bundles; }
    const std::vector<std::shared_ptr<Bundle>>& ReadyToLoad() const { return _ready2Load; }
    const std::vector<std::shared_ptr<Bundle>>& Loading() const { return _loading; }

    int MAX_LOAD_SIZE_PERFREME = 3;

private:
    // A bundle found or created by a load; `name` is the one it was looked up by (remapped).
    struct Obtained {
        std::shared_ptr<Bundle> bundle;
        bool created = false;
        std::string name;
    };
    std::shared_ptr<Bundle> LoadInternal(const std::string& assetBundleName, bool isManifest, bool async);
    // The shared or new bundle without its dependencies and without a reference for the caller.
    Obtained Obtain(const std::string& assetBundleName, bool isManifest, bool async);
    // Links a new bundle to its direct dependencies, creating the missing ones with theirs.
    void LoadDependencies(const std::shared_ptr<Bundle>& root, const std::string& name, bool async);
    void RetireUnused();

    std::vector<std::shared_ptr<Bundle>> _bundles;
    std::unordered_map<std::string, std::shared_ptr<Bundle>> liveByPath;  // _bundles by name, for constant-time sharing
    std::vector<std::shared_ptr<Bundle>> _unusedBundles;
    std::vector<std::shared_ptr<Bundle>> _ready2Load;
    std::vector<std::shared_ptr<Bundle>> _loading;
    std::vector<std::string> activeVariants;
    std::string dataPath;
    std::shared_ptr<platform::AssetBundleManifest> manifest;
    std::vector<OverrideDataPathDelegate> overrides;
};

// True for a name that is absolute or has a ".." part: it could name a file
// outside the folder it is looked up in.
bool LeavesFolder(const std::string& name);

}  // namespace slidekit::resources
