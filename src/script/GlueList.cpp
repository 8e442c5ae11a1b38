/*
 * Keeps one process-wide list of glue functions and runs it against a Lua state. RunScriptGlue
 * hands each entry's index as an upvalue to GuardedRunOne, which has RunOne look the function up
 * and call it. The first failure ends the run, so later glue is not registered.
 */
#include "script/GlueList.h"

#include <lua.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/LuaBind.h"

namespace slidekit::script {

namespace {
std::vector<GlueFunction>& List() {
    // Built on first use, so glue can be added even during static initialization.
    static std::vector<GlueFunction> list;
    return list;
}

int RunOne(lua_State* L) {
    auto index = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(1)));
    List()[index](L);
    return 0;
}

int GuardedRunOne(lua_State* L) {
    int n = detail::Guarded(L, RunOne);
    // lua_error may leave by longjmp, which skips destructors, so this frame holds just an int.
    if (n < 0) return lua_error(L);
    return n;
}
}  // namespace

void AddScriptGlue(GlueFunction glue) {
    auto& list = List();
    if (std::find(list.begin(), list.end(), glue) == list.end()) list.push_back(glue);
}

void ClearScriptGlue() { List().clear(); }

void RunScriptGlue(lua_State* L) {
    for (std::size_t i = 0; i < List().size(); ++i) {
        lua_pushinteger(L, static_cast<lua_Integer>(i));
        lua_pushcclosure(L, GuardedRunOne, 1);
        try {
            ProtectedCall(L, 0, 0);
        } catch (const ScriptError& e) {
            throw std::runtime_error("script glue " + std::to_string(i) + " failed: " + e.what());
        }
    }
}

}  // namespace slidekit::script
