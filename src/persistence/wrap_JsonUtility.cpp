// JsonUtility for scripts: JsonUtility.SaveJsonToFile(json, fileName, savePath).
#include "persistence/JsonUtility.h"
#include "persistence/wrap_Persistence.h"
#include "script/LuaBind.h"

namespace slidekit::persistence {

namespace {

// Lets Lua scripts write JSON text to a file by passing three strings straight to JsonUtility; it
// is a static function, so its arguments start at 1 with no object before them.
int SaveJsonToFile(lua_State* L) {
    script::Args args(L);
    JsonUtility::SaveJsonToFile(args.String(1, "json"), args.String(2, "fileName"), args.String(3, "savePath"));
    return 0;
}

const luaL_Reg statics[] = {{"SaveJsonToFile", SaveJsonToFile}, {nullptr, nullptr}};

// Empty type that only gives RegisterClass a template argument; no object of it is made here.
struct JsonUtilityClass {};

const script::FunctionDoc docs[] = {
    {"SaveJsonToFile", "json: string, fileName: string, savePath: string", "", "Writes the text to savePath/fileName.json."},
    {nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

void OpenJsonUtility(lua_State* L) {
    script::RegisterClass<JsonUtilityClass>(L, script::ClassDef{"JsonUtility", nullptr, nullptr, statics, nullptr, docs});
}

}  // namespace slidekit::persistence
