#pragma once
#include <cstdint>

#include "core/Object.h"

namespace slidekit::core {

// A long-lived service started, ticked and torn down by the module manager.
class IModule : public virtual Object {
public:
    virtual std::int32_t Priority() const = 0;
    virtual bool LoadComplete() const = 0;
    virtual bool InitComplete() const = 0;
    virtual void OnLoad() = 0;
    virtual void OnInit() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnLateUpdate() = 0;
    virtual void OnFixedUpdate() = 0;
    virtual void OnTearDown() = 0;
};

}  // namespace slidekit::core
