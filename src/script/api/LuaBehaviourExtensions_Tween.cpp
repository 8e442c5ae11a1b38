/*
 * Turns script calls into tweens run by the shared TweenEngine. The single-step calls check what
 * their property needs and go through Start, which fills a TweenSpec, hands it to the engine and
 * attaches the completion. The two sequence calls look the object up themselves, put it at its
 * start value and append one spec for each stage. Completion wraps the script function for both
 * paths.
 */
#include "script/api/LuaBehaviourExtensions_Tween.h"

#include "platform/LogConsole.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "script/api/ScriptCallback.h"

namespace slidekit::script {

namespace {

using platform::TweenProperty;

using Handle = LuaBehaviourExtensions_Tween::Handle;

// Starts one tween of the indexed object; nothing when the id is not indexed.
Handle Start(LuaBehaviour& behaviour, std::int32_t id, TweenProperty property, glm::vec3 end, float duration,
             bool snapping, platform::RotateMode mode, LuaBehaviourExtensions_Tween::OnComplete onComplete,
             float endAlpha = 1.0f) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    // Comes before the first use of the object, since the lookup may give nothing usable.
    if (!platform::IsAlive(object)) return nullptr;
    platform::TweenSpec spec;
    // The transform is the target even for size, alpha and colour tweens, so DORestart, which
    // kills by transform, reaches those as well.
    spec.target = &object->GetTransform();
    spec.property = property;
    spec.endValue = end;
    spec.duration = duration;
    spec.snapping = snapping;
    spec.rotateMode = mode;
    // Only DOColor passes its own value, because endValue has three components and a colour needs
    // a fourth; the other tweens carry 1.
    spec.endAlpha = endAlpha;
    auto tween = platform::TweenEngine::Instance().To(spec);
    tween->SetOnComplete(LuaBehaviourExtensions_Tween::Completion(behaviour, std::move(onComplete)));
    return tween;
}

}  // namespace

platform::Tween::Callback LuaBehaviourExtensions_Tween::Completion(LuaBehaviour& behaviour, OnComplete onComplete) {
    // An empty callback instead of a wrapper around nothing, so callers can hand the result to
    // SetOnComplete without a check.
    if (!onComplete) return {};
    // The behaviour is kept so its bound table can be read when the tween ends.
    auto owner = std::static_pointer_cast<LuaBehaviour>(behaviour.shared_from_this());
    // The closure owns the behaviour and the function, so both live for as long as the callback is
    // held.
    return [owner, function = std::move(*onComplete)] { CallWithScript(*owner, function, {}, "tween completion"); };
}

// Goes one level down only: tweens on grandchildren keep running.
void LuaBehaviourExtensions_Tween::DORestart(LuaBehaviour& behaviour, std::int32_t id) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return;
    auto restart = [](platform::SceneObject& o) {
        // Killing comes before restarting, so that it cannot hit what a restarted animation sets
        // going.
        platform::TweenEngine::Instance().KillTweensOf(&o.GetTransform(), false);
        for (auto* animation : o.GetComponents<platform::TweenAnimation>()) animation->Restart();
    };
    restart(*object);
    for (int i = 0; i < object->ChildCount(); ++i) restart(*object->GetChild(i));
}

Handle LuaBehaviourExtensions_Tween::DOLocalMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                               float duration, Snapping snapping, OnComplete onComplete) {
    // Nothing is rotated here; Fast only fills the parameter that Start needs, as in the other
    // calls without a rotate mode of their own.
    return Start(behaviour, id, TweenProperty::LocalPosition, {x, y, z}, duration, snapping.value_or(false), platform::RotateMode::Fast,
          std::move(onComplete));
}

Handle LuaBehaviourExtensions_Tween::DOMove(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                          float duration, Snapping snapping, OnComplete onComplete) {
    return Start(behaviour, id, TweenProperty::Position, {x, y, z}, duration, snapping.value_or(false), platform::RotateMode::Fast,
          std::move(onComplete));
}

Handle LuaBehaviourExtensions_Tween::DOScale(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                           float duration, OnComplete onComplete) {
    return Start(behaviour, id, TweenProperty::LocalScale, {x, y, z}, duration, false, platform::RotateMode::Fast,
          std::move(onComplete));
}

// The end is three angles, not the quaternion that SetLocalRotation takes. In the two rotation
// calls the rotate mode comes from the script.
Handle LuaBehaviourExtensions_Tween::DOLocalRotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                                 float duration, platform::RotateMode rotateMode,
                                                 OnComplete onComplete) {
    return Start(behaviour, id, TweenProperty::LocalRotation, {x, y, z}, duration, false, rotateMode, std::move(onComplete));
}

Handle LuaBehaviourExtensions_Tween::DORotate(LuaBehaviour& behaviour, std::int32_t id, float x, float y, float z,
                                            float duration, platform::RotateMode rotateMode, OnComplete onComplete) {
    return Start(behaviour, id, TweenProperty::Rotation, {x, y, z}, duration, false, rotateMode, std::move(onComplete));
}

Handle LuaBehaviourExtensions_Tween::DOSizeDelta(LuaBehaviour& behaviour, std::int32_t id, float x, float y,
                                               float duration, Snapping snapping, OnComplete onComplete) {
    platform::RectTransform* rect = nullptr;
    // Start only asks for a live object, so the rectangle has to be checked here. The z of the end
    // value below is mere filler.
    if (!behaviour.TryGetComponent(id, rect)) return nullptr;
    return Start(behaviour, id, TweenProperty::SizeDelta, {x, y, 0.0f}, duration, snapping.value_or(false), platform::RotateMode::Fast,
          std::move(onComplete));
}

Handle LuaBehaviourExtensions_Tween::DOFade(LuaBehaviour& behaviour, std::int32_t id, float alpha, float duration,
                                            OnComplete onComplete) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return nullptr;
    // Either component is enough. This only tests that there is something to fade; which of the
    // two is used is settled by the tween.
    if (!object->GetComponent<platform::CanvasGroup>() && !object->GetComponent<platform::Graphic>()) return nullptr;
    // The target alpha travels in x of the end value, so fading to 0.5 passes {0.5, 0, 0}; Start's
    // endAlpha stays at its default.
    return Start(behaviour, id, TweenProperty::Alpha, {alpha, 0.0f, 0.0f}, duration, false, platform::RotateMode::Fast,
                 std::move(onComplete));
}

Handle LuaBehaviourExtensions_Tween::DOColor(LuaBehaviour& behaviour, std::int32_t id, float r, float g, float b,
                                             float a, float duration, OnComplete onComplete) {
    platform::Graphic* graphic = nullptr;
    if (!behaviour.TryGetComponent(id, graphic)) return nullptr;
    // Red, green and blue fill the end value, and alpha follows as the last argument.
    return Start(behaviour, id, TweenProperty::Color, {r, g, b}, duration, false, platform::RotateMode::Fast,
                 std::move(onComplete), a);
}

Handle LuaBehaviourExtensions_Tween::DOScaleSequence(LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& stages,
                                                   float startX, float startY, float startZ, int loops,
                                                   OnComplete onComplete) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return nullptr;
    // Done before the stages are checked, so the object is left at the start scale even when the
    // count is refused.
    object->GetTransform().SetLocalScale({startX, startY, startZ});
    std::int64_t n = stages.Length();
    // An empty table passes, since 0 is even: the sequence then has no stages but is still played
    // and returned.
    if (n % 2 != 0) {
        platform::Log::Error(object->Name() + " DOPupup stages.length 必须是二的倍数");
        return nullptr;
    }
    auto sequence = platform::TweenEngine::Instance().NewSequence();
    // Lua sequences start at 1 and each step takes a pair. With {1.2, 0.1, 1, 0.05}, n is 4: k = 1
    // scales to 1.2 over 0.1, then k = 3 scales to 1 over 0.05.
    for (std::int64_t k = 1; k <= n; k += 2) {
        float factor = stages.GetFloat(k);
        platform::TweenSpec spec;
        spec.target = &object->GetTransform();
        spec.property = TweenProperty::LocalScale;
        // One factor serves all three axes and is an absolute local scale, not a multiple of the
        // start: from (2, 2, 2), a factor of 1 ends at (1, 1, 1).
        spec.endValue = glm::vec3(factor);
        spec.duration = stages.GetFloat(k + 1);
        sequence->Append(spec);
    }
    // The completion belongs to the sequence and not to its stages, so the script is not called
    // after each stage.
    sequence->SetLoops(loops).SetOnComplete(Completion(behaviour, std::move(onComplete)));
    sequence->Play();
    return sequence;
}

Handle LuaBehaviourExtensions_Tween::DOLocalMoveSequence(
    LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& stages, float startX, float startY, float startZ,
    int loops, OnComplete onComplete) {
    platform::SceneObject* object = behaviour.GetSceneObject(id);
    if (!platform::IsAlive(object)) return nullptr;
    // As in DOScaleSequence, the start value is applied even when the stage count is refused
    // below.
    object->GetTransform().SetLocalPosition({startX, startY, startZ});
    std::int64_t n = stages.Length();
    if (n % 5 != 0) {
        platform::Log::Error(object->Name() + " DOPupup stages.length 必须是5的倍数");
        return nullptr;
    }
    auto sequence = platform::TweenEngine::Instance().NewSequence();
    // Each step takes five numbers. {0, 100, 0, 0.5, 0.2} waits 0.2 and then moves to local
    // position (0, 100, 0) over 0.5.
    for (std::int64_t k = 1; k <= n; k += 5) {
        platform::TweenSpec spec;
        spec.target = &object->GetTransform();
        spec.property = TweenProperty::LocalPosition;
        spec.endValue = {stages.GetFloat(k), stages.GetFloat(k + 1), stages.GetFloat(k + 2)};
        spec.duration = stages.GetFloat(k + 3);
        // The delay is last in the table but goes into the sequence first; appended after the
        // move, it would hold up the next stage instead of this one.
        sequence->AppendInterval(stages.GetFloat(k + 4)).Append(spec);
    }
    // Loops and completion are set before Play, so they are in place when the sequence starts.
    sequence->SetLoops(loops).SetOnComplete(Completion(behaviour, std::move(onComplete)));
    sequence->Play();
    return sequence;
}

}  // namespace slidekit::script
