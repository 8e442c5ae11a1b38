/*
 * Both functions turn the id into its UI3D through lookup::Get and stop when that gives null.
 * Setting the camera does not draw; RenderUI3D does that in a separate call.
 */
#include "script/api/LuaBehaviour_UI3D.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Camera.h"
#include "script/api/Lookup.h"
#include "ui/UI3D.h"

namespace slidekit::script {

void LuaBehaviour_UI3D::SetUI3DCamera(LuaBehaviour& behaviour, std::int32_t id,
                                      const std::optional<std::string>& cameraName) {
    // Returns before the lookup, so a nil name with an id that is not indexed logs nothing.
    if (!cameraName) return;
    auto* view = lookup::Get<ui::UI3D>(behaviour, id);
    if (!view) return;
    auto* object = platform::SceneObject::Find(*cameraName);
    if (!object) return;
    if (auto* camera = object->GetComponent<platform::Camera>()) view->SetCamera(camera);
}

void LuaBehaviour_UI3D::RenderUI3D(LuaBehaviour& behaviour, std::int32_t id) {
    if (auto* view = lookup::Get<ui::UI3D>(behaviour, id)) view->Render();
}

}  // namespace slidekit::script
