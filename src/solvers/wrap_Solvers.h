#pragma once
// Script glue of the solvers: AISystem and NumberBlockAISystem.
#include <string>
#include <vector>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace slidekit::script {
class ScriptFunction;
class ScriptTable;
}  // namespace slidekit::script

namespace slidekit::solvers {

// Registers both solver classes.
void OpenSolvers(lua_State* L);
void OpenAISystem(lua_State* L);
void OpenNumberBlockAISystem(lua_State* L);

namespace glue {
// The values of the table at `index` in ascending key order, as integers; false
// with `problem` set when a key or a value is not an integer.
bool ReadIntegers(lua_State* L, int index, std::vector<long long>& values, std::string& problem);
// A result table for a callback: `push(L)`, run in a protected call in the state of
// `callback` with `data` as its light userdata argument, leaves the table on top.
script::ScriptTable ResultTable(const script::ScriptFunction& callback, lua_CFunction push, const void* data);
}  // namespace glue

}  // namespace slidekit::solvers
