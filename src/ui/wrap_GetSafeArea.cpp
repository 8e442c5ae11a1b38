// The screen's safe area, for scripts: local x, y, w, h = GetSafeArea.Get()
#include "script/LuaFamily.h"
#include "ui/GetSafeArea.h"
#include "ui/wrap_UI.h"

namespace slidekit::ui {

namespace {

const script::FamilyFunction safeAreaFunctions[] = {
    script::Fn<&GetSafeArea::Get>("Get", "",
                                  "The safe area in pixels: x, y of its bottom-left corner, its width and height."),
};

}  // namespace

void OpenGetSafeArea(lua_State* L) { script::RegisterStatics(L, "GetSafeArea", safeAreaFunctions); }

}  // namespace slidekit::ui
