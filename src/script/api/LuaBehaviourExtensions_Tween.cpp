/*
 * Lets scripts animate scene objects by the id under which a LuaBehaviour indexes them. The
 * single-tween calls all pass through Start, which looks up the object, fills a TweenSpec and
 * hands it to the tween engine; the two sequence calls read their steps from a flat Lua table
 * instead. An id without a live object makes a call do nothing. Completion wraps the optional
 * script function for both routes, and CallLogged keeps its script errors from reaching the
 * engine.
 */
#include "script/api/LuaBehaviourExtensions_Tween.h"

#include "platform/LogConsole.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenEngine.h"

namespace slidekit::script {

namespace {

using platform::TweenProperty;

// Starts one tween of the indexed object; nothing when the id is not indexed.
void Start(LuaBehaviour& behaviour, std::int32_t id, TweenProperty property, glm::vec3 end, float duration,
           bool snapping, platform::RotateMode mode, LuaBehaviourExtensions_Tween::OnComplete onComplete) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return;
    platform::TweenSpec spec;
    // Tweens are tied to the transform and not to the object; DORestart passes the same address to
    // find them again.
    spec.target = &object->GetTransform();
    spec.property = property;
    spec.endValue = end;
    spec.duration = duration;
    spec.snapping = snapping;
    spec.rotateMode = mode;
    platform::TweenEngine::Instance().To(spec)->SetOnComplete(
        LuaBehaviourExtensions_Tween::Completion(behaviour, std::move(onComplete)));
}

}  // namespace

// ScriptError also covers a function whose environment is gone by the time the tween ends, so that
// case is logged too. Other exceptions pass through.
void LuaBehaviourExtensions_Tween::CallLogged(const ScriptFunction& function, const ScriptValues& args) {
    try {
        function.Call(args);
    } catch (const ScriptError& e) {
        platform::Log::ErrorFormat("tween completion failed: {0}\n{1}", {e.what(), e.Traceback()});
    }
}

// The behaviour must already be held by a shared_ptr, since shared_from_this throws otherwise.
// Without a script function the result is an empty callback and no ownership is taken.
platform::Tween::Callback LuaBehaviourExtensions_Tween::Completion(LuaBehaviour& behaviour, OnComplete onComplete) {
    if (!onComplete) return {};
    // The behaviour is kept so its bound table can be read when the tween ends.
    auto owner = std::static_pointer_cast<LuaBehaviour>(behaviour.shared_from_this());
    return [owner, function = std::move(*onComplete)] {
        // Read when the tween ends, not when it starts, so the script receives the table bound at
        // that moment, or nil if there is none.
        const auto& table = owner->luaScript();
        CallLogged(function, {table ? ScriptValue(*table) : ScriptValue()});
    };
}

// Covers the object and its direct children, not deeper levels.
void LuaBehaviourExtensions_Tween::DORestart(LuaBehaviour& behaviour, std::int32_t id) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return;
    auto restart = [](platform::SceneObject& o) {
        // Running tweens on the transform are killed first, so they do not compete with the
        // restarted animations over the same values.
        platform::TweenEngine::Instance().KillTweensOf(&o.GetTransform(), false);
        for (auto* animation : o.GetComponents<platform::TweenAnimation>()) animation->Restart();
    };
    restart(*object);
    for (int i = 0; i < object->ChildCount(); ++i) restart(*object->GetChild(i));
}

void LuaBehaviourExtensions_Tween::DOLocalMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                               float duration, bool snapping, OnComplete onComplete) {
    Start(behaviour, id, TweenProperty::LocalPosition, {x, y, z}, duration, snapping, platform::RotateMode::Fast,
          std::move(onComplete));
}

void LuaBehaviourExtensions_Tween::DOMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                          float duration, bool snapping, OnComplete onComplete) {
    Start(behaviour, id, TweenProperty::Position, {x, y, z}, duration, snapping, platform::RotateMode::Fast,
          std::move(onComplete));
}

void LuaBehaviourExtensions_Tween::DOScale(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                           float duration, OnComplete onComplete) {
    // Scaling offers scripts no snapping option, so false is passed.
    Start(behaviour, id, TweenProperty::LocalScale, {x, y, z}, duration, false, platform::RotateMode::Fast,
          std::move(onComplete));
}

void LuaBehaviourExtensions_Tween::DOLocalRotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                                 float duration, platform::RotateMode rotateMode,
                                                 OnComplete onComplete) {
    Start(behaviour, id, TweenProperty::LocalRotation, {x, y, z}, duration, false, rotateMode, std::move(onComplete));
}

void LuaBehaviourExtensions_Tween::DORotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                            float duration, platform::RotateMode rotateMode, OnComplete onComplete) {
    Start(behaviour, id, TweenProperty::Rotation, {x, y, z}, duration, false, rotateMode, std::move(onComplete));
}

void LuaBehaviourExtensions_Tween::DOSizeDelta(LuaBehaviour& behaviour, std::int32_t id, float x, float y,
                                               float duration, bool snapping, OnComplete onComplete) {
    platform::RectTransform* rect = nullptr;
    // The rect serves as a check alone: an object without a RectTransform has no size to tween.
    // Start looks the object up again by id.
    if (!behaviour.TryGetComponent(id, rect)) return;
    Start(behaviour, id, TweenProperty::SizeDelta, {x, y, 0.0f}, duration, snapping, platform::RotateMode::Fast,
          std::move(onComplete));
}

// `stages` holds pairs of scale factor and duration. {1.2, 0.1, 1, 0.05} scales to 1.2 in 0.1 and
// then to 1 in 0.05.
void LuaBehaviourExtensions_Tween::DOScaleSequence(LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& stages,
                                                   float startX, float startY, float startZ, int loops,
                                                   OnComplete onComplete) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return;
    object->GetTransform().SetLocalScale({startX, startY, startZ});
    std::int64_t n = stages.Length();
    // Three entries would leave a factor without a duration, so they are logged and no sequence is
    // made. An empty table passes and plays a sequence without steps.
    if (n % 2 != 0) {
        platform::Log::Error(object->Name() + " DOPupup stages.length 必须是二的倍数");
        return;
    }
    auto sequence = platform::TweenEngine::Instance().NewSequence();
    // Lua tables count from 1, so k is 1, 3, 5 and the duration sits at k + 1. GetFloat gives 0
    // for an entry that is not a number.
    for (std::int64_t k = 1; k <= n; k += 2) {
        float factor = stages.GetFloat(k);
        platform::TweenSpec spec;
        spec.target = &object->GetTransform();
        spec.property = TweenProperty::LocalScale;
        // One factor fills all three axes, so the stages scale uniformly even if the start scale
        // was not.
        spec.endValue = glm::vec3(factor);
        spec.duration = stages.GetFloat(k + 1);
        sequence->Append(spec);
    }
    sequence->SetLoops(loops).SetOnComplete(Completion(behaviour, std::move(onComplete)));
    sequence->Play();
}

// `stages` holds groups of five: x, y, z, duration, delay. {0, 50, 0, 0.3, 0.1} waits 0.1 and then
// moves to (0, 50, 0) in 0.3. Callers must expect null, which is returned for an object that is
// not alive and for a length that is not a multiple of five.
std::shared_ptr<platform::Tween> LuaBehaviourExtensions_Tween::DOLocalMoveSequence(
    LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& stages, float startX, float startY, float startZ,
    int loops, OnComplete onComplete) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return nullptr;
    object->GetTransform().SetLocalPosition({startX, startY, startZ});
    std::int64_t n = stages.Length();
    if (n % 5 != 0) {
        platform::Log::Error(object->Name() + " DOPupup stages.length 必须是5的倍数");
        return nullptr;
    }
    auto sequence = platform::TweenEngine::Instance().NewSequence();
    for (std::int64_t k = 1; k <= n; k += 5) {
        platform::TweenSpec spec;
        spec.target = &object->GetTransform();
        spec.property = TweenProperty::LocalPosition;
        spec.endValue = {stages.GetFloat(k), stages.GetFloat(k + 1), stages.GetFloat(k + 2)};
        spec.duration = stages.GetFloat(k + 3);
        // The delay comes last in its group but is appended first, so it is spent before the move
        // it belongs to.
        sequence->AppendInterval(stages.GetFloat(k + 4)).Append(spec);
    }
    sequence->SetLoops(loops).SetOnComplete(Completion(behaviour, std::move(onComplete)));
    sequence->Play();
    return sequence;
}

}  // namespace slidekit::script
