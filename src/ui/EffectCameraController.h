#pragma once
// Sets up the orthographic camera on its object so that one world unit is one
// screen pixel with the origin at the screen's bottom-left corner: at its
// start the camera moves to the screen's centre (keeping its z) and its
// orthographic size becomes half the screen's height in whole pixels. The
// screen size is the one at its creation.
#include <string>

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/EngineObject.h"
#include "platform/ui/Camera.h"

namespace slidekit::ui {

class EffectCameraController : public platform::ComponentOf<EffectCameraController, platform::Behaviour> {
public:
    static void RegisterKind();

    EffectCameraController() = default;
    EffectCameraController(const EffectCameraController& other) : ComponentOf(other), shader(other.shader) {}

    // Kept for the effects' material; this renderer draws no shaders.
    std::string shader;

    platform::Camera* EffectCamera() const { return effectCamera.Get(); }
    glm::ivec2 ScreenSize() const { return screenSize; }

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    platform::Ref<platform::Camera> effectCamera;
    glm::ivec2 screenSize{0};
};

}  // namespace slidekit::ui
