#pragma once
// Loads assets from the built-in resource store by logical asset name. The
// name mapping "GameSetting/AssetsNameMapping" (read in OnLoad) turns a name
// into a project path; the extensions are stripped from it (RemoveEx: the
// listed ones anywhere, any other kind the store reads at the end) and the
// "Assets/Resources/" prefix is removed, which gives the store path.
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Callback.h"
#include "core/containers/KVData.h"
#include "core/modules/ModuleBase.h"
#include "core/async/RoutineOwner.h"
#include "resources/IResourceManager.h"

namespace slidekit::platform {
class ResourceStore;
class SceneObject;
}  // namespace slidekit::platform

namespace slidekit::core {
class DataAsset;
}

namespace slidekit::resources {

// Use of something that is not there (the mapping asset missing or of another kind).
class NullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ResourcesManager : public core::ModuleBase, public IResourceManager, public core::RoutineOwner {
public:
    ResourcesManager();
    ~ResourcesManager() override;

    std::int32_t Priority() const override { return -100; }
    void OnLoad() override;

    using IResourceManager::LoadAsync;
    using IResourceManager::LoadSync;
    // An unmapped name raises core::KeyNotFoundError; a malformed file its load error.
    std::shared_ptr<IAsset> LoadSync(const std::string& assetName, const AssetTypeHandle& type) override;
    core::Task<std::shared_ptr<IAsset>> LoadAsync(std::string assetName, AssetTypeHandle type) override;

    // Loads the template asynchronously, copies it and hands the copy's root to the
    // callback. Returns at once; failures are logged as unhandled asynchronous errors.
    // `callSite` ("scripts/Main.lua:4: ") leads the message of an unmapped name, so
    // the log says which line asked.
    void InstantiateSceneObjectWithCallback(const std::string& assetName,
                                            core::Callback<void(platform::SceneObject*)> onInstantiated,
                                            std::string callSite = "");

    // The store it reads (the running game's by default).
    void SetStore(platform::ResourceStore* store);
    // The store path a logical name maps to.
    std::string StorePathOf(const std::string& assetName) const;

private:
    std::string RemoveEx(std::string path) const;
    platform::ResourceStore& Store() const;
    core::Task<void> Instantiate(std::string assetName, core::Callback<void(platform::SceneObject*)> onInstantiated,
                                 std::string callSite);

    std::shared_ptr<core::DataAsset> mappingAsset;  // owns mapping
    const core::KVData_string_string* mapping = nullptr;
    platform::ResourceStore* store = nullptr;
};

}  // namespace slidekit::resources
