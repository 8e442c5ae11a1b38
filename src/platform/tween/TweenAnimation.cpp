/*
 * Plays one configured animation on the component's own object by building a timeline of a pause
 * and one entry and giving it to the shared tween engine. The settings are read from and written
 * to named fields. Play replaces the current tween, and the first play records the start value
 * that Restart puts back before playing again. Because the entry is a copy of the settings,
 * changes to them take effect at the next Play.
 */
#include "platform/tween/TweenAnimation.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenEngine.h"

namespace slidekit::platform {

namespace {

// One row of a table used both ways: ReadFields looks up the property by name, WriteFields the
// name by property.
struct PropertyName {
    std::string_view name;
    TweenProperty property;
};
// The names follow the script functions (DOLocalMove, DOMove, ...).
constexpr std::array<PropertyName, 6> PROPERTIES = {{
    {"localMove", TweenProperty::LocalPosition},
    {"move", TweenProperty::Position},
    {"scale", TweenProperty::LocalScale},
    {"localRotate", TweenProperty::LocalRotation},
    {"rotate", TweenProperty::Rotation},
    {"sizeDelta", TweenProperty::SizeDelta},
}};

std::string PropertyNames() {
    std::string names;
    for (const auto& p : PROPERTIES) names += (names.empty() ? "\"" : ", \"") + std::string(p.name) + "\"";
    return names;
}

}  // namespace

// Each setting is its own fallback, so reading changes only what the fields give. Bad names and
// modes throw std::invalid_argument; settings read before the throw are already stored.
void TweenAnimation::ReadFields(ComponentFields& fields) {
    if (fields.Has("property")) {
        std::string name = fields.String("property", "");
        bool known = false;
        for (const auto& p : PROPERTIES)
            if (p.name == name) {
                settings.property = p.property;
                known = true;
            }
        if (!known) throw std::invalid_argument("field 'property' must be one of " + PropertyNames() + ", got \"" + name + "\"");
    }
    settings.to = fields.Vec3("to", settings.to);
    settings.duration = fields.Float("duration", settings.duration);
    settings.delay = fields.Float("delay", settings.delay);
    if (fields.Has("ease")) {
        std::string name = fields.String("ease", "");
        auto ease = EaseByName(name);
        if (!ease) throw std::invalid_argument("field 'ease' must name an easing curve (\"Linear\", \"OutQuad\", ...), got \"" + name + "\"");
        settings.ease = *ease;
    }
    settings.loops = fields.Int("loops", settings.loops);
    settings.snapping = fields.Bool("snapping", settings.snapping);
    int mode = fields.Int("rotateMode", static_cast<int>(settings.rotateMode));
    // Checked before the cast, as only 0 to 3 are enumerators of RotateMode.
    if (mode < 0 || mode > 3) throw std::invalid_argument("field 'rotateMode' must be 0, 1, 2 or 3, got " + std::to_string(mode));
    settings.rotateMode = static_cast<RotateMode>(mode);
    settings.autoPlay = fields.Bool("autoPlay", settings.autoPlay);
}

void TweenAnimation::WriteFields(ComponentFieldWriter& fields) const {
    for (const auto& p : PROPERTIES)
        if (p.property == settings.property) fields.String("property", std::string(p.name));
    fields.Vec3("to", settings.to);
    fields.Float("duration", settings.duration);
    fields.Float("delay", settings.delay);
    fields.String("ease", std::string(EaseName(settings.ease)));
    fields.Int("loops", settings.loops);
    fields.Bool("snapping", settings.snapping);
    fields.Int("rotateMode", static_cast<int>(settings.rotateMode));
    fields.Bool("autoPlay", settings.autoPlay);
}

void TweenAnimation::RecordStart(Transform& target) {
    startRecorded = true;
    // World moves record the local position too, so a restored object keeps its place relative to
    // its parent even if the parent has moved since.
    startValue = target.LocalPosition();
    // Kept as a quaternion, which puts the rotation back without a detour through Euler angles.
    startRotation = target.LocalRotation();
    if (settings.property == TweenProperty::LocalScale) startValue = target.LocalScale();
    if (auto* rect = dynamic_cast<RectTransform*>(&target); rect && settings.property == TweenProperty::SizeDelta)
        startValue = glm::vec3(rect->SizeDelta(), 0.0f);
}

void TweenAnimation::RestoreStart(Transform& target) const {
    switch (settings.property) {
    case TweenProperty::LocalScale: target.SetLocalScale(startValue); break;
    case TweenProperty::LocalRotation:
    case TweenProperty::Rotation: target.SetLocalRotation(startRotation); break;
    case TweenProperty::SizeDelta:
        if (auto* rect = dynamic_cast<RectTransform*>(&target)) rect->SetSizeDelta({startValue.x, startValue.y});
        break;
    // The position properties, local and world, share the recorded local position.
    default: target.SetLocalPosition(startValue); break;
    }
}

void TweenAnimation::Play() {
    auto* object = Component::GetSceneObject();
    if (!IsAlive(object)) return;
    Transform& target = object->GetTransform();
    if (tween) tween->Kill();
    // Recorded on the first play only; a later play may begin halfway through the animation, and
    // its value would be the wrong one to restore.
    if (!startRecorded) RecordStart(target);
    TweenSpec spec;
    spec.target = &target;
    spec.property = settings.property;
    spec.endValue = settings.to;
    spec.duration = settings.duration;
    spec.ease = settings.ease;
    spec.snapping = settings.snapping;
    spec.rotateMode = settings.rotateMode;
    tween = TweenEngine::Instance().NewSequence();
    // The delay is part of the timeline, so it repeats with each loop: delay 0.5, duration 1 and 2
    // loops finish after 3 s. The entry reads its start value once the first delay has passed.
    tween->AppendInterval(settings.delay).Append(spec).SetLoops(settings.loops);
    tween->Play();
}

void TweenAnimation::Restart() {
    auto* object = Component::GetSceneObject();
    if (!IsAlive(object)) return;
    if (tween) tween->Kill();
    // Must come before Play, whose new tween takes its start value from the object as it then
    // stands.
    if (startRecorded) RestoreStart(object->GetTransform());
    Play();
}

void TweenAnimation::OnStart() {
    // A tween already started by an earlier Play call is left running.
    if (settings.autoPlay && !tween) Play();
}

void TweenAnimation::OnRemoved() {
    // The engine shares ownership of a playing tween, so dropping the component's pointer alone
    // would not stop it.
    if (tween) tween->Kill();
}

}  // namespace slidekit::platform
