#pragma once
// The three bundle kinds the bundle loader hands out. Name() is the full path or
// URL of the bundle file; asset() holds the opened platform::AssetBundle.
//  - Bundle: a local file opened at once in Load (done at once, progress 1);
//  - BundleAsync: a local file opened by a request polled every frame;
//  - WebBundle: a download, through the hash-keyed bundle cache when `cache` is set.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundles/AssetBundleManifest.h"
#include "resources/Asset.h"

namespace slidekit::platform {
class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleWebRequest;
}  // namespace slidekit::platform

namespace slidekit::resources {

class Bundle : public Asset {
public:
    // The bundles this one needs directly (the editions its manifest entry
    // names), each holding one reference for it until it is retired. The
    // indirect ones are reached through them (DependencyClosure), so a long
    // chain costs memory linear in its length.
    std::vector<std::shared_ptr<Bundle>> dependencies;

    // The opened bundle, or null.
    std::shared_ptr<platform::AssetBundle> assetBundle() const;
    void SetAssetBundle(std::shared_ptr<platform::AssetBundle> bundle);

    // Sets Error to Name + " LoadFromFile failed." when the file gives no bundle.
    void Load() override;
    // Closes the bundle and destroys the objects loaded from it.
    void Unload() override;
    // For a synchronous load that finds the bundle still pending: completes it
    // now when that can be done without waiting; false when it cannot (a download).
    virtual bool FinishNow() { return true; }

protected:
    template <typename Request>
    static bool PollDone(Bundle& bundle, const std::shared_ptr<Request>& request);
};

// Every bundle `bundle` needs, directly or not, each once, depth first in the
// order of the dependency lists; never the bundle itself.
std::vector<Bundle*> DependencyClosure(const Bundle& bundle);

class BundleAsync : public Bundle {
public:
    std::shared_ptr<platform::AssetBundleCreateRequest> request;

    // A start that fails is done at once, with the error, so its load slot frees up.
    void Load() override;
    bool IsDone() const override;
    float Progress() const override;
    void Unload() override;
    // Opens the file now, whether or not the deferred load has started.
    bool FinishNow() override;
};

class WebBundle : public Bundle {
public:
    std::shared_ptr<platform::AssetBundleWebRequest> request;
    bool cache = false;
    platform::Hash128 hash;

    void Load() override;
    bool IsDone() const override;
    // The request's error; none without a request.
    const std::optional<std::string>& Error() const override;
    float Progress() const override;
    void Unload() override;
    bool FinishNow() override { return IsDone(); }

private:
    mutable std::optional<std::string> requestError;
};

}  // namespace slidekit::resources
