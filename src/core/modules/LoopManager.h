/*
 * Lets code that is not a module join the frame by registering callbacks with a module that is.
 * Callbacks may be added earlier, but ModuleManager sends out no ticks until start-up is marked
 * complete.
 */
#pragma once
#include "core/modules/ILoopManager.h"
#include "core/modules/ModuleBase.h"

namespace slidekit::core {

// Runs its three callback lists from its own frame ticks; emptied at tear-down.
class LoopManager : public ModuleBase, public ILoopManager {
public:
    void AddUpdate(Action update) override { updateList.Add(std::move(update)); }
    void RemoveUpdate(Action update) override { updateList.Remove(update); }
    void AddLateUpdate(Action lateUpdate) override { lateUpdateList.Add(std::move(lateUpdate)); }
    void RemoveLateUpdate(Action lateUpdate) override { lateUpdateList.Remove(lateUpdate); }
    void AddFixedUpdate(Action fixedUpdate) override { fixedUpdateList.Add(std::move(fixedUpdate)); }
    void RemoveFixedUpdate(Action fixedUpdate) override { fixedUpdateList.Remove(fixedUpdate); }

    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnFixedUpdate() override;
    void OnTearDown() override;

private:
    // One list per kind of tick, so a callback must be removed through the method paired with the
    // one that added it.
    CallbackList<void()> updateList;
    CallbackList<void()> lateUpdateList;
    CallbackList<void()> fixedUpdateList;
};

}  // namespace slidekit::core
