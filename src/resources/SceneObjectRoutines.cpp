/*
 * Looks up an object's routine component before adding one, so repeated calls share one owner.
 */
#include "resources/SceneObjectRoutines.h"

namespace slidekit::resources {

core::RoutineOwner& RoutinesOf(platform::SceneObject& object) {
    auto* host = object.GetComponent<RoutineHost>();
    if (!host) host = object.AddComponent<RoutineHost>();
    return host->Routines();
}

}  // namespace slidekit::resources
