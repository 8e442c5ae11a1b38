/*
 * Creates the modules, brings them up over successive frames and then passes the engine's ticks to
 * them, all on one static Data. Load sorts the modules and copies their slots into a load queue
 * and an init queue. UpdateModules drains these through StartStep, which tracks the module in
 * progress in currentOperateModule. Until initComplete is set, the late and physics ticks and
 * TearDown do nothing.
 */
#include "core/modules/ModuleManager.h"

#include <algorithm>
#include <string>

#include "platform/EngineHost.h"
#include "platform/FrameProfiler.h"
#include "platform/LogConsole.h"

namespace slidekit::core {

namespace {
const TypeInfo& IModuleType() {
    static const TypeInfo type = AbstractTypeOf<IModule>(true);
    return type;
}

// Interned: the slice outlives a module that is removed in the frame.
template <typename Slot>
const char* ModuleSliceName(const Slot& slot) {
    return platform::FrameProfiler::On() ? platform::FrameProfiler::Instance().Intern(slot.type->name) : nullptr;
}
}  // namespace

ModuleManager::Data& ModuleManager::State() {
    static Data data;
    return data;
}

bool ModuleManager::CheckLoaded() {
    // Tests the optional, not the list, so a Load that created no modules still counts as loaded.
    if (State().modules) return true;
    platform::Log::Error("Moduel还没有加载完成！！！！");
    return false;
}

void ModuleManager::Load() {
    auto& s = State();
    if (auto* host = platform::EngineHost::Current()) host->SetTargetFrameRate(60);
    platform::Log::Info("<color=blue>=======StartLoadModule=======</color>");
    std::vector<Slot> created;
    for (auto& [type, object] : InstanceFactory::CreateQualifying(nullptr, &IModuleType(), false))
        if (auto module = std::dynamic_pointer_cast<IModule>(object)) created.push_back({type, std::move(module)});
    if (created.empty()) InstanceFactory::WarnNothingQualified(nullptr, &IModuleType());
    // Lower priorities start first; the stable sort keeps registry order among equals, so
    // priorities 5, 0, 0 become 0, 0, 5 with the two zeros unswapped.
    std::stable_sort(created.begin(), created.end(), [](const Slot& a, const Slot& b) {
        return a.module->Priority() < b.module->Priority();
    });
    // From here GetModule finds modules whose OnLoad has not run yet.
    s.modules = std::move(created);
    for (const auto& slot : *s.modules) {
        s.loadQueue.push_back(slot);
        s.initQueue.push_back(slot);
    }
}

void ModuleManager::StartStep(std::deque<Slot>& queue, const char* stepName, void (IModule::*start)(),
                              bool (IModule::*complete)() const) {
    auto& s = State();
    if (!s.currentOperateModule) {
        Slot next = queue.front();
        queue.pop_front();
        // The raw pointer outlives the local slot because the modules list shares ownership.
        s.currentOperateModule = next.module.get();
        platform::Log::Info(std::string("<color=blue>") + stepName + "=>" + next.type->name + "</color>");
        (next.module.get()->*start)();
    }
    // Polled in the same call as the start, so a step that completes at once frees the place for
    // the next module.
    if (s.currentOperateModule && (s.currentOperateModule->*complete)()) s.currentOperateModule = nullptr;
}

void ModuleManager::LoadStep() {
    auto& s = State();
    if (s.loadQueue.empty()) return;
    StartStep(s.loadQueue, "LoadModule", &IModule::OnLoad, &IModule::LoadComplete);
}

void ModuleManager::InitStep() {
    auto& s = State();
    if (!s.initQueue.empty()) {
        // No init starts while a load is still queued, so an OnInit can count on every module's
        // OnLoad having been called.
        if (!s.loadQueue.empty()) return;
        StartStep(s.initQueue, "InitModule", &IModule::OnInit, &IModule::InitComplete);
    } else {
        s.initComplete = true;
        platform::Log::Info("<color=blue>------------------InitModulesComplete-----------------</color>");
    }
}

// Before Load there is nothing to start or tick: stepping the empty queues would
// mark start-up complete, and the modules that Load creates later would then be
// ticked without ever being loaded.
void ModuleManager::UpdateModules() {
    auto& s = State();
    if (!s.modules) return;
    // With two modules A and B that complete at once, call 1 loads A, call 2 loads B and inits A,
    // call 3 inits B, call 4 sets initComplete and call 5 is the first to run OnUpdate.
    if (!s.initComplete) {
        LoadStep();
        InitStep();
        return;
    }
    for (auto& slot : *s.modules) {
        platform::ProfileScope profiled(ModuleSliceName(slot), "module");
        slot.module->OnUpdate();
    }
}

void ModuleManager::LateUpdateModules() {
    auto& s = State();
    // The flag is set only after modules holds a list, so the dereference below needs no check. A
    // late tick following the call that set it runs before any OnUpdate.
    if (!s.initComplete) return;
    for (auto& slot : *s.modules) {
        platform::ProfileScope profiled(ModuleSliceName(slot), "module");
        slot.module->OnLateUpdate();
    }
}

void ModuleManager::FixedUpdateModules() {
    auto& s = State();
    if (!s.initComplete) return;
    for (auto& slot : *s.modules) {
        platform::ProfileScope profiled(ModuleSliceName(slot), "module");
        slot.module->OnFixedUpdate();
    }
}

void ModuleManager::TearDown() {
    auto& s = State();
    if (!s.initComplete) return;
    for (auto it = s.modules->rbegin(); it != s.modules->rend(); ++it) it->module->OnTearDown();
}

IModule* ModuleManager::GetModule(const TypeInfo& type) {
    if (!CheckLoaded()) return nullptr;
    if (type.isInterface) return nullptr;
    // `type` is assignable to the module's class when it is that class or derives from it.
    for (auto& slot : *State().modules) {
        // Climbs from the requested class through its direct bases, comparing simple names. Start
        // order decides before closeness: if C derives from B and B from A, asking for C returns
        // an A module that starts ahead of a B module.
        const TypeInfo* t = &type;
        while (t) {
            if (t->name == slot.type->name) return slot.module.get();
            t = t->directBase.empty() ? nullptr : InstanceFactory::GetTypeByName(t->directBase);
        }
    }
    return nullptr;
}

std::vector<IModule*> ModuleManager::Modules() {
    std::vector<IModule*> out;
    if (State().modules)
        for (auto& slot : *State().modules) out.push_back(slot.module.get());
    return out;
}

const TypeInfo* ModuleManager::TypeOf(const IModule* module) {
    if (State().modules)
        for (auto& slot : *State().modules)
            if (slot.module.get() == module) return slot.type;
    return nullptr;
}

// Drops the manager's ownership without calling OnTearDown; pointers handed out by GetModule or
// Modules do not keep a module alive.
void ModuleManager::Reset() { State() = Data{}; }

}  // namespace slidekit::core
