/*
 * Finds a component's kind name through the registry and passes changes of a behaviour's enabled
 * flag on to the scene object code.
 */
#include "platform/scene/Component.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

std::string_view Component::KindName() const {
    const auto* kind = ComponentRegistry::KindOf(*this);
    return kind ? std::string_view(kind->name) : std::string_view("Component");
}

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // With no owning object, only the flag changes and nothing is synchronised.
    if (auto* object = GetSceneObject()) SceneObject::SyncBehaviour(*this, object->ActiveInHierarchy());
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled && !IsDestroyed() && GetSceneObject() && GetSceneObject()->ActiveInHierarchy();
}

}  // namespace slidekit::platform
