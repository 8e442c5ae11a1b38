// Placing a behaviour's 3D object over a UI rectangle, from scripts:
//   UI3DUtility.Set3DPosition(modelBehaviour, x, y, width, height, 10)
//   UI3DUtility.Set3DPositionWithScreenPosition(modelBehaviour, 100, 200, 80, 80, 10)
#include "script/LuaBehaviour.h"
#include "script/LuaFamily.h"
#include "ui/UI3DUtility.h"
#include "ui/wrap_UI.h"

namespace slidekit::ui {

namespace {

// The script passes the behaviour, while the helper works on its scene object, so the object is
// dereferenced here and the behaviour must already have one.
void Set3DPosition(script::LuaBehaviour& behaviour, float positionX, float positionY, float sizeDeltaX,
                   float sizeDeltaY, std::int32_t distance) {
    UI3DUtility::Set3DPosition(*behaviour.GetSceneObject(), positionX, positionY, sizeDeltaX, sizeDeltaY, distance);
}

// Differs from the function above in the origin of x and y alone; the size, the distance and the
// need for a scene object are the same.
void Set3DPositionWithScreenPosition(script::LuaBehaviour& behaviour, float x, float y, float sizeDeltaX,
                                     float sizeDeltaY, std::int32_t distance) {
    UI3DUtility::Set3DPositionWithScreenPosition(*behaviour.GetSceneObject(), x, y, sizeDeltaX, sizeDeltaY, distance);
}

// The argument names follow the C++ parameters in order and leave out the behaviour, which comes
// first in a script's call. Keep names and parameters in step.
const script::FamilyFunction ui3dFunctions[] = {
    script::Fn<&Set3DPosition>("Set3DPosition", "positionX, positionY, sizeDeltaX, sizeDeltaY, distance",
                               "Puts the behaviour's object distance in front of the main camera over the rectangle "
                               "at (positionX, positionY) from the canvas centre, scaled to its size (canvas units)."),
    script::Fn<&Set3DPositionWithScreenPosition>(
        "Set3DPositionWithScreenPosition", "x, y, sizeDeltaX, sizeDeltaY, distance",
        "As Set3DPosition with (x, y) from the screen's bottom-left corner, in canvas units."),
};

}  // namespace

// The name given here is the table that scripts index, so changing it breaks their calls.
void OpenUI3DUtility(lua_State* L) { script::RegisterStatics(L, "UI3DUtility", ui3dFunctions); }

}  // namespace slidekit::ui
