/*
 * Fits the camera on its object to the screen in two steps: creation stores the screen size and
 * looks the camera up, and the start applies both. A screen resized between the two does not
 * change the result.
 */
#include "ui/EffectCameraController.h"

#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace slidekit::ui {

void EffectCameraController::RegisterKind() {
    platform::ComponentRegistry::Register<EffectCameraController>("EffectCameraController");
}

void EffectCameraController::OnCreate() {
    screenSize = {platform::Screen().width, platform::Screen().height};
    effectCamera = GetSceneObject()->GetComponent<platform::Camera>();
    if (!effectCamera)
        platform::LogConsole::Instance().ErrorFormat("EffectCameraController on '{0}': no Camera on the object",
                                                     {GetSceneObject()->Name()});
}

void EffectCameraController::OnStart() {
    auto* camera = effectCamera.Get();
    // Creation has already logged a missing camera, so the start leaves quietly and the object
    // stays where it is.
    if (!camera) return;
    auto& transform = GetSceneObject()->GetTransform();
    float z = transform.LocalPosition().z;
    transform.SetLocalPosition({screenSize.x * 0.5f, screenSize.y * 0.5f, z});
    // The division is on integers: a height of 1081 gives 540, while the centre above keeps its
    // half pixel at 540.5.
    camera->orthographicSize = static_cast<float>(screenSize.y / 2);
}

void EffectCameraController::ReadFields(platform::ComponentFields& fields) {
    shader = fields.String("shader", shader);
}

void EffectCameraController::WriteFields(platform::ComponentFieldWriter& fields) const {
    fields.String("shader", shader);
}

}  // namespace slidekit::ui
