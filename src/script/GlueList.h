#pragma once
// The glue list: every subsystem's script glue is a function that registers
// its classes into a new environment. The program installs the list once
// (runtime/InstallGlue.cpp); each ScriptEnv runs it when it is created.
struct lua_State;

namespace slidekit::script {

using GlueFunction = void (*)(lua_State* L);

// Appends glue; the same function added twice runs once. Order is kept, so a
// class that lends its methods to another is registered first.
void AddScriptGlue(GlueFunction glue);
// Empties the list (tests).
void ClearScriptGlue();
// Runs the list on L, each function in a protected call; a failing glue raises
// an error naming it.
void RunScriptGlue(lua_State* L);

}  // namespace slidekit::script
