#pragma once
// How the function families find what an id names: the indexed object, alive,
// or one of its components. An id that is not indexed gets the behaviour's error
// line (from LuaBehaviour::GetSceneObject); a missing component is passed over
// silently, as the families' shared rule says.
#include <cstdint>
#include <string>

#include "platform/ui/AssetRef.h"
#include "platform/scene/SceneObject.h"
#include "script/LuaBehaviour.h"

namespace slidekit::script::lookup {

// The live object of the id, or null.
inline platform::SceneObject* Object(LuaBehaviour& behaviour, std::int32_t id) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    return platform::IsAlive(object) ? object : nullptr;
}

// The component T of the id's object, or null.
template <typename T>
T* Get(LuaBehaviour& behaviour, std::int32_t id) {
    T* component = nullptr;
    behaviour.TryGetComponent(id, component);
    return component;
}

// The one error line of an asset name that loads nothing for a component.
inline void LogMissing(const char* kind, const std::string& name, const platform::Component& user) {
    const platform::SceneObject* object = user.GetSceneObject();
    platform::LogMissingAsset(kind, name, object ? object->Name() : "");
}

}  // namespace slidekit::script::lookup
