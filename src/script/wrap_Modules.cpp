// Modules: the script's way to the modules, one read-only property each. Each
// subsystem's glue adds its accessor with AddStaticProperty(L, "Modules", ...).
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {
// Modules has static members only; no object of it ever reaches a script.
struct ModulesClass {};
}  // namespace

void OpenModules(lua_State* L) { RegisterClass<ModulesClass>(L, ClassDef{"Modules"}); }

}  // namespace slidekit::script
