// Device and store helpers for scripts, all static.
//   local text, hour, minute, second, year, month, day = DeviceUtility.GetSystemTime()
//   if DeviceUtility.GetPlatform() == "Headless" then ... end
//   DeviceUtility.OpenUrl("https://example.com/help")
//   DeviceUtility.ShowInAppComment()          -- the store's review flow, or the store page
//   DeviceUtility.PauseGame(true)             -- game time stands still
//   if DeviceUtility.IsNull(panel) then ... end
#include <lua.hpp>

#include "platform/scene/SceneObject.h"
#include "script/LuaFamily.h"
#include "services/DeviceUtility.h"
#include "services/wrap_Services.h"

namespace slidekit::services {

namespace {

using script::FamilyFunction;
using script::Fn;

const FamilyFunction statics[] = {
    Fn<&DeviceUtility::GetSystemLanguage>("GetSystemLanguage", "", "The device's system language (\"English\", ...)."),
    Fn<&DeviceUtility::OpenUrl>("OpenUrl", "url", "Opens a web address with the system's handler."),
    Fn<&DeviceUtility::GetSystemTime>(
        "GetSystemTime", "",
        "The local time as \"year:month:day:hour:minute:second\", then hour, minute, second, year, month, day."),
    Fn<&DeviceUtility::GetPlatform>("GetPlatform", "", "The running platform's name."),
    Fn<&DeviceUtility::ShowInAppComment>("ShowInAppComment", "",
                                         "Starts the store's in-app review (the store page when it fails); true."),
    Fn<&DeviceUtility::ShowLog>("ShowLog", "", "Opens the log viewer over the game."),
    Fn<&DeviceUtility::PauseGame>("PauseGame", "pause", "Stops (true) or restarts game time."),
    Fn<&DeviceUtility::MultiTouch>("MultiTouch", "enabled", "Whether a second finger counts while one is down."),
    Fn<&DeviceUtility::GetVersion>("GetVersion", "", "The application's version text."),
    Fn<&DeviceUtility::GetChannel>("GetChannel", "", "The distribution channel, \"GooglePlay\"."),
    Fn<&DeviceUtility::InitAppsFlyer>("InitAppsFlyer", "appsFlyerDevKey, appId",
                                      "Accepts the attribution settings; does nothing with them."),
};

// nil, or an engine object that has been destroyed (any other value is not null).
int IsNull(lua_State* L) {
    bool null = lua_isnoneornil(L, 1);
    if (!null) {
        if (auto* object = script::ToObject<platform::SceneObject>(L, 1))
            null = object->IsDestroyed();
        else if (auto* component = script::ToObject<platform::Component>(L, 1))
            null = component->IsDestroyed();
    }
    lua_pushboolean(L, null);
    return 1;
}

// The one member whose Lua shape (any value) no declaration expresses.
struct DeviceUtilityClass {};
const luaL_Reg handWritten[] = {
    {"IsNull", IsNull},
    {nullptr, nullptr},
};
const script::FunctionDoc handWrittenDocs[] = {
    {"IsNull", "obj: any", "boolean", "True for nil and for a destroyed scene object or component."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenServices(lua_State* L) {
    OpenAnalyticsManager(L);
    OpenOpenPanel(L);
    script::RegisterClass<DeviceUtilityClass>(
        L, script::ClassDef{"DeviceUtility", nullptr, nullptr, handWritten, nullptr, handWrittenDocs});
    script::RegisterStatics(L, "DeviceUtility", statics);
}

}  // namespace slidekit::services
