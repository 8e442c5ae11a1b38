/*
 * Opens scenes by name through the scene manager, taking a reference on the scene's bundle first
 * when assetBundleName is set and giving it back in Unload. The async form only starts the first
 * step in Load. Each IsDone poll then moves it from LoadAssetBundle through LoadAsset to Loaded,
 * so a bundled scene is not even requested until someone polls.
 */
#include "resources/bundles/SceneAsset.h"

#include <filesystem>
#include <stdexcept>

#include "resources/bundles/Bundle.h"
#include "resources/bundles/BundleAsset.h"
#include "resources/bundles/IBundleLoader.h"

namespace slidekit::resources {

// For the path "Assets/Scenes/Level1.scene" the scene name becomes "Level1", while the whole path
// stays the asset's name.
SceneAsset::SceneAsset(const std::string& path, bool additive, IBundleLoader* loader)
    : loadSceneMode(additive ? platform::LoadSceneMode::Additive : platform::LoadSceneMode::Single),
      sceneName(std::filesystem::path(FileNameOf(path)).stem().string()),
      bundleLoader(loader) {
    SetName(path);
}

void SceneAsset::Load() {
    if (assetBundleName) {
        bundle = bundleLoader->Load(*assetBundleName);
        // Without its bundle the scene is not asked for at all, and Unload then has no reference
        // to give back.
        if (!bundle) return;
    }
    platform::SceneManager::Instance().LoadScene(sceneName, loadSceneMode);
}

void SceneAsset::Unload() {
    if (bundle) bundleLoader->Unload(bundle);
    auto& scenes = platform::SceneManager::Instance();
    // The scene may never have opened or may be closed already, so only a loaded one is unloaded.
    if (auto* scene = scenes.GetSceneByName(sceneName); scene && scene->IsLoaded()) scenes.UnloadScene(sceneName);
    bundle.reset();
}

void SceneAssetAsync::Load() {
    if (!assetBundleName) {
        request = platform::SceneManager::Instance().LoadSceneAsync(sceneName, loadSceneMode);
        SetLoadState(LoadState::LoadAsset);
        return;
    }
    bundle = bundleLoader->LoadAsync(*assetBundleName);
    SetLoadState(LoadState::LoadAssetBundle);
}

// Polling is what moves the loads on, so the const query advances the state.
bool SceneAssetAsync::IsDone() const { return const_cast<SceneAssetAsync*>(this)->Advance(); }

bool SceneAssetAsync::Advance() {
    switch (LoadState()) {
        case LoadState::LoadAssetBundle:
            // A missing or failed bundle counts as done, so callers stop waiting; the state stays
            // LoadAssetBundle and request stays null.
            if (!bundle || BundleFailed(*bundle)) return true;
            if (!BundleDone(*bundle)) return false;
            request = platform::SceneManager::Instance().LoadSceneAsync(sceneName, loadSceneMode);
            // Control falls into the next case, so a request that is already finished reaches
            // Loaded in this same poll.
            SetLoadState(LoadState::LoadAsset);
            [[fallthrough]];
        case LoadState::LoadAsset:
            if (!request->isDone) return false;
            SetLoadState(LoadState::Loaded);
            return true;
        case LoadState::Loaded:
            return true;
        case LoadState::Unload:
            return false;
        default:
            break;
    }
    throw std::out_of_range("SceneAssetAsync '" + Name().value_or("") + "': load state out of range");
}

float SceneAssetAsync::Progress() const {
    // The scene's own part is either 0 or 1; only the bundle adds steps in between.
    float own = request && request->isDone ? 1.0f : 0.0f;
    if (!assetBundleName || !bundle) return own;
    return WeightedProgress(*bundle, own);
}

void SceneAssetAsync::Unload() {
    SceneAsset::Unload();
    request.reset();
}

}  // namespace slidekit::resources
