// A resource collector as scripts see it (behaviour.resourceCollector): an
// object to hand to the functions that load through it.
#include "resources/IResourceCollector.h"
#include "resources/wrap_Resources.h"
#include "script/LuaBind.h"

namespace slidekit::resources {

void OpenResourceCollector(lua_State* L) {
    script::RegisterClass<resources::IResourceCollector>(L, script::ClassDef{"ResourceCollector"});
}

}  // namespace slidekit::resources
