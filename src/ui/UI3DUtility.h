#pragma once
// Places a 3D object in front of the main camera where a UI rectangle lies,
// sized to cover it. With d the distance and k the world height of one canvas
// unit at depth d in front of the camera, the object's world x, y are those
// of the rectangle's centre seen at depth d, its world z is d - k * width / 2
// (so a unit cube's front face is at z = d), and its scale is
// (k * width, k * height, k * width). Canvas units are taken as screen pixels.
#include <glm/vec2.hpp>

#include "platform/scene/SceneObject.h"

namespace slidekit::ui {

class UI3DUtility {
public:
    // (px, py): the rectangle's position from the canvas centre; (sx, sy): its
    // size; both in canvas units. Without a main camera, or without a canvas
    // of non-zero height, an error is logged and the object left as it was.
    static void Set3DPosition(platform::SceneObject& object, float positionX, float positionY, float sizeDeltaX,
                              float sizeDeltaY, int distance);
    // As Set3DPosition with (x, y) measured from the screen's bottom-left corner.
    static void Set3DPositionWithScreenPosition(platform::SceneObject& object, float x, float y, float sizeDeltaX,
                                                float sizeDeltaY, int distance);

    // The size of the first canvas's rectangle, taken when first asked for and
    // kept for the rest of the run (a canvas that resizes later is not seen);
    // (0, 0) while no canvas is found.
    static glm::vec2 CanvasWithHeight();
    // Forgets the kept size (a new run).
    static void Reset();
};

}  // namespace slidekit::ui
