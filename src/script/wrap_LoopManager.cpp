// The loop manager as scripts see it (Modules.loopManager): frame callbacks.
// A Lua function is one callback identity, so Remove takes the function given to Add.
#include <lua.hpp>

#include "core/ILoopManager.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

core::Action ActionOf(lua_State* L, const Args& args) {
    ScriptFunction function = args.Function(2, "callback");
    const void* identity = lua_topointer(L, 2);
    return core::Action::WithKey([function] { function.Call(); },
                                 core::CallbackKey::Opaque(identity, reinterpret_cast<std::uintptr_t>(identity)));
}

template <void (core::ILoopManager::*Method)(core::Action)>
int Forward(lua_State* L) {
    Args args(L);
    (args.Self<core::ILoopManager>().*Method)(ActionOf(L, args));
    return 0;
}

const luaL_Reg methods[] = {
    {"AddUpdate", Forward<&core::ILoopManager::AddUpdate>},
    {"RemoveUpdate", Forward<&core::ILoopManager::RemoveUpdate>},
    {"AddLateUpdate", Forward<&core::ILoopManager::AddLateUpdate>},
    {"RemoveLateUpdate", Forward<&core::ILoopManager::RemoveLateUpdate>},
    {"AddFixedUpdate", Forward<&core::ILoopManager::AddFixedUpdate>},
    {"RemoveFixedUpdate", Forward<&core::ILoopManager::RemoveFixedUpdate>},
    {nullptr, nullptr},
};

}  // namespace

void OpenLoopManager(lua_State* L) { RegisterClass<core::ILoopManager>(L, ClassDef{"LoopManager", methods}); }

}  // namespace slidekit::script
