#pragma once
// Moving, turning and scaling a behaviour's indexed objects, and their place
// among their siblings. Positions and rotations are in world space unless the
// name says local; the scale is always the local one. Euler angles are degrees
// (turned about z, then y, then x, as every rotation of the engine). Getters
// return their values (zeros for an id that is not indexed).
#include <cstdint>

#include "script/LuaBehaviour.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Transform {
public:
    static void SetAsLastSibling(LuaBehaviour& behaviour, std::int32_t id);
    static void SetAsFirstSibling(LuaBehaviour& behaviour, std::int32_t id);
    // An index out of range is clamped to the first or last place.
    static void SetSiblingIndex(LuaBehaviour& behaviour, std::int32_t id, std::int32_t index);
    static void SetPosition(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z);
    static void SetScale(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z);
    static void SetRotation(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float w);
    static void SetRotationEuler(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z);
    static void SetLocalPosition(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z);
    static void SetLocalRotation(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z, float w);
    static void SetLocalRotationEuler(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z);
    static void GetPosition(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y, float& z);
    static void GetScale(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y, float& z);
    static void GetRotation(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y, float& z, float& w);
    static void GetLocalPosition(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y, float& z);
    static void GetLocalRotation(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y, float& z, float& w);
};

// The rectangle of an indexed object. Local positions of a rectangle are its
// pivot's offset from its parent's reference point (docs/scripting.md).
class LuaBehaviourExtensions_RectTransform {
public:
    // The rectangle's local point under a screen point, for overlay UI (no camera).
    static void ScreenPointToLocalPointInRectangle(LuaBehaviour& behaviour, std::int32_t id, float screenX,
                                                   float screenY, float& x, float& y);
    // Its current width and height (anchors and size delta resolved).
    static void GetWidthHeight(LuaBehaviour& behaviour, std::int32_t id, float& width, float& height);
    static void SetSizeDelta(LuaBehaviour& behaviour, std::int32_t id, float width, float height);
    static void SetPivot(LuaBehaviour& behaviour, std::int32_t id, float x, float y);
    static void GetPivot(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y);
};

}  // namespace slidekit::script
