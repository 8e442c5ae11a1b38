#pragma once
// Keeps the 3D object of its first child over its own UI rectangle: at its
// start and every frame the child is placed by UI3DUtility::Set3DPosition
// from the rectangle's local position and size, `distance` in front of the
// main camera. The scene must have an object named "UICamera"; without it,
// or without a child, an error is logged at creation and nothing is moved.
#include "platform/scene/Component.h"
#include "platform/scene/EngineObject.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Camera.h"

namespace slidekit::ui {

class UI3DBehaviour : public platform::ComponentOf<UI3DBehaviour, platform::Behaviour> {
public:
    static void RegisterKind();

    UI3DBehaviour() = default;
    UI3DBehaviour(const UI3DBehaviour& other) : ComponentOf(other), distance(other.distance) {}

    float distance = 10.0f;  // kept as a setting; the placement uses 10 as it always has

    // The camera of the "UICamera" object, found at creation (the placement does not use it).
    platform::Camera* UICamera() const { return uiCamera.Get(); }

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnCreate() override;
    void OnStart() override { Follow(); }
    void OnFrame() override { Follow(); }

private:
    void Follow();

    platform::Ref<platform::SceneObject> object3d;
    platform::Ref<platform::Camera> uiCamera;
    bool ready = false;
};

}  // namespace slidekit::ui
