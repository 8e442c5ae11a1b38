#pragma once
// Canvases are where UI is drawn and hit; canvas groups fade and block a subtree.
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/ObjectPath.h"

namespace slidekit::platform {

class Camera;
class RectTransform;

// The root of a piece of UI. An overlay canvas at the root of the tree covers
// the screen (one pixel is one unit); a camera canvas is seen through its world
// camera (without one it acts as an overlay). Canvases are hit and drawn by
// ascending sorting order; a nested canvas belongs to its parent's order
// unless it overrides the sorting.
class Canvas : public ComponentOf<Canvas, Behaviour> {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    ObjectPath worldCamera;        // an object with a Camera
    float planeDistance = 100.0f;  // distance of a camera canvas from its camera

    // The nearest canvas that has its own sorting (a root one or an override).
    Canvas* SortingCanvas();
    bool IsRootCanvas() const;
    Camera* WorldCamera() const;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    void OnCreate() override;
};

// Fades a subtree (alpha multiplies down the tree) and can make it ignore
// the pointer or its widgets not interactable.
class CanvasGroup : public ComponentOf<CanvasGroup, Behaviour> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;   // false: the subtree's targets are not hit
    bool ignoreParentGroups = false;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

// What the enabled canvas groups from `object` up say (stopping at one that
// ignores its parents).
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject& object);

// The nearest enabled canvas at or above `object`, or null.
Canvas* CanvasOf(const SceneObject& object);

// The point of `rect`'s local plane under a screen point, seen the way the
// pointer sees it (through the camera of a camera canvas).
glm::vec2 ScreenPointToLocal(const RectTransform& rect, glm::vec2 screen);
// The ray of a screen point for UI under `canvas`: origin and direction.
void ScreenRay(const Canvas* canvas, glm::vec2 screen, glm::vec3& origin, glm::vec3& direction);

}  // namespace slidekit::platform
