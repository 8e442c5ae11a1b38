/*
 * Loads assets by name through the resources manager, caches them and counts what it gives out.
 * Both getters end in HandOut, which adds to the asset's count and returns either a copy of a
 * scene object or the shared object itself; Release later walks the cache and uses those counts.
 * The manager is a plain pointer, so it must outlive its use here.
 */
#include "resources/ResourceCollector.h"

#include "core/modules/ModuleManager.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::resources {

ResourceCollector::ResourceCollector()
    : resourceManager(core::ModuleManager::Loaded() ? core::ModuleManager::GetModule<IResourceManager>() : nullptr) {}

ResourceCollector::ResourceCollector(IResourceManager* manager) : resourceManager(manager) {}

ResourceCollector::~ResourceCollector() = default;

std::shared_ptr<platform::EngineObject> ResourceCollector::HandOut(const std::shared_ptr<IAsset>& asset,
                                                                   const AssetTypeHandle& type) {
    // The count is kept per asset pointer and starts at 0 on first use.
    ++assetsRef[asset.get()];
    const auto& object = asset->asset();
    if (auto tree = std::dynamic_pointer_cast<platform::SceneObject>(object)) {
        auto copy = platform::SceneObject::Instantiate(*tree);
        asset->Require(copy.get());
        return type.isA(*copy) ? copy : nullptr;
    }
    asset->Retain();
    return object && type.isA(*object) ? object : nullptr;
}

std::shared_ptr<platform::EngineObject> ResourceCollector::GetResourceSync(const std::string& assetName,
                                                                           const AssetTypeHandle& type) {
    std::shared_ptr<IAsset> asset;
    // The cache key is the name alone: the first get's type decides what is loaded, and a later
    // get of another type is only checked against that object.
    if (auto* cached = assets.Find(assetName)) {
        asset = *cached;
    } else {
        if (!resourceManager) throw std::logic_error("ResourceCollector: no resources manager to load '" + assetName + "'");
        asset = resourceManager->LoadSync(assetName, type);
        // A null result is not cached, so the next get tries the load again.
        if (!asset) return nullptr;
        assets.Add(assetName, asset);
    }
    return HandOut(asset, type);
}

core::Task<std::shared_ptr<platform::EngineObject>> ResourceCollector::GetResourceAsync(std::string assetName,
                                                                                       AssetTypeHandle type) {
    std::shared_ptr<IAsset> asset;
    if (auto* cached = assets.Find(assetName)) {
        asset = *cached;
    } else {
        if (!resourceManager) throw std::logic_error("ResourceCollector: no resources manager to load '" + assetName + "'");
        // Taken before the wait, because afterwards the collector and its members may no longer
        // exist.
        std::weak_ptr<char> collectorAlive = alive;
        auto load = resourceManager->LoadAsync(assetName, type);
        auto loaded = co_await load;
        if (collectorAlive.expired()) throw core::TaskCancelled();
        if (!loaded) co_return nullptr;
        // Looked up again because another get may have cached this name during the wait.
        if (auto* cached = assets.Find(assetName))
            asset = *cached;
        else
            asset = assets.Add(assetName, loaded);
    }
    co_return HandOut(asset, type);
}

void ResourceCollector::Release() {
    for (auto& [name, asset] : assets) {
        auto it = assetsRef.find(asset.get());
        if (it == assetsRef.end()) continue;
        // An asset handed out three times gets three Release calls.
        for (std::int32_t i = 0; i < it->second; ++i) asset->Release();
    }
}

std::int32_t ResourceCollector::HandOuts(const std::string& assetName) const {
    auto* cached = assets.Find(assetName);
    if (!cached) return 0;
    auto it = assetsRef.find(cached->get());
    return it == assetsRef.end() ? 0 : it->second;
}

}  // namespace slidekit::resources
