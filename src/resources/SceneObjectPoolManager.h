#pragma once
// Keeps one pool of idle copies per asset name, retires pools unused for
// sleepTime seconds (checked every checkTime seconds of real time, after all
// frame updates) and destroys retired pools one per frame.
#include <deque>
#include <memory>
#include <string>

#include "core/modules/ModuleBase.h"
#include "core/containers/OrderedDictionary.h"
#include "core/async/RoutineOwner.h"
#include "resources/SceneObjectPool.h"

namespace slidekit::resources {

class ISceneObjectPoolManager {
public:
    virtual ~ISceneObjectPoolManager() = default;
    virtual void Push(const std::string& name, SceneObjectHandle sceneObject) = 0;
    virtual core::Task<SceneObjectHandle> Pop(std::string name) = 0;
    virtual void Dispose() = 0;
    virtual void SetCheckTime(float time) = 0;
    virtual void SetSleepTime(float time) = 0;
};

class SceneObjectPoolManager : public core::ModuleBase, public ISceneObjectPoolManager, public core::RoutineOwner {
public:
    ~SceneObjectPoolManager() override;

    // Takes the module manager's resources manager for the pools it hands out.
    void OnInit() override;
    void OnLateUpdate() override;

    // Deactivates the object and parks it in the name's pool (dropped when full).
    void Push(const std::string& name, SceneObjectHandle sceneObject) override;
    // An idle object of the name (still inactive), else a new active copy, or null.
    core::Task<SceneObjectHandle> Pop(std::string name) override;
    void Dispose() override;
    // Values of 0 or less are ignored.
    void SetCheckTime(float time) override;
    void SetSleepTime(float time) override;

    // The resources manager given to pools taken from the cache (null: none).
    void SetResourceManager(IResourceManager* manager) { resourceManager = manager; }

    // For inspection.
    const core::OrderedDictionary<std::string, std::shared_ptr<SceneObjectPool>>& Pools() const { return pools; }
    std::size_t DisposeQueueLength() const { return disposeQueue.size(); }
    std::int32_t CachedPools() const { return cachePool.Count(); }

private:
    std::shared_ptr<SceneObjectPool> TakeCachedPool(const std::string& name);
    void IdleCheck(float now);
    void DisposeStep();
    core::Task<void> DisposeOne(std::shared_ptr<SceneObjectPool> pool);

    core::OrderedDictionary<std::string, std::shared_ptr<SceneObjectPool>> pools;
    SceneObjectPoolPool cachePool;
    std::deque<std::shared_ptr<SceneObjectPool>> disposeQueue;
    bool disposeCurrent = true;
    float lastCheckTime = 0.0f;
    float checkTime = 20.0f;
    float sleepTime = 60.0f;
    IResourceManager* resourceManager = nullptr;
};

}  // namespace slidekit::resources
