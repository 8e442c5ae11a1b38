/*
 * Computes where the nodes of a scene tree lie, from values stored relative to the parent. World
 * values are not cached: each query climbs the parents to the root and combines the local values
 * on the way. Rectangle transforms derive their size and position from anchors in the parent's
 * rectangle, or from the shared screen state when they are overlay roots. The "Within" methods do
 * the same arithmetic on a parent rectangle supplied by the caller, and the plain getters find
 * that rectangle and call them.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::platform {

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;

// Keeps angles read back in (-180, 180] and turns -0 into 0.
float Tidy(float degrees) {
    // One turn is enough for the asin and atan2 results passed in; -180 becomes 180.
    if (degrees <= -180.0f) degrees += 360.0f;
    if (degrees > 180.0f) degrees -= 360.0f;
    return degrees == 0.0f ? 0.0f : degrees;
}

}  // namespace

// Keeps the stored rotation at unit length, which the matrix and inverse code rely on. A zero
// quaternion has no direction and becomes the identity instead of a division by zero.
void Transform::SetLocalRotation(glm::quat value) {
    float len = glm::length(value);
    localRotation = len > 0.0f ? value / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

Transform* Transform::Parent() const {
    auto* object = GetSceneObject();
    if (!object || !object->Parent()) return nullptr;
    return &object->Parent()->GetTransform();
}

// Translation * rotation * scale: a point is scaled first, then rotated, then moved.
glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), LocalPosition());
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, LocalScale());
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    auto* p = Parent();
    return p ? p->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

// Needs a nonzero scale on every axis up to the root, since a flattened matrix has no inverse.
glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::Position() const {
    auto* p = Parent();
    return p ? p->TransformPoint(LocalPosition()) : LocalPosition();
}

// Converts into the parent's space, where the local position lives: under an unrotated parent at x
// = 10 with scale 2, world x = 14 is stored as 2.
void Transform::SetPosition(glm::vec3 world) {
    auto* p = Parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

glm::quat Transform::Rotation() const {
    auto* p = Parent();
    return p ? p->Rotation() * localRotation : localRotation;
}

// Solves parent * local = world for the local rotation, so the parent's inverse must stand on the
// left.
void Transform::SetRotation(glm::quat world) {
    auto* p = Parent();
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * world : world);
}

// Multiplies axis by axis and ignores rotation, so it is exact just while the axes line up. A
// child turned 90 degrees about z under a parent scaled (2, 1, 1) still reports (2, 1, 1), though
// its own y axis is the stretched one.
glm::vec3 Transform::LossyScale() const {
    auto* p = Parent();
    return p ? p->LossyScale() * LocalScale() : LocalScale();
}

// Turns about x first, then y, then z, all on the fixed parent axes. QuatToEuler undoes exactly
// this order, so the two must change together.
glm::quat Transform::EulerToQuat(glm::vec3 degrees) {
    glm::vec3 r = degrees * DEG_TO_RAD;
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qz * qy * qx;
}

// Returns one of several equal sets of angles, with y within -90 to 90: (0, 120, 0) comes back as
// about (180, 60, 180), the same rotation.
glm::vec3 Transform::QuatToEuler(glm::quat rotation) {
    // R = Rz * Ry * Rx; glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    float sy = -m[0][2];
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    sy = sy > 1.0f ? 1.0f : (sy < -1.0f ? -1.0f : sy);
    float x, y = std::asin(sy), z;
    // Away from y = +-90 both arguments of each atan2 carry the same positive factor cos(y), which
    // cancels out. Near it they approach 0 and the angles would be noise.
    if (std::abs(sy) < 0.99999f) {
        x = std::atan2(m[1][2], m[2][2]);
        z = std::atan2(m[0][1], m[0][0]);
    } else {
        // Gimbal lock: only x - z (or x + z) is defined; put it all in z.
        x = 0.0f;
        // With x = 30, y = 90, z = 50 this gives z = 20, and (0, 90, 20) is the same rotation.
        z = std::atan2(-m[1][0], m[1][1]);
    }
    return {Tidy(x * RAD_TO_DEG), Tidy(y * RAD_TO_DEG), Tidy(z * RAD_TO_DEG)};
}

void Transform::ReadFields(ComponentFields& fields) {
    localPosition = fields.Vec3("position", localPosition);
    if (fields.Has("quaternion")) {
        // The field holds x, y, z, w, while the glm constructor takes w first. The setter
        // normalises what was read.
        glm::vec4 q = fields.Vec4("quaternion", {0, 0, 0, 1});
        SetLocalRotation(glm::quat(q.w, q.x, q.y, q.z));
    }
    // Read after the quaternion, so the angles win when both fields are present.
    if (fields.Has("rotation")) SetLocalEulerAngles(fields.Vec3("rotation", {0, 0, 0}));
    localScale = fields.Vec3("scale", localScale);
}

// Only what differs from a new transform, so written templates stay short; the
// rotation as a quaternion, which reads back exactly.
void Transform::WriteFields(ComponentFieldWriter& fields) const {
    // The values compared here must match a new transform's, because reading leaves an omitted
    // field as it was.
    if (localPosition != glm::vec3(0.0f)) fields.Vec3("position", localPosition);
    if (localRotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
        fields.Vec4("quaternion", {localRotation.x, localRotation.y, localRotation.z, localRotation.w});
    if (localScale != glm::vec3(1.0f)) fields.Vec3("scale", localScale);
}

RectTransform* RectTransform::ParentRect() const {
    auto* p = Parent();
    return p ? dynamic_cast<RectTransform*>(p) : nullptr;
}

// Climbs through rectangle parents and stops at the first plain or missing one, below which
// anchors have nothing to refer to.
RectTransform::Rect RectTransform::GetRect() const {
    if (auto* p = ParentRect()) {
        Rect pr = p->GetRect();
        return RectWithin(&pr);
    }
    return RectWithin(nullptr);
}

// The result is in the transform's own space with the pivot at the origin. With anchors 0 to 1 in
// a parent 400 wide and a sizeDelta of -20, the width is 380, and a pivot of 0.5 puts x at -190.
// With equal anchors the size is sizeDelta alone.
RectTransform::Rect RectTransform::RectWithin(const Rect* parent) const {
    glm::vec2 size = sizeDelta;
    if (parent) {
        size = (anchorMax - anchorMin) * glm::vec2(parent->width, parent->height) + sizeDelta;
    } else if (overlayRoot && !Parent()) {
        // The screen size is in pixels and the rectangle in scaled units: 1920 pixels at scale 2
        // are 960 units. sizeDelta plays no part here.
        size = glm::vec2(static_cast<float>(Screen().width), static_cast<float>(Screen().height)) / OverlayScale();
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// The first usable source in component order decides. A source that is also a behaviour counts
// just while enabled; without one the scale is 1.
float RectTransform::OverlayScale() const {
    auto* object = GetSceneObject();
    if (!overlayRoot || !object || object->Parent()) return 1.0f;
    for (auto& c : object->Components()) {
        auto* source = dynamic_cast<const ScreenScaleSource*>(c.get());
        auto* behaviour = dynamic_cast<const Behaviour*>(c.get());
        if (source && !c->IsDestroyed() && (!behaviour || behaviour->Enabled())) return source->ScreenScale();
    }
    return 1.0f;
}

// Subtracts the offset from the finished position, so the anchor formula stands in
// LocalPositionWithin alone.
glm::vec2 RectTransform::AnchorReference() const {
    auto* p = ParentRect();
    if (!p) return {0.0f, 0.0f};
    Rect pr = p->GetRect();
    return glm::vec2(LocalPositionWithin(&pr)) - anchoredPosition;
}

glm::vec3 RectTransform::LocalPosition() const {
    if (auto* p = ParentRect()) {
        Rect pr = p->GetRect();
        return LocalPositionWithin(&pr);
    }
    return LocalPositionWithin(nullptr);
}

glm::vec3 RectTransform::LocalPositionWithin(const Rect* parent) const {
    // An overlay root sits at the screen's centre, whatever its anchors say, unless the caller
    // supplies a rectangle.
    if (overlayRoot && !Parent() && !parent)
        return {Screen().width * 0.5f, Screen().height * 0.5f, localPosition.z};
    glm::vec2 reference(0.0f);
    if (parent) {
        glm::vec2 origin(parent->x, parent->y), size(parent->width, parent->height);
        glm::vec2 low = origin + anchorMin * size;
        glm::vec2 high = origin + anchorMax * size;
        // The reference lies between the two anchor points at the pivot's fraction. In a parent
        // from x = -200 to 200, both anchors at 1 give 200, and an anchoredPosition of -30 then
        // places the object at 170.
        reference = low + (high - low) * pivot;
    }
    glm::vec2 xy = reference + anchoredPosition;
    return {xy.x, xy.y, localPosition.z};
}

void RectTransform::SetLocalPosition(glm::vec3 value) {
    localPosition.z = value.z;
    // The screen decides x and y of an overlay root, so just the depth is taken.
    if (overlayRoot && !Parent()) return;
    anchoredPosition = glm::vec2(value.x, value.y) - AnchorReference();
}

glm::vec2 RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint) const {
    // Intersect the view ray through the point (along z) with the rectangle's plane.
    glm::mat4 toWorld = LocalToWorldMatrix();
    glm::vec3 origin(toWorld[3]);
    glm::vec3 normal = glm::normalize(glm::vec3(toWorld[2]));
    glm::vec3 rayStart(screenPoint, 0.0f), rayDir(0.0f, 0.0f, 1.0f);
    float facing = glm::dot(normal, rayDir);
    glm::vec3 hit = rayStart;
    // Edge-on to the ray the plane has no single hit and the division would blow up, so the point
    // at z = 0 is used instead.
    if (std::abs(facing) > 1e-6f) hit = rayStart + rayDir * (glm::dot(origin - rayStart, normal) / facing);
    glm::vec3 local = InverseTransformPoint(hit);
    return {local.x, local.y};
}

void RectTransform::ReadFields(ComponentFields& fields) {
    Transform::ReadFields(fields);
    anchorMin = fields.Vec2("anchorMin", anchorMin);
    anchorMax = fields.Vec2("anchorMax", anchorMax);
    pivot = fields.Vec2("pivot", pivot);
    sizeDelta = fields.Vec2("sizeDelta", sizeDelta);
    anchoredPosition = fields.Vec2("anchoredPosition", anchoredPosition);
    overlayRoot = fields.Bool("overlayRoot", overlayRoot);
    // A position without anchoredPosition supplies the offset. WriteFields relies on this: with
    // depth 5 and a zero offset it writes just position (0, 0, 5).
    if (fields.Has("position") && !fields.Has("anchoredPosition"))
        anchoredPosition = glm::vec2(localPosition.x, localPosition.y);
}

void RectTransform::WriteFields(ComponentFieldWriter& fields) const {
    // x and y of the local position follow from the anchors; only its depth is kept.
    if (localPosition.z != 0.0f) fields.Vec3("position", {anchoredPosition.x, anchoredPosition.y, localPosition.z});
    if (localRotation != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
        fields.Vec4("quaternion", {localRotation.x, localRotation.y, localRotation.z, localRotation.w});
    if (localScale != glm::vec3(1.0f)) fields.Vec3("scale", localScale);
    if (anchorMin != glm::vec2(0.5f)) fields.Vec2("anchorMin", anchorMin);
    if (anchorMax != glm::vec2(0.5f)) fields.Vec2("anchorMax", anchorMax);
    if (pivot != glm::vec2(0.5f)) fields.Vec2("pivot", pivot);
    if (sizeDelta != glm::vec2(100.0f)) fields.Vec2("sizeDelta", sizeDelta);
    if (anchoredPosition != glm::vec2(0.0f)) fields.Vec2("anchoredPosition", anchoredPosition);
    if (overlayRoot) fields.Bool("overlayRoot", true);
}

// The one screen state shared by all layout code. Rectangles read it on each query, so a change
// shows in the next one.
ScreenInfo& Screen() {
    static ScreenInfo screen;
    return screen;
}

// Keeps the safe area's margins, not its size: at width 1000 with safeX 50 and safeWidth 900 the
// right margin is 50, so a resize to 600 gives a safeWidth of 500. Width and height must not be
// negative, as std::clamp needs ordered bounds.
void ResizeScreen(int width, int height) {
    ScreenInfo& screen = Screen();
    // The far margins must be taken before the old width and height are overwritten.
    const float right = static_cast<float>(screen.width) - screen.safeX - screen.safeWidth;
    const float top = static_cast<float>(screen.height) - screen.safeY - screen.safeHeight;
    screen.width = width;
    screen.height = height;
    screen.safeX = std::clamp(screen.safeX, 0.0f, static_cast<float>(width));
    screen.safeY = std::clamp(screen.safeY, 0.0f, static_cast<float>(height));
    screen.safeWidth = std::max(0.0f, static_cast<float>(width) - screen.safeX - std::max(0.0f, right));
    screen.safeHeight = std::max(0.0f, static_cast<float>(height) - screen.safeY - std::max(0.0f, top));
}

// Lets a walk from the root down reuse the parent's results instead of climbing the tree again for
// each node. Pass a null parentRect when the parent is not a rectangle transform, as ParentRect
// does; a plain transform gets an empty rectangle back.
TreePlacement PlaceWithin(const Transform& transform, const glm::mat4& parentToWorld,
                          const RectTransform::Rect* parentRect) {
    auto* rect = dynamic_cast<const RectTransform*>(&transform);
    if (!rect) return {{}, parentToWorld * transform.LocalMatrix()};
    return {rect->RectWithin(parentRect), parentToWorld * rect->LocalMatrixWithin(parentRect)};
}

// Same order of steps as Transform::LocalMatrix, which must stay in line with it.
glm::mat4 RectTransform::LocalMatrixWithin(const Rect* parent) const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), LocalPositionWithin(parent)) * glm::mat4_cast(localRotation);
    return glm::scale(local, LocalScale());
}

}  // namespace slidekit::platform
