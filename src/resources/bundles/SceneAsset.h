#pragma once
// Scenes loaded through the scene tree, out of a bundle when the path belongs
// to one (an open bundle offers its scenes by name). Name() is the scene's
// path; the scene's name is the path's file name without extension.
//  - SceneAsset: the bundle and the scene at once, in Load;
//  - SceneAssetAsync: the bundle (and its dependencies) first, then the scene,
//    polled every frame. Unloading gives the bundle back and unloads the scene.
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/SceneManager.h"
#include "resources/Asset.h"

namespace slidekit::resources {

class Bundle;
class IBundleLoader;

class SceneAsset : public Asset {
public:
    SceneAsset(const std::string& path, bool additive, IBundleLoader* bundleLoader);

    platform::LoadSceneMode loadSceneMode;
    std::string sceneName;
    std::optional<std::string> assetBundleName;
    std::shared_ptr<Bundle> bundle;
    IBundleLoader* bundleLoader;

    void Load() override;
    void Unload() override;
};

class SceneAssetAsync : public SceneAsset {
public:
    using SceneAsset::SceneAsset;

    std::shared_ptr<platform::SceneLoadRequest> request;

    void Load() override;
    // Throws std::out_of_range for a state it never reaches.
    bool IsDone() const override;
    float Progress() const override;
    void Unload() override;

private:
    bool Advance();
};

}  // namespace slidekit::resources
