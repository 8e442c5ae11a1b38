#pragma once
#include "core/modules/IModule.h"

namespace slidekit::core {

// Default module: priority 0, ticks that do nothing. A module that overrides
// OnLoad or OnInit calls the base version to mark the step complete.
class ModuleBase : public IModule {
public:
    std::int32_t Priority() const override { return 0; }
    bool LoadComplete() const final { return loadComplete; }
    bool InitComplete() const final { return initComplete; }
    void OnLoad() override { loadComplete = true; }
    void OnInit() override { initComplete = true; }
    void OnUpdate() override {}
    void OnLateUpdate() override {}
    void OnFixedUpdate() override {}
    void OnTearDown() override {}

private:
    bool loadComplete = false;
    bool initComplete = false;
};

}  // namespace slidekit::core
