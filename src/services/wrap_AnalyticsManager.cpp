// The analytics module for scripts, reached as Modules.analyticsManager.
//   local analytics = Modules.analyticsManager
//   analytics:LogEvent("level_won", "level", "12")   -- one string parameter per event
//   analytics:SetUserId("player-42")
//   analytics:SetUserProperty("vip", "1")
//   analytics:ResetAnalyticsData()
#include <lua.hpp>

#include "core/modules/ModuleManager.h"
#include "script/LuaFamily.h"
#include "services/AnalyticsManager.h"
#include "services/wrap_Services.h"

namespace slidekit::services {

namespace {

using script::FamilyFunction;
using script::Fn;

// The wrappers here take the object as their first parameter, so that Fn can bind a free function
// as a script method called with a colon.
void LogEvent(AnalyticsManager& self, const std::string& name, const std::string& paramName, const std::string& value) {
    self.LogEvent(name, paramName, value);
}
void ResetAnalyticsData(AnalyticsManager& self) { self.ResetAnalyticsData(); }
void SetUserId(AnalyticsManager& self, const std::string& userId) { self.SetUserId(userId); }
void SetUserProperty(AnalyticsManager& self, const std::string& name, const std::string& property) {
    self.SetUserProperty(name, property);
}

// The parameter names in the second string follow the wrapper's order after self; a change to a
// signature has to be repeated there.
const FamilyFunction methods[] = {
    Fn<&LogEvent>("LogEvent", "name, paramName, value",
                  "Sends an event with one string parameter to the analytics SDK and the engine's analytics."),
    Fn<&ResetAnalyticsData>("ResetAnalyticsData", "", "Clears the analytics data of this device."),
    Fn<&SetUserId>("SetUserId", "userId", "Sets the user id events are sent with."),
    Fn<&SetUserProperty>("SetUserProperty", "name, property", "Sets one user property."),
};

// Looks the module up anew on every call and stores nothing, so a script sees the module as soon
// as the registry has it. The returned 1 tells Lua that one value was pushed.
int ModulesAnalyticsManager(lua_State* L) {
    script::PushObject(L, core::ModuleManager::GetModule<AnalyticsManager>());
    return 1;
}

}  // namespace

// The class is registered first, then its methods are added to it.
void OpenAnalyticsManager(lua_State* L) {
    script::RegisterClass<AnalyticsManager>(L, script::ClassDef{"AnalyticsManager"});
    script::RegisterMethods<AnalyticsManager>(L, methods);
    // Static because its address is handed on below and has to stay valid after this function
    // returns.
    static const script::FunctionDoc moduleDoc{"analyticsManager", "", "AnalyticsManager?",
                                               "The analytics module (nil before start-up)."};
    script::AddStaticProperty(L, "Modules", "analyticsManager", ModulesAnalyticsManager, &moduleDoc);
}

}  // namespace slidekit::services
