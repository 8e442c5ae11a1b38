// Modules: the script's way to the modules, one read-only property each. The
// accessors of the modules whose glue lives here are added below; other
// subsystems add theirs with AddStaticProperty(L, "Modules", ...).
#include "core/ILoopManager.h"
#include "core/ModuleManager.h"
#include "resources/ResourcesManager.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {
// Modules has static members only; no object of it ever reaches a script.
struct ModulesClass {};

int resourceManager(lua_State* L) {
    PushObject(L, core::ModuleManager::GetModule<resources::ResourcesManager>());
    return 1;
}

int loopManager(lua_State* L) {
    PushObject(L, core::ModuleManager::GetModule<core::ILoopManager>());
    return 1;
}

const luaL_Reg staticProperties[] = {
    {"resourceManager", resourceManager},
    {"loopManager", loopManager},
    {nullptr, nullptr},
};
}  // namespace

void OpenModules(lua_State* L) {
    RegisterClass<ModulesClass>(L, ClassDef{"Modules", nullptr, nullptr, nullptr, staticProperties});
}

}  // namespace slidekit::script
