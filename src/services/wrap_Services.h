#pragma once
// Script glue of the platform services: AnalyticsManager with
// Modules.analyticsManager, the DeviceUtility statics and the start screen's
// OpenPanel.OnGotVersion.
struct lua_State;

namespace slidekit::services {

void OpenServices(lua_State* L);
void OpenAnalyticsManager(lua_State* L);
void OpenOpenPanel(lua_State* L);

}  // namespace slidekit::services
