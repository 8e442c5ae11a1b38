// Application: what the engine knows of the running game, and the way for a
// game to end the run (slidekit run stops after the frame in which it asks).
#include <lua.hpp>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/wrap_Platform.h"
#include "script/LuaBind.h"

namespace slidekit::platform {

namespace {
// An empty tag type: it only gives RegisterClass a type to register under, as everything exposed
// here is static.
struct ApplicationClass {};

// Only asks the host to quit, so the calling script goes on. Without a current host it does
// nothing.
int Quit(lua_State*) {
    if (auto* host = platform::EngineHost::Current()) host->RequestQuit();
    return 0;
}

// The value is read at each access, and lua_pushstring copies the text, so Lua keeps no pointer
// into the string.
int version(lua_State* L) {
    lua_pushstring(L, platform::ApplicationInfo::Current().version.c_str());
    return 1;
}

int identifier(lua_State* L) {
    lua_pushstring(L, platform::ApplicationInfo::Current().identifier.c_str());
    return 1;
}

int platformName(lua_State* L) {
    lua_pushstring(L, platform::ApplicationInfo::Current().platform.c_str());
    return 1;
}

int systemLanguage(lua_State* L) {
    lua_pushstring(L, platform::ApplicationInfo::Current().systemLanguage.c_str());
    return 1;
}

const luaL_Reg statics[] = {
    {"Quit", Quit},
    {nullptr, nullptr},
};

// These getters are registered apart from the functions, to be read as properties; the null pair
// ends the table.
const luaL_Reg staticProperties[] = {
    {"version", version}, {"identifier", identifier}, {"platform", platformName}, {"systemLanguage", systemLanguage},
    {nullptr, nullptr},
};
// Names here must match those in the two tables above.
const script::FunctionDoc docs[] = {
    {"Quit", "", "", "Ends the run after this frame."},
    {"version", "", "string", "The game's version (game.json)."},
    {"identifier", "", "string", "The game's identifier (game.json)."},
    {"platform", "", "string", "The platform the game runs on."},
    {"systemLanguage", "", "string", "The system's language, as English names it."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenApplication(lua_State* L) {
    script::RegisterClass<ApplicationClass>(
        L, script::ClassDef{"Application", nullptr, nullptr, statics, staticProperties, docs});
}

}  // namespace slidekit::platform
