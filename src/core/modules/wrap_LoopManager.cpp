// The loop manager as scripts see it (Modules.loopManager): frame callbacks.
// A Lua function is one callback identity, so Remove takes the function given
// to Add; nil adds and removes nothing.
#include <lua.hpp>

#include "core/modules/ILoopManager.h"
#include "core/modules/ModuleManager.h"
#include "core/wrap_Core.h"
#include "script/LuaBind.h"

namespace slidekit::core {

namespace {

// A nil or missing callback is a none action, which the lists ignore: a tear-down
// that removes a handler it never set stays silent.
core::Action ActionOf(lua_State* L, const script::Args& args) {
    if (args.IsNil(2)) return {};
    script::ScriptFunction function = args.Function(2, "callback");
    const void* identity = lua_topointer(L, 2);
    return core::Action::WithKey([function] { function.Call(); },
                                 core::CallbackKey::Opaque(identity, reinterpret_cast<std::uintptr_t>(identity)));
}

template <void (core::ILoopManager::*Method)(core::Action)>
int Forward(lua_State* L) {
    script::Args args(L);
    (args.Self<core::ILoopManager>().*Method)(ActionOf(L, args));
    return 0;
}

int loopManager(lua_State* L) {
    script::PushObject(L, ModuleManager::GetModule<ILoopManager>());
    return 1;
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

const script::FunctionDoc docs[] = {
    {"AddUpdate", "callback: function?", "", "Calls the function every frame."},
    {"RemoveUpdate", "callback: function?", "", "Stops calling it."},
    {"AddLateUpdate", "callback: function?", "", "Calls the function every frame after all frame updates."},
    {"RemoveLateUpdate", "callback: function?", "", "Stops calling it."},
    {"AddFixedUpdate", "callback: function?", "", "Calls the function at every physics step."},
    {"RemoveFixedUpdate", "callback: function?", "", "Stops calling it."},
    {nullptr, nullptr, nullptr, nullptr},
};

const script::FunctionDoc moduleDoc = {"loopManager", "", "LoopManager?", "Frame callbacks (nil before start-up)."};

}  // namespace

void OpenLoopManager(lua_State* L) {
    script::RegisterClass<core::ILoopManager>(L, script::ClassDef{"LoopManager", methods, nullptr, nullptr, nullptr, docs});
    script::AddStaticProperty(L, "Modules", "loopManager", loopManager, &moduleDoc);
}

}  // namespace slidekit::core
