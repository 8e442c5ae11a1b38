#pragma once
// Script glue of the network module: NetworkManager with Modules.networkManager.
struct lua_State;

namespace slidekit::network {

void OpenNetwork(lua_State* L);

}  // namespace slidekit::network
