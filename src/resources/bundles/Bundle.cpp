/*
 * Opens bundle files and downloads behind one LoadState, and walks the dependency graph between
 * bundles. The asynchronous kinds start a request in Load and stay in LoadAssetBundle until a call
 * to IsDone polls it through PollDone, which takes over the opened bundle and sets Loaded. Their
 * Unload drops the request and sets Unload before closing the bundle, so a later poll finds no
 * stale request.
 */
#include "resources/bundles/Bundle.h"

#include <unordered_set>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/AssetBundleWebRequest.h"

namespace slidekit::resources {

// A request that is done hands over its bundle and the bundle is Loaded.
template <typename Request>
bool Bundle::PollDone(Bundle& bundle, const std::shared_ptr<Request>& request) {
    if (bundle.LoadState() == LoadState::LoadAssetBundle && request && request->IsDone()) {
        bundle.SetAssetBundle(request->assetBundle());
        bundle.SetLoadState(LoadState::Loaded);
    }
    // Init is not done, so a bundle still queued by the loader is waited for. After Unload the
    // request is gone and the answer is true.
    switch (bundle.LoadState()) {
        case LoadState::Init: return false;
        case LoadState::Loaded: return true;
        default: return !request || request->IsDone();
    }
}

// An explicit stack: a chain may be far deeper than the call stack.
std::vector<Bundle*> DependencyClosure(const Bundle& bundle) {
    std::vector<Bundle*> closure;
    std::unordered_set<const Bundle*> seen{&bundle};
    std::vector<std::pair<const Bundle*, std::size_t>> path{{&bundle, 0}};
    while (!path.empty()) {
        // next refers into path, so it has to be advanced before push_back, which may move the
        // elements. With A needing B and C, and both needing D, the closure of A is B, D, C.
        auto& [at, next] = path.back();
        if (next == at->dependencies.size()) {
            path.pop_back();
            continue;
        }
        Bundle* dependency = at->dependencies[next++].get();
        if (!seen.insert(dependency).second) continue;
        closure.push_back(dependency);
        path.push_back({dependency, 0});
    }
    return closure;
}

std::shared_ptr<platform::AssetBundle> Bundle::assetBundle() const {
    return std::dynamic_pointer_cast<platform::AssetBundle>(asset());
}

void Bundle::SetAssetBundle(std::shared_ptr<platform::AssetBundle> bundle) { SetAsset(std::move(bundle)); }

void Bundle::Load() {
    SetAssetBundle(platform::AssetBundle::LoadFromFile(Name().value_or("")));
    if (!assetBundle()) SetError(Name().value_or("") + " LoadFromFile failed.");
}

void Bundle::Unload() {
    // The manifest bundle normally arrives here with its asset already cleared by BundleLoader, so
    // the manifest object is not destroyed.
    if (auto bundle = assetBundle()) bundle->Unload(true);
    SetAsset(nullptr);
}

void BundleAsync::Load() {
    request = platform::AssetBundle::LoadFromFileAsync(Name().value_or(""));
    if (request) {
        SetLoadState(LoadState::LoadAssetBundle);
        return;
    }
    SetError(Name().value_or("") + " LoadFromFile failed.");
    SetLoadState(LoadState::Loaded);
}

bool BundleAsync::FinishNow() {
    if (LoadState() != LoadState::Init && LoadState() != LoadState::LoadAssetBundle) return true;
    // A pending request is dropped and the file opened directly. The Loaded state then makes the
    // loader's queue, which starts only bundles in Init, pass over this one.
    request.reset();
    Bundle::Load();
    SetLoadState(LoadState::Loaded);
    return true;
}

// Polling is what moves a request on, so the const queries advance the state.
bool BundleAsync::IsDone() const { return PollDone(const_cast<BundleAsync&>(*this), request); }

float BundleAsync::Progress() const { return request ? request->Progress() : 0.0f; }

void BundleAsync::Unload() {
    request.reset();
    SetLoadState(LoadState::Unload);
    Bundle::Unload();
}

void WebBundle::Load() {
    const std::string& uri = Name().value_or("");
    request = cache ? platform::AssetBundleWebRequest::GetAssetBundle(uri, hash)
                    : platform::AssetBundleWebRequest::GetAssetBundle(uri);
    request->SendWebRequest();
    SetLoadState(LoadState::LoadAssetBundle);
}

bool WebBundle::IsDone() const { return PollDone(const_cast<WebBundle&>(*this), request); }

const std::optional<std::string>& WebBundle::Error() const {
    // Worked out anew on each call, so a reference returned earlier shows the latest result too.
    requestError.reset();
    if (request && request->IsDone() && !request->Error().empty()) requestError = request->Error();
    return requestError;
}

float WebBundle::Progress() const { return request ? request->DownloadProgress() : 0.0f; }

void WebBundle::Unload() {
    if (request) request->Dispose();
    request.reset();
    SetLoadState(LoadState::Unload);
    Bundle::Unload();
}

}  // namespace slidekit::resources
