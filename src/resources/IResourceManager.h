#pragma once
// Loading by logical asset name (see ResourcesManager for the name mapping).
#include <memory>
#include <string>

#include "core/async/Task.h"
#include "resources/IAsset.h"

namespace slidekit::resources {

class IResourceManager {
public:
    virtual ~IResourceManager() = default;
    // Never null: an asset whose asset() is null when the path holds nothing of the type.
    virtual std::shared_ptr<IAsset> LoadSync(const std::string& assetName, const AssetTypeHandle& type) = 0;
    virtual core::Task<std::shared_ptr<IAsset>> LoadAsync(std::string assetName, AssetTypeHandle type) = 0;

    template <typename T>
    std::shared_ptr<IAsset> LoadSync(const std::string& assetName) {
        return LoadSync(assetName, AssetTypeHandle::Of<T>());
    }
    template <typename T>
    core::Task<std::shared_ptr<IAsset>> LoadAsync(std::string assetName) {
        return LoadAsync(std::move(assetName), AssetTypeHandle::Of<T>());
    }
};

}  // namespace slidekit::resources
