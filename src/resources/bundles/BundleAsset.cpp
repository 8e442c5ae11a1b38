/*
 * Gets an object out of a bundle, at once or by polling, and judges a bundle together with
 * everything it needs. BundleAsset::Load takes one reference on the bundle and has pending local
 * files opened; Unload gives that reference back. BundleAssetAsync waits in Advance, called from
 * IsDone, until BundleDone holds, then requests the object and waits for that.
 */
#include "resources/bundles/BundleAsset.h"

#include <stdexcept>

#include "platform/bundles/AssetBundle.h"
#include "resources/bundles/Bundle.h"
#include "resources/bundles/IBundleLoader.h"

namespace slidekit::resources {

std::string FileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool BundleFailed(const Bundle& bundle) {
    if (bundle.Error()) return true;
    for (const Bundle* d : DependencyClosure(bundle))
        if (d->Error()) return true;
    return false;
}

bool BundleDone(const Bundle& bundle) {
    if (!bundle.IsDone()) return false;
    for (const Bundle* d : DependencyClosure(bundle))
        if (!d->IsDone()) return false;
    return true;
}

// With the bundle at 1.0, two dependencies at 0.5 and 0, and ownProgress at 0.5, the sum 1.5 gives
// 0.3 * 1.5 / 3 + 0.35 = 0.5.
float WeightedProgress(const Bundle& bundle, float ownProgress) {
    float p = bundle.Progress();
    auto closure = DependencyClosure(bundle);
    if (closure.empty()) return 0.3f * p + 0.7f * ownProgress;
    for (const Bundle* d : closure) p += d->Progress();
    return 0.3f * p / static_cast<float>(closure.size() + 1) + 0.7f * ownProgress;
}

void BundleAsset::Load() {
    waitingForBundle = false;
    bundle = bundleLoader->Load(assetBundleName);
    if (!bundle) return SetError("assetBundle == null");
    // An earlier asynchronous load may have left the bundle (or a dependency)
    // pending: a local file is opened now, a download cannot be waited for.
    bool pending = !bundle->FinishNow();
    // FinishNow stands left of the || so that it runs for each dependency even when one is already
    // pending; the other way round would skip the rest.
    for (Bundle* d : DependencyClosure(*bundle)) pending = !d->FinishNow() || pending;
    if (pending) {
        // The bundle reference is kept, so the download stays alive for Retry.
        waitingForBundle = true;
        return SetError("bundle '" + assetBundleName + "' is still downloading: '" + Name().value_or("") +
                        "' cannot be loaded synchronously yet");
    }
    if (bundle->Error()) return SetError(bundle->Error());
    auto opened = bundle->assetBundle();
    if (!opened) return SetError("assetBundle == null");
    try {
        SetAsset(opened->LoadAsset(FileNameOf(Name().value_or("")), AssetType()));
    } catch (const std::exception& e) {
        SetError(std::string(e.what()));
    }
}

void BundleAsset::Retry() {
    if (!waitingForBundle) return;
    // The reference goes back first because Load takes a new one. The count may touch zero in
    // between, but BundleLoader retires bundles in its Update, so the download carries on.
    Unload();
    SetError(std::nullopt);
    Load();
}

void BundleAsset::Unload() {
    if (bundle) {
        // Moved out first, so that a second Unload gives back no second reference.
        auto held = std::move(bundle);
        bundle.reset();
        bundleLoader->Unload(held);
    }
    SetAsset(nullptr);
}

void BundleAssetAsync::Load() {
    bundle = bundleLoader->LoadAsync(assetBundleName);
    SetLoadState(LoadState::LoadAssetBundle);
}

// Polling is what moves the loads on, so the const query advances the state.
bool BundleAssetAsync::IsDone() const { return const_cast<BundleAssetAsync*>(this)->Advance(); }

bool BundleAssetAsync::Advance() {
    // Tested before the state, so a failed dependency ends the wait without the other bundles
    // finishing. Such an error stays on the bundle and is not copied to this asset.
    if (Error() || (bundle && BundleFailed(*bundle))) return true;
    switch (LoadState()) {
        case LoadState::Init:
        case LoadState::Unload:
            return false;
        case LoadState::LoadAssetBundle: {
            // No bundle (refused or not initialised) would otherwise wait for ever.
            if (bundle && !BundleDone(*bundle)) return false;
            if (!bundle || !bundle->assetBundle()) {
                SetError("assetBundle == null");
                return true;
            }
            request = bundle->assetBundle()->LoadAssetAsync(FileNameOf(Name().value_or("")), AssetType());
            // Falling through polls the new request in the same call, so an object that is ready
            // at once needs no further poll.
            SetLoadState(LoadState::LoadAsset);
            [[fallthrough]];
        }
        case LoadState::LoadAsset:
            if (!request->IsDone()) return false;
            SetAsset(request->asset());
            if (!request->Error().empty()) SetError(request->Error());
            SetLoadState(LoadState::Loaded);
            return true;
        case LoadState::Loaded:
            return true;
    }
    throw std::out_of_range("BundleAssetAsync '" + Name().value_or("") + "': load state out of range");
}

float BundleAssetAsync::Progress() const {
    float own = request ? request->Progress() : 0.0f;
    if (!bundle) return 0.7f * own;
    return WeightedProgress(*bundle, own);
}

void BundleAssetAsync::Unload() {
    request.reset();
    SetLoadState(LoadState::Unload);
    BundleAsset::Unload();
}

}  // namespace slidekit::resources
