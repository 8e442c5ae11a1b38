#pragma once
// A camera: what it sees of the world, drawn to the screen or into a render
// texture. It looks along its own +z; its screen is the target texture's
// pixels when it has one, else the screen's.
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/store/StoreAssets.h"
#include "platform/ui/AssetRef.h"

namespace slidekit::platform {

class Camera : public ComponentOf<Camera, Behaviour> {
public:
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the view's height, in world units
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;             // drawing order among cameras
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    AssetRef<RenderTexture> targetTexture;
    bool isMain = false;            // template field "main"

    // The first active, enabled camera marked main (by creation order), or null.
    static Camera* Main();
    // Every active, enabled camera, in the order they were enabled.
    static std::vector<Camera*> AllEnabled();

    int PixelWidth() const;
    int PixelHeight() const;
    // A screen point (pixels, origin bottom-left) with z the distance in front
    // of the camera, as a world point; and back.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace slidekit::platform
