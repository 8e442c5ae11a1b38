// A resource collector as scripts see it (behaviour.resourceCollector): an
// object to hand to the functions that load through it.
#include "resources/IResourceCollector.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

void OpenResourceCollector(lua_State* L) {
    RegisterClass<resources::IResourceCollector>(L, ClassDef{"ResourceCollector"});
}

}  // namespace slidekit::script
