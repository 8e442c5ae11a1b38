/*
 * Answers which canvas an object belongs to, how the canvas groups above it fade or block it, and
 * where a screen point falls on its rect. The answers come from walking up the parents at the time
 * of the call, so moving an object or disabling a canvas shows at the next call.
 * ScreenPointToLocal builds on ScreenRay, which climbs to the root canvas and asks it for a
 * camera.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Camera.h"

namespace slidekit::platform {

namespace {
// Indexed by the RenderMode value, so the order must match the enum.
const std::vector<std::string_view> RENDER_MODES = {"overlay", "camera"};
}

Canvas* Canvas::SortingCanvas() {
    Canvas* at = this;
    while (at && !at->IsRootCanvas() && !at->overrideSorting) {
        auto* parent = at->GetSceneObject() ? at->GetSceneObject()->Parent() : nullptr;
        Canvas* above = parent ? CanvasOf(*parent) : nullptr;
        if (!above) break;
        at = above;
    }
    return at;
}

bool Canvas::IsRootCanvas() const {
    auto* object = GetSceneObject();
    // The search starts at the parent because CanvasOf would otherwise find this canvas itself;
    // disabled canvases above do not count.
    return !object || !object->Parent() || !CanvasOf(*object->Parent());
}

Camera* Canvas::WorldCamera() const {
    if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    auto* camera = worldCamera.Component<Camera>(GetSceneObject());
    return camera && camera->IsActiveAndEnabled() ? camera : nullptr;
}

void Canvas::OnCreate() {
    // A root overlay canvas is the screen.
    auto* object = GetSceneObject();
    if (renderMode == RenderMode::ScreenSpaceOverlay && object && !object->Parent())
        if (auto* rect = object->GetRectTransform()) rect->SetOverlayRoot(true);
}

void Canvas::ReadFields(ComponentFields& f) {
    renderMode = static_cast<RenderMode>(f.Choice("renderMode", RENDER_MODES, static_cast<int>(renderMode)));
    sortingOrder = f.Int("sortingOrder", sortingOrder);
    overrideSorting = f.Bool("overrideSorting", overrideSorting);
    worldCamera.SetPath(f.String("worldCamera", worldCamera.Path()));
    planeDistance = f.Float("planeDistance", planeDistance);
}

void Canvas::WriteFields(ComponentFieldWriter& f) const {
    f.Choice("renderMode", RENDER_MODES, static_cast<int>(renderMode));
    f.Int("sortingOrder", sortingOrder);
    f.Bool("overrideSorting", overrideSorting);
    f.String("worldCamera", worldCamera.Path());
    f.Float("planeDistance", planeDistance);
}

void CanvasGroup::ReadFields(ComponentFields& f) {
    alpha = f.Float("alpha", alpha);
    interactable = f.Bool("interactable", interactable);
    blocksRaycasts = f.Bool("blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = f.Bool("ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::WriteFields(ComponentFieldWriter& f) const {
    f.Float("alpha", alpha);
    f.Bool("interactable", interactable);
    f.Bool("blocksRaycasts", blocksRaycasts);
    f.Bool("ignoreParentGroups", ignoreParentGroups);
}

GroupState GroupStateOf(const SceneObject& object) {
    GroupState state;
    for (const SceneObject* at = &object; at; at = at->Parent()) {
        bool stop = false;
        for (auto& c : at->Components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || c->IsDestroyed() || !group->Enabled()) continue;
            // A group at 0.5 inside one at 0.8 gives 0.4.
            state.alpha *= group->alpha;
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            // Only noted here, so that other groups on the same object still count before the walk
            // ends.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) break;
    }
    return state;
}

void ScreenRay(const Canvas* canvas, glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) {
    origin = {screen, 0.0f};
    direction = {0.0f, 0.0f, 1.0f};
    Canvas* root = canvas ? const_cast<Canvas*>(canvas)->SortingCanvas() : nullptr;
    // SortingCanvas may stop at a nested canvas that overrides sorting, but the camera wanted is
    // the root canvas's, so go on up.
    while (root && !root->IsRootCanvas()) {
        auto* parent = root->GetSceneObject()->Parent();
        Canvas* above = parent ? CanvasOf(*parent) : nullptr;
        if (!above) break;
        root = above;
    }
    if (Camera* camera = root ? root->WorldCamera() : nullptr) {
        origin = camera->ScreenToWorldPoint({screen, 1.0f});
        // The difference between the points at distances 1 and 2 runs along the line of sight in
        // both projections; it is not normalised.
        direction = camera->ScreenToWorldPoint({screen, 2.0f}) - origin;
    }
}

glm::vec2 ScreenPointToLocal(const RectTransform& rect, glm::vec2 screen) {
    glm::vec3 origin, direction;
    auto* object = rect.GetSceneObject();
    ScreenRay(object ? CanvasOf(*object) : nullptr, screen, origin, direction);
    glm::mat4 toWorld = rect.LocalToWorldMatrix();
    glm::vec3 planeOrigin(toWorld[3]), normal(toWorld[2]);
    float facing = glm::dot(normal, direction);
    glm::vec3 hit = origin;
    // Meets the ray with the rect's plane. The normal's length cancels out, as it is in both
    // products. For an overlay ray from z 0 and an unrotated plane at z 100 the factor is 100. A
    // ray nearly parallel to the plane has no usable crossing, so its origin is used instead.
    if (std::abs(facing) > 1e-6f) hit = origin + direction * (glm::dot(planeOrigin - origin, normal) / facing);
    glm::vec3 local = rect.InverseTransformPoint(hit);
    return {local.x, local.y};
}

Canvas* CanvasOf(const SceneObject& object) {
    for (const SceneObject* at = &object; at; at = at->Parent()) {
        for (auto& c : at->Components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !c->IsDestroyed() && canvas->Enabled())
                return canvas;
    }
    return nullptr;
}

}  // namespace slidekit::platform
