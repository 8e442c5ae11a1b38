#pragma once
// The asset-level half of the asset-bundle path (see AssetLoader).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "resources/IAsset.h"

namespace slidekit::resources {

class Asset;
class IBundleLoader;

class IAssetLoader {
public:
    virtual ~IAssetLoader() = default;
    // Asset path -> index of its bundle; none until the manifest is loaded.
    virtual const std::optional<std::map<std::string, int>>& BundleAssets() const = 0;
    virtual void Initialize(core::Action onSuccess, core::Callback<void(const std::string&)> onError,
                            IBundleLoader* bundleLoader) = 0;
    // The bundles the path's bundle depends on; none when the path is in no bundle.
    virtual std::optional<std::vector<std::string>> GetAllDependencies(const std::string& path) const = 0;
    virtual std::shared_ptr<Asset> LoadScene(const std::string& path, bool async, bool addictive) = 0;
    virtual void UnloadScene(const std::string& path) = 0;
    // The asset with one more reference, or null.
    virtual std::shared_ptr<Asset> Load(const std::string& path, const AssetTypeHandle& type) = 0;
    virtual std::shared_ptr<Asset> LoadAsync(const std::string& path, const AssetTypeHandle& type) = 0;
    // Drops one reference.
    virtual void Unload(const std::shared_ptr<Asset>& asset) = 0;
    // Once per frame.
    virtual void Update() = 0;
};

}  // namespace slidekit::resources
