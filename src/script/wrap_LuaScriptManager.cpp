// The script host as scripts see it (behaviour.luaScriptManager): calls into
// global tables by name.
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

int CallLuaFunction(lua_State* L) {
    Args args(L);
    auto& self = args.Self<ILuaScriptManager>();
    std::string name = args.String(2, "functionName");
    ScriptValues rest;
    // Everything after the name is passed on in order. For manager:CallLuaFunction("Shop.Open", 5,
    // "a") the count is 4, so arguments 3 and 4 become {5, "a"}; with a name alone the loop does
    // not run and the list stays empty.
    for (int i = 3; i <= args.Count(); ++i) rest.push_back(ToValue(L, i));
    self.CallLuaFunction(name, rest);
    // No results are announced, so whatever the called function returns does not reach the script.
    return 0;
}

int GetLuaTable(lua_State* L) {
    Args args(L);
    auto table = args.Self<ILuaScriptManager>().GetLuaTable(args.String(2, "tableName"));
    // A name without a table gives the script an empty value instead of an error.
    PushValue(L, table ? ScriptValue(*table) : ScriptValue());
    return 1;
}

const luaL_Reg methods[] = {
    {"CallLuaFunction", CallLuaFunction},
    {"GetLuaTable", GetLuaTable},
    {nullptr, nullptr},
};

const FunctionDoc docs[] = {
    {"CallLuaFunction", "functionName: string, ...: any", "", "Calls the global function of that name (\"Table.Function\" too) with the rest."},
    {"GetLuaTable", "tableName: string", "table?", "The global table of that name."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenLuaScriptManager(lua_State* L) {
    RegisterClass<ILuaScriptManager>(L, ClassDef{"LuaScriptManager", methods, nullptr, nullptr, nullptr, docs});
}

}  // namespace slidekit::script
