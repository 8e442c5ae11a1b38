/*
 * Builds one tween sequence of two steps on the behaviour's own transform, starts it and hands it
 * back while it is still running. The start position and the random targets are fixed before the
 * first tween is built, so later moves of the object do not change where it goes.
 */
#include "script/api/RandomFall.h"

#include "platform/Random.h"
#include "platform/tween/TweenEngine.h"
#include "script/api/LuaBehaviourExtensions_Tween.h"
#include "script/api/ScriptCallback.h"

namespace slidekit::script {

std::shared_ptr<platform::Tween> RandomFall::Play(LuaBehaviour& behaviour, std::optional<ScriptFunction> OnComplate,
                                                  std::optional<ScriptTable> functionOwner) {
    using platform::Random;
    using platform::TweenProperty;
    platform::SceneObject* object = behaviour.Component::GetSceneObject();
    if (!platform::IsAlive(object)) return nullptr;
    platform::Transform& transform = object->GetTransform();
    glm::vec3 at = transform.Position();
    // Drawn in this order, one after the other (a seed gives the same fall).
    float up = Random::Range(1.0f, 1.5f);
    float aside = Random::Range(-1.0f, 1.0f);
    float back = Random::Range(-1.5f, -1.0f);
    glm::vec3 spin;
    // A loop rather than three constructor arguments: C++ does not fix the order in which
    // arguments are evaluated, and the draws must keep theirs.
    for (int i = 0; i < 3; ++i) spin[i] = Random::Range(90.0f, 180.0f);
    glm::vec3 settle;
    for (int i = 0; i < 3; ++i) settle[i] = Random::Range(0.0f, 10.0f);

    auto spec = [&](TweenProperty property, glm::vec3 end, float duration) {
        platform::TweenSpec s;
        s.target = &transform;
        s.property = property;
        s.endValue = end;
        s.duration = duration;
        return s;
    };
    auto fall = spec(TweenProperty::PositionY, {0.0f, -5.0f, 0.0f}, 0.5f);
    fall.ease = platform::Ease::InQuad;
    auto sequence = platform::TweenEngine::Instance().NewSequence();
    // Append begins a new step and Join runs beside it: 0 to 0.3 s is the jump, 0.3 to 0.8 s the
    // fall. From y 2 with up 1.25 the object rises to 3.25, then drops to the absolute height -5.
    sequence->Append(spec(TweenProperty::PositionY, {0.0f, at.y + up, 0.0f}, 0.3f))
        .Join(spec(TweenProperty::PositionX, {at.x + aside, 0.0f, 0.0f}, 0.3f))
        .Join(spec(TweenProperty::PositionZ, {0.0f, 0.0f, at.z + back}, 0.3f))
        .Join(spec(TweenProperty::Rotation, spin, 0.3f))
        .Append(fall)
        .Join(spec(TweenProperty::Rotation, settle, 0.5f));
    if (OnComplate) {
        sequence->SetOnComplete([function = std::move(*OnComplate), owner = std::move(functionOwner)] {
            CallLogged(function, owner ? ScriptValues{*owner} : ScriptValues{}, "tween completion");
        });
    }
    sequence->Play();
    return sequence;
}

}  // namespace slidekit::script
