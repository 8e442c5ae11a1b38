/*
 * Moves, turns, scales and reorders indexed objects and reads their values back, looking the id up
 * afresh on each call. A lookup that gives null ends the call quietly: a setter changes nothing,
 * and a getter leaves its reference arguments as they were, so the caller has to give them a value
 * beforehand. Sibling order goes through the object, positions and rotations through its
 * transform, and the rectangle calls through its RectTransform component.
 */
#include "script/api/LuaBehaviourExtensions_Transform.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Transform.h"
#include "script/api/Lookup.h"

namespace slidekit::script {

namespace {

using platform::Transform;

// Null when the lookup finds no object. The pointer is borrowed from the object, so use it at once
// and do not store it.
Transform* TransformOf(LuaBehaviour& behaviour, std::int32_t id) {
    auto* object = lookup::Object(behaviour, id);
    return object ? &object->GetTransform() : nullptr;
}

void Out(glm::vec3 v, float& x, float& y, float& z) { x = v.x, y = v.y, z = v.z; }
// Gives the parts in the order x, y, z, w, the same order the rotation setters take, so a rotation
// that was read can be passed straight back.
void Out(glm::quat q, float& x, float& y, float& z, float& w) { x = q.x, y = q.y, z = q.z, w = q.w; }

}  // namespace

void LuaBehaviourExtensions_Transform::SetAsLastSibling(LuaBehaviour& behaviour, std::int32_t id) {
    if (auto* object = lookup::Object(behaviour, id)) object->SetAsLastSibling();
}

void LuaBehaviourExtensions_Transform::SetAsFirstSibling(LuaBehaviour& behaviour, std::int32_t id) {
    if (auto* object = lookup::Object(behaviour, id)) object->SetAsFirstSibling();
}

void LuaBehaviourExtensions_Transform::SetSiblingIndex(LuaBehaviour& behaviour, std::int32_t id, std::int32_t index) {
    if (auto* object = lookup::Object(behaviour, id)) object->SetSiblingIndex(index);
}

void LuaBehaviourExtensions_Transform::SetPosition(LuaBehaviour& behaviour, std::int32_t id, float x, float y,
                                                   float z) {
    if (auto* t = TransformOf(behaviour, id)) t->SetPosition({x, y, z});
}

void LuaBehaviourExtensions_Transform::SetScale(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z) {
    if (auto* t = TransformOf(behaviour, id)) t->SetLocalScale({x, y, z});
}

void LuaBehaviourExtensions_Transform::SetRotation(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                                   float w) {
    // glm's constructor takes w first, while scripts pass it last. The identity arrives as (0, 0,
    // 0, 1) and becomes quat(1, 0, 0, 0); in script order the same numbers would mean a half turn
    // about z.
    if (auto* t = TransformOf(behaviour, id)) t->SetRotation(glm::quat(w, x, y, z));
}

// No getter here returns Euler angles: what is set this way is read back through GetRotation as a
// quaternion.
void LuaBehaviourExtensions_Transform::SetRotationEuler(LuaBehaviour& behaviour, std::int32_t id, float x, float y,
                                                        float z) {
    if (auto* t = TransformOf(behaviour, id)) t->SetEulerAngles({x, y, z});
}

void LuaBehaviourExtensions_Transform::SetLocalPosition(LuaBehaviour& behaviour, std::int32_t id, float x, float y,
                                                        float z) {
    if (auto* t = TransformOf(behaviour, id)) t->SetLocalPosition({x, y, z});
}

void LuaBehaviourExtensions_Transform::SetLocalRotation(LuaBehaviour& behaviour, std::int32_t id, float x, float y,
                                                        float z, float w) {
    // w goes first for glm, as in SetRotation.
    if (auto* t = TransformOf(behaviour, id)) t->SetLocalRotation(glm::quat(w, x, y, z));
}

void LuaBehaviourExtensions_Transform::SetLocalRotationEuler(LuaBehaviour& behaviour, std::int32_t id, float x,
                                                             float y, float z) {
    if (auto* t = TransformOf(behaviour, id)) t->SetLocalEulerAngles({x, y, z});
}

void LuaBehaviourExtensions_Transform::GetPosition(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y,
                                                   float& z) {
    if (auto* t = TransformOf(behaviour, id)) Out(t->Position(), x, y, z);
}

// Reads the same local scale that SetScale writes, so a script can read, change and set it without
// the parents' scale entering into it.
void LuaBehaviourExtensions_Transform::GetScale(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y,
                                                float& z) {
    if (auto* t = TransformOf(behaviour, id)) Out(t->LocalScale(), x, y, z);
}

void LuaBehaviourExtensions_Transform::GetRotation(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y,
                                                   float& z, float& w) {
    if (auto* t = TransformOf(behaviour, id)) Out(t->Rotation(), x, y, z, w);
}

void LuaBehaviourExtensions_Transform::GetLocalPosition(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y,
                                                        float& z) {
    if (auto* t = TransformOf(behaviour, id)) Out(t->LocalPosition(), x, y, z);
}

void LuaBehaviourExtensions_Transform::GetLocalRotation(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y,
                                                        float& z, float& w) {
    if (auto* t = TransformOf(behaviour, id)) Out(t->LocalRotation(), x, y, z, w);
}

void LuaBehaviourExtensions_RectTransform::ScreenPointToLocalPointInRectangle(LuaBehaviour& behaviour,
                                                                              std::int32_t id, float screenX,
                                                                              float screenY, float& x, float& y) {
    // An object without a RectTransform is treated like an unknown id, so x and y stay untouched.
    if (auto* rect = lookup::Get<platform::RectTransform>(behaviour, id)) {
        glm::vec2 local = rect->ScreenPointToLocalPoint({screenX, screenY});
        x = local.x, y = local.y;
    }
}

void LuaBehaviourExtensions_RectTransform::GetWidthHeight(LuaBehaviour& behaviour, std::int32_t id, float& width,
                                                          float& height) {
    if (auto* rect = lookup::Get<platform::RectTransform>(behaviour, id)) {
        // This is the resolved rectangle, which differs from the size delta once anchors stretch
        // it, so the result is not in general a value to pass back to SetSizeDelta.
        auto r = rect->GetRect();
        width = r.width, height = r.height;
    }
}

void LuaBehaviourExtensions_RectTransform::SetSizeDelta(LuaBehaviour& behaviour, std::int32_t id, float width,
                                                        float height) {
    if (auto* rect = lookup::Get<platform::RectTransform>(behaviour, id)) rect->SetSizeDelta({width, height});
}

void LuaBehaviourExtensions_RectTransform::SetPivot(LuaBehaviour& behaviour, std::int32_t id, float x, float y) {
    if (auto* rect = lookup::Get<platform::RectTransform>(behaviour, id)) rect->SetPivot({x, y});
}

void LuaBehaviourExtensions_RectTransform::GetPivot(LuaBehaviour& behaviour, std::int32_t id, float& x, float& y) {
    if (auto* rect = lookup::Get<platform::RectTransform>(behaviour, id)) {
        glm::vec2 p = rect->Pivot();
        x = p.x, y = p.y;
    }
}

}  // namespace slidekit::script
