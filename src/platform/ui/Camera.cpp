/*
 * Tracks the enabled cameras and converts points between screen pixels and the world. OnEnable and
 * OnDisable maintain one shared list of weak references, which Main and AllEnabled search after
 * dropping expired entries. Both conversions use the same pixel size and the same half height of
 * view, so one undoes the other wherever that half height is not zero. The pixel size comes from
 * the target texture if there is one, otherwise from the screen.
 */
#include "platform/ui/Camera.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

namespace {
// Enabled cameras, in the order they were enabled.
std::vector<std::weak_ptr<EngineObject>>& EnabledCameras() {
    static std::vector<std::weak_ptr<EngineObject>> cameras;
    return cameras;
}
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
}  // namespace

Camera* Camera::Main() {
    auto& cameras = EnabledCameras();
    std::erase_if(cameras, [](auto& w) { return w.expired(); });
    for (auto& w : cameras) {
        auto* camera = dynamic_cast<Camera*>(w.lock().get());
        // If several cameras are marked main, the one enabled earliest wins. Disabling and
        // enabling a camera moves it to the end of the list, so this can change the choice.
        if (camera && camera->isMain && camera->IsActiveAndEnabled()) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::AllEnabled() {
    auto& cameras = EnabledCameras();
    std::erase_if(cameras, [](auto& w) { return w.expired(); });
    // The result holds plain pointers that do not keep the cameras alive, so use it at once and do
    // not store it.
    std::vector<Camera*> all;
    for (auto& w : cameras)
        if (auto* camera = dynamic_cast<Camera*>(w.lock().get()); camera && camera->IsActiveAndEnabled())
            all.push_back(camera);
    return all;
}

// A weak reference, so being listed does not prolong a camera's life.
void Camera::OnEnable() { EnabledCameras().push_back(weak_from_this()); }

void Camera::OnDisable() {
    std::erase_if(EnabledCameras(), [this](auto& w) { return w.expired() || w.lock().get() == this; });
}

int Camera::PixelWidth() const {
    auto* t = targetTexture.Get();
    return t ? t->width : Screen().width;
}

int Camera::PixelHeight() const {
    auto* t = targetTexture.Get();
    return t ? t->height : Screen().height;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    // Sizes are held to at least 1 so that an empty screen or texture does not cause a division by
    // zero.
    float w = static_cast<float>(std::max(1, PixelWidth())), h = static_cast<float>(std::max(1, PixelHeight()));
    // Maps pixels to -1..1 across the view: on a width of 1920, x = 0 gives -1, 960 gives 0 and
    // 1920 gives 1.
    float nx = screen.x / w * 2.0f - 1.0f, ny = screen.y / h * 2.0f - 1.0f;
    // Half the height seen at this depth. It is constant for an orthographic camera and grows with
    // distance in perspective: 60 degrees at z = 10 gives tan(30°) * 10, about 5.77.
    float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * DEG_TO_RAD) * screen.z;
    // Width follows from the aspect ratio: with orthographic size 5 on 1920 by 1080, the right
    // edge lies 5 * 1.78, about 8.89 units, from the centre.
    glm::vec3 local(nx * halfHeight * (w / h), ny * halfHeight, screen.z);
    auto* object = GetSceneObject();
    if (!object) return local;
    // Position and rotation only: a camera's scale does not stretch its view.
    auto& t = object->GetTransform();
    return t.Position() + t.Rotation() * local;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    auto* object = GetSceneObject();
    glm::vec3 local = world;
    if (object) {
        auto& t = object->GetTransform();
        // Undoes ScreenToWorldPoint in reverse order: the position is subtracted first, then the
        // rotation is inverted.
        local = glm::inverse(t.Rotation()) * (world - t.Position());
    }
    float w = static_cast<float>(std::max(1, PixelWidth())), h = static_cast<float>(std::max(1, PixelHeight()));
    float halfHeight = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * DEG_TO_RAD) * local.z;
    // In perspective a point level with the camera has no projection, so the screen centre is
    // returned instead of dividing by zero.
    if (halfHeight == 0.0f) return {w * 0.5f, h * 0.5f, local.z};
    float nx = local.x / (halfHeight * (w / h)), ny = local.y / halfHeight;
    return {(nx + 1.0f) * 0.5f * w, (ny + 1.0f) * 0.5f * h, local.z};
}

void Camera::ReadFields(ComponentFields& f) {
    orthographic = f.Bool("orthographic", orthographic);
    orthographicSize = f.Float("orthographicSize", orthographicSize);
    fieldOfView = f.Float("fieldOfView", fieldOfView);
    nearClipPlane = f.Float("nearClipPlane", nearClipPlane);
    farClipPlane = f.Float("farClipPlane", farClipPlane);
    depth = f.Float("depth", depth);
    backgroundColor = f.Vec4("backgroundColor", backgroundColor);
    // Sets the name only; the texture is looked up when the camera's size is next asked for.
    targetTexture.SetName(f.String("targetTexture", targetTexture.Name()));
    isMain = f.Bool("main", isMain);
}

void Camera::WriteFields(ComponentFieldWriter& f) const {
    f.Bool("orthographic", orthographic);
    f.Float("orthographicSize", orthographicSize);
    f.Float("fieldOfView", fieldOfView);
    f.Float("nearClipPlane", nearClipPlane);
    f.Float("farClipPlane", farClipPlane);
    f.Float("depth", depth);
    f.Vec4("backgroundColor", backgroundColor);
    f.String("targetTexture", targetTexture.Name());
    f.Bool("main", isMain);
}

}  // namespace slidekit::platform
