#pragma once
// The process-wide module registry: creates every module from the class
// registry, starts them one load and one init step per frame in priority order,
// fans the frame ticks out in start order and tears them down in reverse.
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/modules/IModule.h"
#include "core/modules/InstanceFactory.h"

namespace slidekit::core {

class ModuleManager {
public:
    static void Load();
    static void UpdateModules();
    static void LateUpdateModules();
    static void FixedUpdateModules();
    static void TearDown();

    // The first module in start order that is a T; none before Load (with an error line).
    template <typename T>
    static T* GetModule() {
        if (!CheckLoaded()) return nullptr;
        for (auto& slot : *State().modules)
            if (auto* m = dynamic_cast<T*>(slot.module.get())) return m;
        return nullptr;
    }
    // The first module whose own class is `type` or a base of it; interfaces match nothing.
    static IModule* GetModule(const TypeInfo& type);

    static bool InitCompleted() { return State().initComplete; }
    static bool Loaded() { return State().modules.has_value(); }
    // The modules in start order (empty before Load).
    static std::vector<IModule*> Modules();
    static const TypeInfo* TypeOf(const IModule* module);
    // Drops every module and flag, as at process start (tests, and a second run in one process).
    static void Reset();

private:
    struct Slot {
        const TypeInfo* type;
        std::shared_ptr<IModule> module;
    };
    struct Data {
        std::optional<std::vector<Slot>> modules;
        std::deque<Slot> loadQueue;
        std::deque<Slot> initQueue;
        IModule* currentOperateModule = nullptr;
        bool initComplete = false;
    };
    static Data& State();
    static bool CheckLoaded();
    static void LoadStep();
    static void InitStep();
    // Takes the next module of a non-empty `queue` when none is in progress and
    // calls `start` on it; it stays in progress until `complete` holds.
    static void StartStep(std::deque<Slot>& queue, const char* stepName, void (IModule::*start)(),
                          bool (IModule::*complete)() const);
};

}  // namespace slidekit::core
