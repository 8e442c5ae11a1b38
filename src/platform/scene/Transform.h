#pragma once
// Placement of a scene object. Every object has a Transform (a RectTransform for
// UI objects). World values are derived through the parents.
//
// Euler angles are in degrees and applied about the fixed axes X, then Y, then
// Z: rotation = Rz * Ry * Rx. Angles read back lie in (-180, 180].
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/Component.h"

namespace slidekit::platform {

// A component on an overlay root that says how many screen pixels one unit of
// that root covers (a canvas scaler). The root's rectangle is the screen divided
// by it, so what is laid out inside follows the screen's aspect ratio.
class ScreenScaleSource {
public:
    virtual ~ScreenScaleSource() = default;
    // Positive and finite.
    virtual float ScreenScale() const = 0;
};

class Transform : public ComponentOf<Transform> {
public:
    virtual glm::vec3 LocalPosition() const { return localPosition; }
    virtual void SetLocalPosition(glm::vec3 value) { localPosition = value; }
    glm::quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(glm::quat value);
    virtual glm::vec3 LocalScale() const { return localScale; }
    void SetLocalScale(glm::vec3 value) { localScale = value; }
    glm::vec3 LocalEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
    // The product of the scales up the chain (exact without skew).
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    // The parent object's transform, or null at a root.
    Transform* Parent() const;

    static glm::quat EulerToQuat(glm::vec3 degrees);
    static glm::vec3 QuatToEuler(glm::quat rotation);

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

protected:
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
};

// A rectangle in the parent's rectangle. Its size and the x, y of its local
// position follow from the anchors and the parent's rectangle:
//   size      = (anchorMax - anchorMin) * parentSize + sizeDelta
//   local x,y = lerp(anchorMin corner, anchorMax corner, pivot) + anchoredPosition
// A root marked overlayRoot (the root of an overlay canvas) covers the screen
// and sits at its centre; with an enabled ScreenScaleSource on it, its rectangle
// is the screen's size divided by that scale and its own scale is multiplied by
// it, so world units stay screen pixels. Any other root without a rectangle
// parent measures sizeDelta and sits at anchoredPosition.
class RectTransform : public ComponentOf<RectTransform, Transform> {
public:
    // x, y: lower-left corner relative to the pivot, in local units.
    struct Rect {
        float x, y, width, height;
    };

    glm::vec2 AnchorMin() const { return anchorMin; }
    void SetAnchorMin(glm::vec2 v) { anchorMin = v; }
    glm::vec2 AnchorMax() const { return anchorMax; }
    void SetAnchorMax(glm::vec2 v) { anchorMax = v; }
    glm::vec2 Pivot() const { return pivot; }
    void SetPivot(glm::vec2 v) { pivot = v; }
    glm::vec2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(glm::vec2 v) { sizeDelta = v; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(glm::vec2 v) { anchoredPosition = v; }
    bool OverlayRoot() const { return overlayRoot; }
    void SetOverlayRoot(bool v) { overlayRoot = v; }
    // Screen pixels per unit of an overlay root (1 for any other rectangle).
    float OverlayScale() const;
    glm::vec3 LocalScale() const override { return localScale * OverlayScale(); }

    Rect GetRect() const;
    glm::vec3 LocalPosition() const override;
    // GetRect and LocalPosition for a caller that walks down the tree and knows
    // the parent's rectangle (null when the parent has none).
    Rect RectWithin(const Rect* parent) const;
    glm::vec3 LocalPositionWithin(const Rect* parent) const;
    // The local matrix (position, rotation, scale) for such a caller.
    glm::mat4 LocalMatrixWithin(const Rect* parent) const;
    void SetLocalPosition(glm::vec3 value) override;

    // The point of this rectangle's local plane under a screen point, for UI
    // drawn in screen space with no camera (screen pixels are world units).
    glm::vec2 ScreenPointToLocalPoint(glm::vec2 screenPoint) const;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;

private:
    RectTransform* ParentRect() const;
    glm::vec2 AnchorReference() const;  // where the pivot sits when anchoredPosition is 0

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};
    glm::vec2 anchoredPosition{0.0f};
    bool overlayRoot = false;
};

// Where a walk down the tree (drawing, hit-testing) places a transform: its rectangle
// within the parent's (empty for a transform without one) and its local-to-world matrix.
struct TreePlacement {
    RectTransform::Rect rect{};
    glm::mat4 toWorld{1.0f};
};
TreePlacement PlaceWithin(const Transform& transform, const glm::mat4& parentToWorld,
                          const RectTransform::Rect* parentRect);

// The screen the game draws on.
struct ScreenInfo {
    int width = 1080;
    int height = 1920;
    // Safe area: x, y, width, height in pixels.
    float safeX = 0, safeY = 0, safeWidth = 1080, safeHeight = 1920;
};
ScreenInfo& Screen();
// Gives the screen a new size (a resized window); the safe area keeps its
// distances from the screen's edges, clamped to the new size.
void ResizeScreen(int width, int height);

}  // namespace slidekit::platform
