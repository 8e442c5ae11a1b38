/*
 * Converts canvas units to world units by projecting screen points at a given depth, then sets an
 * object's position and scale from the result. Both public placements measure first and share the
 * final step, differing only in where their coordinates start. The canvas size is cached across
 * calls until it is reset.
 */
#include "ui/UI3DUtility.h"

#include <glm/geometric.hpp>

#include "platform/LogConsole.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"

namespace slidekit::ui {

using platform::LogConsole;

namespace {

glm::vec2& CachedCanvasSize() {
    static glm::vec2 size{0.0f};
    return size;
}

// Searches loaded scenes in index order and their roots in turn, so with several canvases the
// scene order decides which one sets the scale.
platform::Canvas* FirstCanvas() {
    auto& scenes = platform::SceneManager::Instance();
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        auto* scene = scenes.GetSceneAt(i);
        if (!scene || !scene->IsLoaded()) continue;
        for (auto* root : scene->Roots())
            if (auto* canvas = root->GetComponentInChildren<platform::Canvas>()) return canvas;
    }
    return nullptr;
}

// Origin: the world point under the screen's corner (0, 0); k: world units per canvas unit.
struct Placement {
    glm::vec3 origin;
    float k;
};

// Fills `out` only when it returns true; on false its fields remain uninitialised, so callers must
// return without using them.
bool Measure(const platform::SceneObject& object, const char* function, int distance, Placement& out) {
    glm::vec2 canvas = UI3DUtility::CanvasWithHeight();
    const auto* camera = platform::Camera::Main();
    // The height is a divisor below, so zero has to be refused here.
    if (canvas.y == 0.0f || !camera) {
        LogConsole::Instance().ErrorFormat("UI3DUtility.{0}: '{1}' stays where it is: {2}",
                                           {function, object.Name(),
                                            camera ? "no canvas with a height to measure against" : "no main camera"});
        return false;
    }
    auto d = static_cast<float>(distance);
    out.origin = camera->ScreenToWorldPoint({0.0f, 0.0f, d});
    float top = camera->ScreenToWorldPoint({canvas.x, canvas.y, d}).y;
    float bottom = camera->ScreenToWorldPoint({canvas.x, 0.0f, d}).y;
    // Taking the difference of two points cancels the camera's own height. If a canvas 1080 units
    // high spans 10.8 world units at this depth, k is 0.01.
    out.k = (top - bottom) / canvas.y;
    return true;
}

void Place(platform::SceneObject& object, const Placement& p, float x, float y, float sx, float sy, int distance) {
    auto& transform = object.GetTransform();
    // The depth is a world z that leaves out the camera's own z. With k = 0.01, sx = 200 and
    // distance 10, the x scale is 2 and z is 10 - 1 = 9.
    transform.SetPosition({p.origin.x + p.k * x, p.origin.y + p.k * y, static_cast<float>(distance) - p.k * sx * 0.5f});
    transform.SetLocalScale({p.k * sx, p.k * sy, p.k * sx});
}

}  // namespace

glm::vec2 UI3DUtility::CanvasWithHeight() {
    glm::vec2& size = CachedCanvasSize();
    // A squared length near zero means no size has been kept yet, so the search is repeated on
    // each call until a canvas with a size turns up.
    if (glm::dot(size, size) < 9.9999994e-11f) {
        if (auto* canvas = FirstCanvas(); canvas && canvas->GetSceneObject()->GetRectTransform()) {
            auto rect = canvas->GetSceneObject()->GetRectTransform()->GetRect();
            size = {rect.width, rect.height};
        }
    }
    return size;
}

void UI3DUtility::Reset() { CachedCanvasSize() = glm::vec2(0.0f); }

void UI3DUtility::Set3DPosition(platform::SceneObject& object, float positionX, float positionY, float sizeDeltaX,
                                float sizeDeltaY, int distance) {
    Placement p;
    if (!Measure(object, "Set3DPosition", distance, p)) return;
    glm::vec2 canvas = CanvasWithHeight();
    // Adding half the canvas moves the start from the centre to the corner: on a 1920 by 1080
    // canvas, (0, 0) becomes (960, 540).
    Place(object, p, canvas.x * 0.5f + positionX, canvas.y * 0.5f + positionY, sizeDeltaX, sizeDeltaY, distance);
}

void UI3DUtility::Set3DPositionWithScreenPosition(platform::SceneObject& object, float x, float y, float sizeDeltaX,
                                                  float sizeDeltaY, int distance) {
    Placement p;
    if (!Measure(object, "Set3DPositionWithScreenPosition", distance, p)) return;
    // No shift is needed here, since x and y already start at the corner that Measure() took as
    // the origin.
    Place(object, p, x, y, sizeDeltaX, sizeDeltaY, distance);
}

}  // namespace slidekit::ui
