#pragma once
// Shows what a camera sees inside the UI: the camera draws into a render
// texture and the raw image on the same object shows that texture. At
// creation the camera is the main one and the texture, unless the template
// names one, a new screen-sized one without depth buffer.
#include "platform/scene/Component.h"
#include "platform/ui/AssetRef.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Graphic.h"

namespace slidekit::ui {

class UI3D : public platform::ComponentOf<UI3D, platform::Behaviour> {
public:
    static void RegisterKind();

    UI3D() = default;
    // A copy keeps the template's texture name; its camera and image are its own, found at creation.
    UI3D(const UI3D& other) : ComponentOf(other) { renderTexture.SetName(other.renderTexture.Name()); }

    // Takes effect at the next Render().
    void SetCamera(platform::Camera* camera) { effectCamera = camera; }
    // The camera draws into the texture and the image shows it; a missing
    // camera or image is logged and the other half still happens.
    void Render();

    platform::Camera* EffectCamera() const { return effectCamera.Get(); }
    platform::RenderTexture* Texture() const { return renderTexture.Get(); }

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void OnCreate() override;

private:
    platform::Ref<platform::Camera> effectCamera;
    platform::AssetRef<platform::RenderTexture> renderTexture;  // by name from the template, or made at creation
    platform::Ref<platform::RawImage> image;
};

}  // namespace slidekit::ui
