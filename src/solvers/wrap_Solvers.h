#pragma once
// Script glue of the solvers: AISystem and NumberBlockAISystem.
#include <string>
#include <vector>

struct lua_State;

namespace slidekit::solvers {

// Registers both solver classes.
void OpenSolvers(lua_State* L);
void OpenAISystem(lua_State* L);
void OpenNumberBlockAISystem(lua_State* L);

namespace glue {
// The values of the table at `index` in ascending key order, as integers; false
// with `problem` set when a key or a value is not an integer.
bool ReadIntegers(lua_State* L, int index, std::vector<long long>& values, std::string& problem);
}  // namespace glue

}  // namespace slidekit::solvers
