/*
 * Routes pushed and popped objects through pools keyed by name. A name's first push takes a pool
 * from the cache; a pop that empties the pool sends it back there, while one left idle too long
 * moves to the dispose queue. OnLateUpdate drives both the idle check and the queue, so queued
 * pools are destroyed only as it keeps being called.
 */
#include "resources/SceneObjectPoolManager.h"

#include "core/modules/ModuleManager.h"
#include "core/async/AsyncScheduler.h"
#include "core/async/Waits.h"
#include "platform/GameClock.h"

namespace slidekit::resources {

namespace {
float RealTime() { return static_cast<float>(platform::Clock().realtimeSinceStartup); }
}  // namespace

// A waiting DisposeOne writes disposeCurrent when it resumes, so it must stop before the members
// go.
SceneObjectPoolManager::~SceneObjectPoolManager() { StopRoutines(); }

void SceneObjectPoolManager::OnInit() {
    // A manager set earlier through SetResourceManager is kept.
    if (!resourceManager && core::ModuleManager::Loaded())
        resourceManager = core::ModuleManager::GetModule<IResourceManager>();
    ModuleBase::OnInit();
}

void SceneObjectPoolManager::SetCheckTime(float time) {
    if (time > 0.0f) checkTime = time;
}

void SceneObjectPoolManager::SetSleepTime(float time) {
    if (time > 0.0f) sleepTime = time;
}

std::shared_ptr<SceneObjectPool> SceneObjectPoolManager::TakeCachedPool(const std::string& name) {
    auto pool = cachePool.Pop();
    // Pools enter the cache with Count() at 0, which is why the new name is accepted here.
    pool->SetSceneObjectName(name);
    pool->SetResManager(resourceManager);
    return pool;
}

void SceneObjectPoolManager::Push(const std::string& name, SceneObjectHandle sceneObject) {
    if (!sceneObject) return;
    sceneObject->SetActive(false);
    if (auto* pool = pools.Find(name)) {
        (*pool)->Push(std::move(sceneObject));
        return;
    }
    auto pool = TakeCachedPool(name);
    pool->Push(std::move(sceneObject));
    pools.Add(name, std::move(pool));
}

core::Task<SceneObjectHandle> SceneObjectPoolManager::Pop(std::string name) {
    if (auto* found = pools.Find(name)) {
        // Holds its own reference, since the dictionary entry may be removed or replaced during
        // the wait.
        auto pool = *found;
        auto pop = pool->PopAsync();
        auto object = co_await pop;
        // Looks the name up again after the wait: another call may have recycled this pool
        // already, and caching it twice could give one pool to two names.
        if (pool->Count() == 0 && pools.Find(name) && *pools.Find(name) == pool) {
            cachePool.Push(pool);
            pools.Remove(name);
        }
        co_return object;
    }
    // A pool of its own for this one creation; it is kept by nobody afterwards.
    auto pool = TakeCachedPool(name);
    auto pop = pool->PopAsync();
    auto object = co_await pop;
    co_return object;
}

// Only queues the pools; later OnLateUpdate calls destroy their objects.
void SceneObjectPoolManager::Dispose() {
    cachePool.Dispose();
    for (auto& [name, pool] : pools) disposeQueue.push_back(pool);
    pools.Clear();
}

void SceneObjectPoolManager::OnLateUpdate() {
    float now = RealTime();
    if (now - lastCheckTime >= checkTime) {
        IdleCheck(now);
        lastCheckTime = RealTime();
    }
    DisposeStep();
}

// With the defaults, a pool last used at 1 s survives checks at 20, 40 and 60 s (59 < 60) and is
// retired at 80 s.
void SceneObjectPoolManager::IdleCheck(float now) {
    std::vector<std::string> retired;
    for (auto& [name, pool] : pools)
        if (now - pool->LastUseTime() >= sleepTime) {
            disposeQueue.push_back(pool);
            retired.push_back(name);
        }
    // Removed after the loop, so that the dictionary does not change while it is walked.
    for (auto& name : retired) pools.Remove(name);
}

void SceneObjectPoolManager::DisposeStep() {
    if (!disposeCurrent || disposeQueue.empty()) return;
    disposeCurrent = false;
    auto pool = std::move(disposeQueue.front());
    disposeQueue.pop_front();
    if (!core::AsyncScheduler::Current()) {
        // Nothing can resume a routine: each step simply destroys one pool.
        pool->Dispose();
        disposeCurrent = true;
        return;
    }
    StartRoutine(DisposeOne(std::move(pool)));
}

core::Task<void> SceneObjectPoolManager::DisposeOne(std::shared_ptr<SceneObjectPool> pool) {
    pool->Dispose();
    // disposeCurrent stays false during this wait, which keeps DisposeStep from starting the next
    // pool.
    auto later = core::NextFrame();
    co_await std::move(later);
    disposeCurrent = true;
}

}  // namespace slidekit::resources
