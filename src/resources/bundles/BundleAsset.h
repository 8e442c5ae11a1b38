#pragma once
// Assets loaded out of a bundle. Name() is the asset's project path; the object
// is the bundle entry named by the path's file name (extension included).
//  - BundleAsset: the bundle and the object at once, in Load (done at once),
//    finishing a pending load of the bundle that an asynchronous load began;
//  - BundleAssetAsync: the bundle (and its dependencies) through the bundle
//    loader, then the object, polled every frame. An error of the asset, its
//    bundle or a dependency ends it at once, done with nothing loaded.
#include <memory>
#include <optional>
#include <string>

#include "resources/Asset.h"

namespace slidekit::platform {
class AssetBundleRequest;
}

namespace slidekit::resources {

class Bundle;
class IBundleLoader;

// The text after the last "/" of a path.
std::string FileNameOf(const std::string& path);

class BundleAsset : public Asset {
public:
    BundleAsset(std::string assetBundleName, IBundleLoader* bundleLoader)
        : assetBundleName(std::move(assetBundleName)), bundleLoader(bundleLoader) {}

    std::string assetBundleName;
    std::shared_ptr<Bundle> bundle;
    IBundleLoader* bundleLoader;

    // The object, or an error: a bundle still downloading (a synchronous load
    // cannot wait for it), a bundle that failed, or an entry that cannot be read.
    void Load() override;
    // Gives the bundle back (one reference) and drops the object.
    void Unload() override;
    // Loads again when the bundle was still downloading at the last load.
    void Retry();

private:
    bool waitingForBundle = false;
};

class BundleAssetAsync : public BundleAsset {
public:
    using BundleAsset::BundleAsset;

    std::shared_ptr<platform::AssetBundleRequest> request;

    void Load() override;
    // Throws std::out_of_range for a state it never reaches.
    bool IsDone() const override;
    // 0.3 for the bundles (the bundle and its dependencies, averaged), 0.7 for the object.
    float Progress() const override;
    void Unload() override;

private:
    bool Advance();
};

// True when the bundle or one of its dependencies, direct or not, has an error.
bool BundleFailed(const Bundle& bundle);
// True when the bundle and all its dependencies, direct or not, are done.
bool BundleDone(const Bundle& bundle);
// The 0.3/0.7 weighting against `ownProgress` of the bundle's progress averaged
// with that of every bundle it needs (each counted once).
float WeightedProgress(const Bundle& bundle, float ownProgress);

}  // namespace slidekit::resources
