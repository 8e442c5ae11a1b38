/*
 * Builds and destroys the copies a pool hands out: each copy comes from a template that the
 * resources manager loads by name.
 */
#include "resources/SceneObjectPool.h"

#include <stdexcept>

#include "platform/LogConsole.h"

namespace slidekit::resources {

void SceneObjectPool::SetSceneObjectName(const std::string& name) {
    // Renaming a pool that still holds objects would hand them out under the new name.
    if (Count() == 0) sceneObjectName = name;
}

core::Task<SceneObjectHandle> SceneObjectPool::NewAsync() {
    if (sceneObjectName.empty()) {
        platform::Log::Error("还没有为当前SceneObject设置名字");
        co_return nullptr;
    }
    if (!resManager) {
        platform::Log::Error("当前resManager为空！！！");
        co_return nullptr;
    }
    // Copied before the wait, because the pool's own name may change while the load is pending.
    std::string name = sceneObjectName;
    auto load = resManager->LoadAsync<platform::SceneObject>(name);
    auto asset = co_await load;
    auto tree = std::dynamic_pointer_cast<platform::SceneObject>(asset->asset());
    if (!tree) throw std::runtime_error("SceneObjectPool: '" + name + "' did not load as a scene object to copy");
    auto copy = platform::SceneObject::Instantiate(*tree);
    copy->SetActive(true);
    asset->Require(copy.get());
    co_return copy;
}

void SceneObjectPool::Dispose() {
    while (!pool.empty()) platform::SceneObject::Destroy(TakeTop().get());
}

}  // namespace slidekit::resources
