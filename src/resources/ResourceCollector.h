#pragma once
// See IResourceCollector. Templates are handed out as new copies, each of which
// requires the template asset; every other asset is retained once per hand-out.
// Release gives back every hand-out so far and keeps the cache and the counts,
// so a second Release gives the earlier hand-outs back again.
#include <memory>
#include <string>
#include <unordered_map>

#include "core/containers/OrderedDictionary.h"
#include "resources/IResourceCollector.h"

namespace slidekit::resources {

class ResourceCollector : public IResourceCollector {
public:
    // With the module manager's resources manager (none before the modules exist).
    ResourceCollector();
    explicit ResourceCollector(IResourceManager* resourceManager);
    ~ResourceCollector() override;

    void SetResourceManager(IResourceManager* manager) override { resourceManager = manager; }
    using IResourceCollector::GetResourceAsync;
    using IResourceCollector::GetResourceSync;
    std::shared_ptr<platform::EngineObject> GetResourceSync(const std::string& assetName,
                                                            const AssetTypeHandle& type) override;
    // A cached name completes at once. Two overlapping gets of one uncached name
    // both load; the later completion takes the entry already cached and counts
    // its hand-out there. Destroying the collector cancels a pending get.
    core::Task<std::shared_ptr<platform::EngineObject>> GetResourceAsync(std::string assetName,
                                                                        AssetTypeHandle type) override;
    void Release() override;

    // How many times the asset of that name was handed out (0 when not cached).
    std::int32_t HandOuts(const std::string& assetName) const;

private:
    std::shared_ptr<platform::EngineObject> HandOut(const std::shared_ptr<IAsset>& asset, const AssetTypeHandle& type);

    core::OrderedDictionary<std::string, std::shared_ptr<IAsset>> assets;
    std::unordered_map<IAsset*, std::int32_t> assetsRef;
    IResourceManager* resourceManager = nullptr;
    std::shared_ptr<char> alive = std::make_shared<char>();  // lets pending gets see the collector went away
};

}  // namespace slidekit::resources
