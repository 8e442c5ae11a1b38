#pragma once
// Pools of copies of one object-tree template, and the pool of empty pools.
#include <memory>
#include <string>

#include "core/pools/AsyncObjectPool.h"
#include "core/pools/ObjectPool.h"
#include "platform/scene/SceneObject.h"
#include "resources/IResourceManager.h"

namespace slidekit::resources {

using SceneObjectHandle = std::shared_ptr<platform::SceneObject>;

// What a scene-object pool adds to the asynchronous pool contract (which
// SceneObjectPool takes from its base).
class ISceneObjectPool {
public:
    virtual ~ISceneObjectPool() = default;
    virtual void SetSceneObjectName(const std::string& name) = 0;
    virtual void SetResManager(IResourceManager* resManager) = 0;
};

// Idle copies of the template `sceneObjectName`, at most Size (10) of them;
// an object pushed into a full pool stays where it is and is forgotten.
class SceneObjectPool : public core::AsyncObjectPool<SceneObjectHandle>, public ISceneObjectPool {
public:
    static constexpr std::int32_t SIZE = 10;

    SceneObjectPool() = default;
    explicit SceneObjectPool(std::string name) : sceneObjectName(std::move(name)) {}

    std::int32_t Size() const override { return SIZE; }
    // Ignored while the pool holds idle objects.
    void SetSceneObjectName(const std::string& name) override;
    void SetResManager(IResourceManager* manager) override { resManager = manager; }
    const std::string& SceneObjectName() const { return sceneObjectName; }

    // A new active copy of the template, required by it; null (logged) without a
    // name or a resources manager.
    core::Task<SceneObjectHandle> NewAsync() override;
    // Destroys every idle object (at the end of the frame).
    void Dispose() override;

private:
    std::string sceneObjectName;
    IResourceManager* resManager = nullptr;
};

// Recycles empty pools; keeps at most 10.
class SceneObjectPoolPool : public core::ObjectPool<std::shared_ptr<SceneObjectPool>> {
public:
    std::int32_t Size() const override { return 10; }
    std::shared_ptr<SceneObjectPool> New() override { return std::make_shared<SceneObjectPool>(); }
};

}  // namespace slidekit::resources
