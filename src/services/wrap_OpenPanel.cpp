// The start screen for scripts: the version check with a published version text.
//   OpenPanel.OnGotVersion("1.3.0")   -- opens the store page when it is newer than Application.version
#include <lua.hpp>

#include "script/LuaFamily.h"
#include "services/OpenPanel.h"
#include "services/wrap_Services.h"

namespace slidekit::services {

namespace {
const script::FamilyFunction statics[] = {
    script::Fn<&OpenPanel::OnGotVersion>(
        "OnGotVersion", "versionStr",
        "Compares a published version with the application's; a newer one opens the store page."),
};
}  // namespace

void OpenOpenPanel(lua_State* L) { script::RegisterStatics(L, "OpenPanel", statics); }

}  // namespace slidekit::services
