#pragma once
// A per-owner cache in front of the resources manager: loads each name once,
// counts the hand-outs, and gives them all back in one Release.
#include <memory>
#include <string>

#include "core/async/Task.h"
#include "resources/IResourceManager.h"

namespace slidekit::resources {

class IResourceCollector {
public:
    virtual ~IResourceCollector() = default;
    virtual void SetResourceManager(IResourceManager* resourceManager) = 0;
    // The engine object (a fresh copy for a template), or null when the name's
    // path holds nothing or the result is not of the asked type.
    virtual std::shared_ptr<platform::EngineObject> GetResourceSync(const std::string& assetName,
                                                                    const AssetTypeHandle& type) = 0;
    virtual core::Task<std::shared_ptr<platform::EngineObject>> GetResourceAsync(std::string assetName,
                                                                                AssetTypeHandle type) = 0;
    virtual void Release() = 0;

    template <typename T>
    std::shared_ptr<T> GetResourceSync(const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(GetResourceSync(assetName, AssetTypeHandle::Of<T>()));
    }
    template <typename T>
    core::Task<std::shared_ptr<T>> GetResourceAsync(std::string assetName) {
        auto get = GetResourceAsync(std::move(assetName), AssetTypeHandle::Of<T>());
        auto object = co_await get;
        co_return std::dynamic_pointer_cast<T>(object);
    }
};

}  // namespace slidekit::resources
