#pragma once
#include "core/Callback.h"

namespace slidekit::core {

// Per-frame calls for code that is not a module: every frame, after all frame
// updates, at each physics step. Main thread only.
class ILoopManager {
public:
    virtual ~ILoopManager() = default;
    virtual void AddUpdate(Action update) = 0;
    virtual void RemoveUpdate(Action update) = 0;
    virtual void AddLateUpdate(Action lateUpdate) = 0;
    virtual void RemoveLateUpdate(Action lateUpdate) = 0;
    virtual void AddFixedUpdate(Action fixedUpdate) = 0;
    virtual void RemoveFixedUpdate(Action fixedUpdate) = 0;
};

}  // namespace slidekit::core
