// A 3D scene inside the UI, for scripts:
//   behaviour:SetUI3DCamera(View.ID.Preview, "PreviewCamera")
//   behaviour:RenderUI3D(View.ID.Preview)
// or LuaBehaviour_UI3D.RenderUI3D(behaviour, id).
#include "script/LuaFamily.h"
#include "script/api/LuaBehaviour_UI3D.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

const FamilyFunction ui3dFunctions[] = {
    Fn<&LuaBehaviour_UI3D::SetUI3DCamera>(
        "SetUI3DCamera", "id, cameraName",
        "The camera of the object named cameraName draws the view from its next render; nothing when there is none."),
    Fn<&LuaBehaviour_UI3D::RenderUI3D>("RenderUI3D", "id", "The camera draws into the view's texture, shown by it."),
};

}  // namespace

void OpenUI3DFunctions(lua_State* L) { RegisterFamily(L, "LuaBehaviour_UI3D", ui3dFunctions); }

}  // namespace slidekit::script
