// LuaBehaviour as scripts see it: behaviour:BindScript(self), behaviour:GetSceneObject(id), ...
// The function families of the script API add their methods to this class
// (see docs/scripting.md).
#include "script/LuaBehaviour.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

// The behaviour of argument 1; a destroyed one is an error, not a crash.
LuaBehaviour& Behaviour(const Args& args) {
    // Self comes first because the flag can only be read once argument 1 is known to be a
    // LuaBehaviour.
    auto& self = args.Self<LuaBehaviour>();
    if (self.IsDestroyed()) throw ArgumentError(args.FunctionName() + ": the LuaBehaviour has been destroyed");
    return self;
}

int BindScript(lua_State* L) {
    Args args(L);
    // The behaviour is argument 1 of a colon call, so the script's own arguments start at 2 here
    // and in the functions below.
    Behaviour(args).BindScript(args.Table(2, "luaTable"));
    return 0;
}

int UnbindScript(lua_State* L) {
    Args args(L);
    Behaviour(args).UnbindScript();
    return 0;
}

int BindSceneObject(lua_State* L) {
    Args args(L);
    Behaviour(args).BindSceneObject();
    return 0;
}

int GetSceneObject(lua_State* L) {
    Args args(L);
    PushSharedFromThis(L, Behaviour(args).GetSceneObject(args.Int32(2, "id")));
    return 1;
}

// Returns the bool, then the component (the out parameter).
int TryGetComponent(lua_State* L) {
    Args args(L);
    // Starts as null so that the second result is well defined when nothing is found.
    platform::Component* component = nullptr;
    bool found = Behaviour(args).TryGetComponent(args.Int32(2, "id"), args.String(3, "kindName"), component);
    // The order of the pushes is the order of the results. Two values are announced whether or not
    // the component was found, so the null case has to fill its slot too.
    lua_pushboolean(L, found);
    PushSharedFromThis(L, component);
    return 2;
}

int GetIdsWithComponentType(lua_State* L) {
    Args args(L);
    PushValue(L, Behaviour(args).GetIdsWithComponentType(args.String(2, "kindName")));
    return 1;
}

int luaScript(lua_State* L) {
    Args args(L);
    // Uses Self directly, not Behaviour, so reading this property from a destroyed behaviour does
    // not raise the error that the methods raise. The two properties below do the same.
    const auto& table = args.Self<LuaBehaviour>().luaScript();
    // With no table bound, an empty ScriptValue is pushed, so the script still gets its one
    // result.
    PushValue(L, table ? ScriptValue(*table) : ScriptValue());
    return 1;
}

int resourceCollector(lua_State* L) {
    Args args(L);
    PushObject(L, args.Self<LuaBehaviour>().resourceCollector());
    return 1;
}

int luaScriptManager(lua_State* L) {
    Args args(L);
    PushObject(L, args.Self<LuaBehaviour>().luaScriptManager());
    return 1;
}

const luaL_Reg methods[] = {
    {"BindScript", BindScript},
    {"UnbindScript", UnbindScript},
    {"BindSceneObject", BindSceneObject},
    {"GetSceneObject", GetSceneObject},
    {"TryGetComponent", TryGetComponent},
    {"GetIdsWithComponentType", GetIdsWithComponentType},
    {nullptr, nullptr},
};

// Getters that scripts read without a call, as in behaviour.luaScript; the entries in methods need
// the colon and parentheses.
const luaL_Reg properties[] = {
    {"luaScript", luaScript},
    {"resourceCollector", resourceCollector},
    {"luaScriptManager", luaScriptManager},
    {nullptr, nullptr},
};

// Methods and properties share this list and are matched to the tables above by name alone, so a
// renamed or added entry has to be changed here by hand. The row of nulls ends the list.
const FunctionDoc docs[] = {
    {"BindScript", "luaTable: table", "", "Binds the script table to the object tree."},
    {"UnbindScript", "", "", "Unbinds it."},
    {"BindSceneObject", "", "", "Indexes the tree once and stores ID and NAME into the bound table."},
    {"GetSceneObject", "id: integer", "SceneObject?", "The indexed object of the id."},
    {"TryGetComponent", "id: integer, kindName: string", "boolean, Component?", "The component of that kind on the indexed object."},
    {"GetIdsWithComponentType", "kindName: string", "integer[]", "The ids of indexed objects with that kind, in tree order."},
    {"luaScript", "", "table?", "The bound table."},
    {"resourceCollector", "", "ResourceCollector", "What the behaviour has loaded, given back when it goes."},
    {"luaScriptManager", "", "LuaScriptManager", "The script host."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenLuaBehaviour(lua_State* L) {
    // The second template argument names the base class, so Component has to be registered before
    // this runs.
    RegisterClass<LuaBehaviour, platform::Component>(L, ClassDef{"LuaBehaviour", methods, properties, nullptr, nullptr, docs});
}

}  // namespace slidekit::script
