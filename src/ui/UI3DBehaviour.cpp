/*
 * Looks up the child and the camera object once at creation, then repositions the child on each
 * Follow() call. A flag set only when the lookups succeed guards that work, so a failed setup is
 * logged once instead of every frame.
 */
#include "ui/UI3DBehaviour.h"

#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Transform.h"
#include "ui/UI3DUtility.h"

namespace slidekit::ui {

using platform::LogConsole;

namespace {
// The distance the placement always uses, whatever `distance` says.
constexpr int PLACEMENT_DISTANCE = 10;
}  // namespace

void UI3DBehaviour::RegisterKind() { platform::ComponentRegistry::Register<UI3DBehaviour>("UI3DBehaviour"); }

void UI3DBehaviour::OnCreate() {
    auto* own = GetSceneObject();
    object3d = own->ChildCount() > 0 ? own->GetChild(0) : nullptr;
    auto* cameraObject = platform::SceneObject::Find("UICamera");
    uiCamera = cameraObject ? cameraObject->GetComponent<platform::Camera>() : nullptr;
    // The checks form a chain, so only the first missing piece is logged. The last one tests the
    // camera's object, not its component: an object without a Camera still lets the placement run.
    if (!own->GetRectTransform())
        LogConsole::Instance().ErrorFormat("UI3DBehaviour on '{0}': the object is not a UI rectangle", {own->Name()});
    else if (!object3d)
        LogConsole::Instance().ErrorFormat("UI3DBehaviour on '{0}': no child to place over the rectangle", {own->Name()});
    else if (!cameraObject)
        LogConsole::Instance().ErrorFormat("UI3DBehaviour on '{0}': no object named UICamera in the scene", {own->Name()});
    else
        ready = true;
}

void UI3DBehaviour::Follow() {
    // The reference is read again on each call because the child may be destroyed after creation;
    // a null child simply ends the call.
    auto* child = object3d.Get();
    if (!ready || !child) return;
    const auto* rect = GetSceneObject()->GetRectTransform();
    glm::vec3 local = rect->LocalPosition();
    auto size = rect->GetRect();
    // The local position is passed as an offset from the canvas centre, so the two agree only when
    // the parent's origin lies at that centre.
    UI3DUtility::Set3DPosition(*child, local.x, local.y, size.width, size.height, PLACEMENT_DISTANCE);
}

void UI3DBehaviour::ReadFields(platform::ComponentFields& fields) { distance = fields.Float("distance", distance); }

void UI3DBehaviour::WriteFields(platform::ComponentFieldWriter& fields) const { fields.Float("distance", distance); }

}  // namespace slidekit::ui
