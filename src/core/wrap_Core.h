#pragma once
// Entry points of the core's script glue (one per exposed class).
struct lua_State;

namespace slidekit::core {

// `LoopManager` and Modules.loopManager: frame callbacks from Lua functions.
void OpenLoopManager(lua_State* L);

}  // namespace slidekit::core
