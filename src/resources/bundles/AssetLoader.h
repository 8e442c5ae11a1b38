#pragma once
// Loads assets by project path ("Assets/UI/Panel.prefab"). The asset manifest
// says which bundle holds a path; the bundle comes through the bundle loader and
// the asset out of it. A URL path is downloaded (WebAsset); any other path is a
// plain asset that is done at once with nothing in it. Assets are shared by path
// and reference-counted: Update (once per frame) drives them, fires their
// completion callbacks, unloads those nobody references, then updates the
// bundle loader.
//
// A path loaded again is the same asset whatever type is asked; ObjectAs<T>
// reads its object as a T, null when it is of another kind. Asset-manifest
// entries whose indexes are out of range or whose names are absolute or hold
// ".." are skipped with an error line. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resources/Asset.h"
#include "resources/bundles/IAssetLoader.h"

namespace slidekit::resources {

class AssetsManifest;

class AssetLoader : public IAssetLoader {
public:
    const std::optional<std::map<std::string, int>>& BundleAssets() const override { return bundleAssets; }
    void Initialize(core::Action onSuccess, core::Callback<void(const std::string&)> onError,
                    IBundleLoader* bundleLoader) override;
    std::optional<std::vector<std::string>> GetAllDependencies(const std::string& path) const override;
    std::shared_ptr<Asset> LoadScene(const std::string& path, bool async, bool addictive) override;
    void UnloadScene(const std::string& path) override;
    std::shared_ptr<Asset> Load(const std::string& path, const AssetTypeHandle& type) override;
    std::shared_ptr<Asset> LoadAsync(const std::string& path, const AssetTypeHandle& type) override;
    void Unload(const std::shared_ptr<Asset>& asset) override;
    void Update() override;

    // The bundle that holds the path, or none.
    std::optional<std::string> BundleOf(const std::string& path) const;
    const std::vector<std::shared_ptr<Asset>>& Assets() const { return _assets; }
    const std::string& UpdatePath() const { return updatePath; }

private:
    std::shared_ptr<Asset> LoadInternal(const std::string& path, const AssetTypeHandle& type, bool async);
    void TakeManifest(const AssetsManifest& manifest);

    std::vector<std::string> _bundles;
    std::vector<std::shared_ptr<Asset>> _assets;
    std::vector<std::shared_ptr<Asset>> _unusedAssets;
    std::optional<std::map<std::string, int>> bundleAssets;
    std::string updatePath;
    IBundleLoader* bundleLoader = nullptr;
};

// The asset's object as a T, or null (nothing loaded, or an object of another kind).
template <typename T>
std::shared_ptr<T> ObjectAs(const IAsset& asset) {
    return std::dynamic_pointer_cast<T>(asset.asset());
}

}  // namespace slidekit::resources
