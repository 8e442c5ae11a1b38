/*
 * Runs the update, late-update and fixed-update callback lists from the matching module ticks and
 * empties them at tear-down.
 */
#include "core/modules/LoopManager.h"

namespace slidekit::core {

void LoopManager::OnUpdate() { updateList.Run(); }
void LoopManager::OnLateUpdate() { lateUpdateList.Run(); }
void LoopManager::OnFixedUpdate() { fixedUpdateList.Run(); }

void LoopManager::OnTearDown() {
    updateList.Clear();
    fixedUpdateList.Clear();
    lateUpdateList.Clear();
}

}  // namespace slidekit::core
