#pragma once
// Scene objects as owners of routines: a routine started on an object stops
// (its task ends cancelled) when the object is destroyed, or freed.
#include "core/async/RoutineOwner.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::resources {

// The object's routine owner, added as a hidden component on first use.
core::RoutineOwner& RoutinesOf(platform::SceneObject& object);

// On an object that is destroyed already, the routine stops at once.
template <typename T>
core::Task<T> StartRoutine(platform::SceneObject& object, core::Task<T> task) {
    auto& routines = RoutinesOf(object);
    auto started = routines.StartRoutine(std::move(task));
    if (object.IsDestroyed()) routines.StopRoutines();
    return started;
}

// The component that carries an object's routines. Copies of the object get
// none of them.
class RoutineHost : public platform::Component {
public:
    RoutineHost() = default;
    RoutineHost(const RoutineHost&) : platform::Component() {}
    ~RoutineHost() override { routines.StopRoutines(); }
    std::shared_ptr<platform::Component> Clone() const override { return std::make_shared<RoutineHost>(); }
    core::RoutineOwner& Routines() { return routines; }

protected:
    void OnRemoved() override { routines.StopRoutines(); }

private:
    core::RoutineOwner routines;
};

}  // namespace slidekit::resources
