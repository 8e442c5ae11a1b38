/*
 * Turns a project path or URL into a shared, counted asset, once start-up has told it which bundle
 * holds what. Initialize has the bundle loader read its own manifest first, then loads the asset
 * manifest through the ordinary LoadAsync, and TakeManifest turns that into the table BundleOf
 * reads. LoadInternal picks the asset kind from the table and puts the asset in _assets; Update
 * moves finished, unreferenced ones through _unusedAssets to their Unload. In bundle mode start-up
 * needs Update to keep running, since the loads it waits for advance there.
 */
#include "resources/bundles/AssetLoader.h"

#include <algorithm>
#include <filesystem>

#include "platform/DataFolders.h"
#include "platform/LogConsole.h"
#include "platform/store/ResourceStore.h"
#include "resources/StoredDataAsset.h"
#include "resources/bundles/AssetsManifest.h"
#include "resources/bundles/BundleAsset.h"
#include "resources/bundles/BundleLoader.h"
#include "resources/bundles/IBundleLoader.h"
#include "resources/bundles/SceneAsset.h"
#include "resources/bundles/Utility.h"
#include "resources/bundles/WebAsset.h"

namespace slidekit::resources {

namespace fs = std::filesystem;

namespace {

bool IsWebPath(const std::string& path) {
    for (const char* scheme : {"http://", "https://", "file://", "ftp://", "jar:file://"})
        if (path.starts_with(scheme)) return true;
    return false;
}

std::string Lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

void AssetLoader::Initialize(core::Action onSuccess, core::Callback<void(const std::string&)> onError,
                             IBundleLoader* loader) {
    bundleLoader = loader;
    if (Utility::dataPath.empty()) Utility::dataPath = platform::PackagedDataFolder();
    // Outside bundle mode no manifest is read, so on a first start bundleAssets stays unset and
    // ordinary paths fall through to web or plain assets in LoadInternal.
    if (!Utility::assetBundleMode) {
        if (onSuccess) onSuccess();
        return;
    }
    // Bundle entries decode with the store's loaders; data assets need theirs.
    AssetsManifest::Register();
    AddDataAssetLoader(platform::ResourceStore::Instance());
    updatePath = Utility::updatePath();
    std::string platformName = *Utility::GetPlatform();
    std::string basePath = Utility::Combine(Utility::Combine(Utility::dataPath, Utility::AssetBundles), platformName) + "/";
    std::string updates = updatePath;
    // The bundle loader asks this delegate before it falls back to basePath, so a file present in
    // the update folder replaces the packaged one. Folder and name are joined without a separator,
    // so the folder has to end in one.
    bundleLoader->OverrideBaseDownloadingUrl().push_back(
        OverrideDataPathDelegate::Unique([updates](const std::string& name) -> std::optional<std::string> {
            std::error_code ec;
            if (fs::exists(updates + name, ec)) return updates;
            return std::nullopt;
        }));
    auto loaded = [this, onSuccess, onError] {
        auto manifestAsset = LoadAsync(Utility::AssetsManifestAsset, platform::AssetType::Of<StoredDataAsset>());
        // The asset stores this callback, so capturing a shared_ptr to it would make a cycle that
        // keeps it alive.
        std::weak_ptr<Asset> weak = manifestAsset;
        manifestAsset->SetCompleted(AssetCompleted::Unique([this, onSuccess, onError, weak](IAsset* done) {
            auto stored = ObjectAs<StoredDataAsset>(*done);
            auto* manifest = stored ? dynamic_cast<AssetsManifest*>(stored->data.get()) : nullptr;
            // Released on both paths, so nothing keeps the manifest's bundle loaded.
            auto keep = weak.lock();
            if (!manifest) {
                Unload(keep);
                if (onError) onError("manifest == null");
                return;
            }
            TakeManifest(*manifest);
            if (onSuccess) onSuccess();
            Unload(keep);
        }));
    };
    // The asset manifest is requested only from this success callback, because the bundle loader
    // refuses other bundles until its own manifest is in place.
    bundleLoader->Initialize(basePath, platformName, core::Action::Unique(loaded), onError);
}

void AssetLoader::TakeManifest(const AssetsManifest& manifest) {
    bundleLoader->ActiveVariants() = manifest.activeVariants;
    _bundles = manifest.bundles;
    std::map<std::string, int> paths;
    for (size_t i = 0; i < manifest.assets.size(); ++i) {
        const AssetData& data = manifest.assets[i];
        // The sign is tested before the cast, since -1 as a size_t would be a huge index. With two
        // bundles, 0 and 1 pass while 2 and -1 are logged and skipped, so BundleOf can index
        // _bundles without a check.
        if (data.bundle < 0 || static_cast<size_t>(data.bundle) >= _bundles.size() || data.dir < 0 ||
            static_cast<size_t>(data.dir) >= manifest.dirs.size()) {
            platform::Log::ErrorFormat("asset manifest: assets[{0}] ('{1}') is skipped: its bundle or folder index is out of range",
                                       {i, data.name});
            continue;
        }
        std::string path = manifest.dirs[static_cast<size_t>(data.dir)] + "/" + data.name;
        if (LeavesFolder(path) || LeavesFolder(_bundles[static_cast<size_t>(data.bundle)])) {
            platform::Log::ErrorFormat("asset manifest: assets[{0}] ('{1}') is skipped: a name is absolute or holds '..'",
                                       {i, path});
            continue;
        }
        // A path listed twice keeps the bundle of its last entry.
        paths[path] = data.bundle;
    }
    bundleAssets = std::move(paths);
}

std::optional<std::string> AssetLoader::BundleOf(const std::string& path) const {
    // Resolved without the table, because the table comes out of this very asset. The lower-case
    // stem is the bundle name: AssetBundleManifest.asset gives assetbundlemanifest.
    if (path == Utility::AssetsManifestAsset) return Lower(fs::path(path).stem().string());
    if (!bundleAssets) return std::nullopt;
    auto it = bundleAssets->find(path);
    if (it == bundleAssets->end()) return std::nullopt;
    return _bundles[static_cast<size_t>(it->second)];
}

std::optional<std::vector<std::string>> AssetLoader::GetAllDependencies(const std::string& path) const {
    auto bundle = BundleOf(path);
    if (!bundle || !bundleLoader) return std::nullopt;
    return bundleLoader->GetAllDependencies(*bundle);
}

std::shared_ptr<Asset> AssetLoader::Load(const std::string& path, const AssetTypeHandle& type) {
    return LoadInternal(path, type, false);
}

std::shared_ptr<Asset> AssetLoader::LoadAsync(const std::string& path, const AssetTypeHandle& type) {
    return LoadInternal(path, type, true);
}

std::shared_ptr<Asset> AssetLoader::LoadInternal(const std::string& path, const AssetTypeHandle& type, bool async) {
    if (path.empty()) {
        platform::Log::Error("invalid path");
        return nullptr;
    }
    // A hit adds a reference, so each load needs its own Unload. BundleAssetAsync derives from
    // BundleAsset and would pass the first cast, hence the second: its own polling carries it on
    // without a retry.
    for (auto& a : _assets)
        if (a->Name() == path) {
            // A synchronous load that met a download still under way tries again.
            if (auto* waiting = dynamic_cast<BundleAsset*>(a.get()); waiting && !async &&
                                                                       !dynamic_cast<BundleAssetAsync*>(waiting))
                waiting->Retry();
            a->Retain();
            return a;
        }
    std::shared_ptr<Asset> asset;
    if (auto bundle = BundleOf(path); bundle && bundleLoader) {
        if (async)
            asset = std::make_shared<BundleAssetAsync>(*bundle, bundleLoader);
        else
            asset = std::make_shared<BundleAsset>(*bundle, bundleLoader);
    } else if (IsWebPath(path)) {
        asset = std::make_shared<WebAsset>();
    } else {
        asset = std::make_shared<Asset>();
    }
    // Type and name go in before Load, because BundleAsset::Load reads both to find its entry.
    asset->SetAssetType(type);
    asset->SetName(path);
    _assets.push_back(asset);
    asset->Load();
    asset->Retain();
    return asset;
}

std::shared_ptr<Asset> AssetLoader::LoadScene(const std::string& path, bool async, bool addictive) {
    std::shared_ptr<SceneAsset> scene = async ? std::make_shared<SceneAssetAsync>(path, addictive, bundleLoader)
                                              : std::make_shared<SceneAsset>(path, addictive, bundleLoader);
    scene->assetBundleName = bundleLoader ? BundleOf(path) : std::nullopt;
    scene->Load();
    scene->Retain();
    _assets.push_back(scene);
    return scene;
}

void AssetLoader::UnloadScene(const std::string& path) {
    auto it = std::find_if(_assets.begin(), _assets.end(), [&](auto& a) { return a->Name() == path; });
    if (it != _assets.end()) Unload(std::shared_ptr<Asset>(*it));
}

// Usually this only drops a reference, and Update does the unloading. The asset is found in
// _unusedAssets only when a callback calls in while Update is still collecting; it is then
// unloaded here and taken off the list, so that Update does not unload it twice.
void AssetLoader::Unload(const std::shared_ptr<Asset>& asset) {
    if (!asset) return;
    asset->Release();
    auto waiting = std::find_if(_unusedAssets.begin(), _unusedAssets.end(),
                                [&](auto& a) { return a->Name() == asset->Name(); });
    if (waiting == _unusedAssets.end()) return;
    auto keep = *waiting;
    _unusedAssets.erase(waiting);
    keep->Unload();
}

void AssetLoader::Update() {
    for (size_t i = 0; i < _assets.size();) {
        // A completion callback may load more assets and reallocate _assets, so the walk uses an
        // index and its own shared_ptr, not iterators. After an erase the index stays: with A, B,
        // C, removing A puts B at 0.
        auto asset = _assets[i];
        asset->Update();
        if (asset->IsDone() && asset->RefCount() <= 0) {
            _unusedAssets.push_back(asset);
            _assets.erase(_assets.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    auto unused = std::move(_unusedAssets);
    _unusedAssets.clear();
    for (auto& a : unused) a->Unload();
    // Comes last, so that bundles given back by the unloads above can be retired in this same
    // call.
    if (bundleLoader) bundleLoader->Update();
}

}  // namespace slidekit::resources
