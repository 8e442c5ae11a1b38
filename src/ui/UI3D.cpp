/*
 * Joins a camera and a raw image through one shared render texture. Creation gathers the three and
 * calls Render(), which must be called again after the camera is changed.
 */
#include "ui/UI3D.h"

#include <memory>

#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace slidekit::ui {

using platform::LogConsole;

void UI3D::RegisterKind() { platform::ComponentRegistry::Register<UI3D>("UI3D"); }

void UI3D::OnCreate() {
    image = GetSceneObject()->GetComponent<platform::RawImage>();
    // A texture that is already available is kept; otherwise one is made at the screen's current
    // size, which later screen changes do not alter.
    if (!renderTexture.Get()) {
        const auto& screen = platform::Screen();
        auto texture = std::make_shared<platform::RenderTexture>(screen.width, screen.height, 0);
        renderTexture.Set(std::move(texture));
    }
    // This replaces a camera set before creation, so SetCamera() has a lasting effect only
    // afterwards.
    effectCamera = platform::Camera::Main();
    Render();
}

void UI3D::Render() {
    // The conditional yields a temporary string, whose life the const reference extends to the end
    // of the function.
    const std::string& object = GetSceneObject() ? GetSceneObject()->Name() : std::string();
    if (auto* camera = effectCamera.Get())
        camera->targetTexture.Set(renderTexture.Shared());
    else
        LogConsole::Instance().ErrorFormat("UI3D on '{0}': no camera to render", {object});
    if (auto* raw = image.Get())
        raw->texture.Set(renderTexture.Shared());
    else
        LogConsole::Instance().ErrorFormat("UI3D on '{0}': no RawImage to show the camera's picture", {object});
}

void UI3D::ReadFields(platform::ComponentFields& fields) {
    // The current name is the default, so a template without this field leaves it unchanged.
    renderTexture.SetName(fields.String("renderTexture", renderTexture.Name()));
}

void UI3D::WriteFields(platform::ComponentFieldWriter& fields) const {
    fields.String("renderTexture", renderTexture.Name());
}

}  // namespace slidekit::ui
