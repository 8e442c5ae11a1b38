/*
 * Runs a timeline of property animations on transforms. Entries are gathered, sorted by start
 * time, while the tween is still being built; once it plays, Advance moves the clock and Seek
 * turns timeline time into eased values written to the targets. Each entry keeps the start value
 * Capture read, so Rewind can put it back between loops and every loop covers the same ground.
 * Seek only moves forward within a loop, because finished entries are skipped until Rewind resets
 * them. Killed is the final state, and the playback calls do nothing once it is reached.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace slidekit::platform {

namespace {

// An angle difference brought into (-180, 180].
float Shortest(float degrees) {
    // The remainder keeps the sign of its input, so it lies between -360 and 360 and one
    // correction is enough: 350 becomes -10, -340 becomes 20, and -180 becomes 180.
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees <= -180.0f) degrees += 360.0f;
    return degrees;
}

glm::vec3 Snap(glm::vec3 v, bool snapping) {
    return snapping ? glm::vec3(std::round(v.x), std::round(v.y), std::round(v.z)) : v;
}

int AxisOf(TweenProperty property) {
    // Falls through to 2 for any property other than X and Y, so call it only for the three
    // single-axis properties.
    return property == TweenProperty::PositionX ? 0 : property == TweenProperty::PositionY ? 1 : 2;
}

bool IsRotation(TweenProperty property) {
    return property == TweenProperty::LocalRotation || property == TweenProperty::Rotation;
}

Graphic* GraphicOf(Transform& target) {
    SceneObject* object = target.GetSceneObject();
    return object ? object->GetComponent<Graphic>() : nullptr;
}

CanvasGroup* GroupOf(Transform& target) {
    SceneObject* object = target.GetSceneObject();
    return object ? object->GetComponent<CanvasGroup>() : nullptr;
}

}  // namespace

void Tween::Add(const TweenSpec& spec, float at) {
    if (state != State::Building) return;
    Entry entry{spec};
    entry.start = std::max(at, 0.0f);
    // The upper bound puts an entry behind those with the same start, so of two joined entries
    // writing the same property, the one added later is applied last and wins.
    auto pos = std::upper_bound(entries.begin(), entries.end(), entry.start,
                                [](float t, const Entry& e) { return t < e.start; });
    entries.insert(pos, entry);
    // An entry that ends inside the existing timeline leaves the length alone; a negative duration
    // counts as zero.
    length = std::max(length, entry.start + std::max(spec.duration, 0.0f));
}

Tween& Tween::Append(const TweenSpec& spec) {
    // Remembers the start for Join. Insert and AppendInterval leave it untouched, so a Join after
    // either still lands beside the last appended entry.
    lastStart = length;
    Add(spec, length);
    return *this;
}

Tween& Tween::Join(const TweenSpec& spec) {
    Add(spec, lastStart);
    return *this;
}

Tween& Tween::Insert(float atTime, const TweenSpec& spec) {
    Add(spec, atTime);
    return *this;
}

Tween& Tween::AppendInterval(float seconds) {
    if (state == State::Building) length += std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetLoops(int count) {
    loops = count == 0 ? 1 : count;
    return *this;
}

Tween& Tween::SetOnComplete(Callback callback) {
    onComplete = std::move(callback);
    return *this;
}

bool Tween::Targets(const Transform* transform) const {
    for (const auto& entry : entries)
        if (entry.spec.target.Is(transform)) return true;
    return false;
}

bool Tween::TargetsAlive() const {
    // One lost target is enough to end the whole tween, even if its other entries could go on; a
    // timeline of pauses alone counts as alive.
    for (const auto& entry : entries)
        if (!entry.spec.target) return false;
    return true;
}

void Tween::Capture(Entry& entry, Transform& target) {
    entry.captured = true;
    switch (entry.spec.property) {
    case TweenProperty::LocalPosition: entry.from = target.LocalPosition(); break;
    case TweenProperty::Position:
    case TweenProperty::PositionX:
    case TweenProperty::PositionY:
    case TweenProperty::PositionZ: entry.from = target.Position(); break;
    case TweenProperty::LocalScale: entry.from = target.LocalScale(); break;
    case TweenProperty::LocalRotation: entry.from = target.LocalEulerAngles(); break;
    case TweenProperty::Rotation: entry.from = target.EulerAngles(); break;
    case TweenProperty::SizeDelta:
        if (auto* rect = dynamic_cast<RectTransform*>(&target)) entry.from = glm::vec3(rect->SizeDelta(), 0.0f);
        break;
    case TweenProperty::Color:
        if (auto* graphic = GraphicOf(target)) {
            entry.from = glm::vec3(graphic->color);
            entry.fromAlpha = graphic->color.a;
        }
        break;
    case TweenProperty::Alpha:
        // The canvas group comes before the graphic here and in Apply; the two orders must match,
        // or the start value would be read from one object and written to another.
        if (auto* group = GroupOf(target))
            entry.from.x = group->alpha;
        else if (auto* graphic = GraphicOf(target))
            entry.from.x = graphic->color.a;
        break;
    }
    entry.fromRotation = target.Rotation();
    if (IsRotation(entry.spec.property) && entry.spec.rotateMode == RotateMode::Fast) {
        // The shortest way: an end angle equal to the start modulo 360 means no turn.
        glm::vec3 to = entry.spec.endValue;
        // Rewrites the end angle so that plain interpolation takes the short way: from 350 to 10
        // the difference -340 becomes 20, and the end becomes 370. This relies on the start value
        // just captured, and later loops reuse the result.
        for (int i = 0; i < 3; ++i) to[i] = entry.from[i] + Shortest(to[i] - entry.from[i]);
        entry.spec.endValue = to;
    }
}

void Tween::Apply(Entry& entry, Transform& target, float eased) {
    const TweenSpec& spec = entry.spec;
    glm::vec3 value = entry.from + (spec.endValue - entry.from) * eased;
    switch (spec.property) {
    case TweenProperty::LocalPosition: target.SetLocalPosition(Snap(value, spec.snapping)); break;
    case TweenProperty::Position: target.SetPosition(Snap(value, spec.snapping)); break;
    case TweenProperty::PositionX:
    case TweenProperty::PositionY:
    case TweenProperty::PositionZ: {
        int axis = AxisOf(spec.property);
        // Reads the position afresh at each step, so entries moving the other axes, or code
        // setting them, are not overwritten.
        glm::vec3 now = target.Position();
        now[axis] = spec.snapping ? std::round(value[axis]) : value[axis];
        target.SetPosition(now);
        break;
    }
    case TweenProperty::LocalScale: target.SetLocalScale(Snap(value, spec.snapping)); break;
    case TweenProperty::LocalRotation:
    case TweenProperty::Rotation:
        if (spec.rotateMode == RotateMode::WorldAxisAdd || spec.rotateMode == RotateMode::LocalAxisAdd) {
            // Here the end value is itself the turn to add, not an angle to arrive at, so it is
            // scaled directly: 90 degrees at an eased 0.5 adds 45. At 0 nothing is added and the
            // captured rotation returns. Both rotation properties set the world rotation in these
            // modes.
            glm::quat added = Transform::EulerToQuat(Snap(spec.endValue * eased, spec.snapping));
            target.SetRotation(spec.rotateMode == RotateMode::WorldAxisAdd ? added * entry.fromRotation
                                                                           : entry.fromRotation * added);
        } else if (spec.property == TweenProperty::LocalRotation) {
            target.SetLocalEulerAngles(Snap(value, spec.snapping));
        } else {
            target.SetEulerAngles(Snap(value, spec.snapping));
        }
        break;
    case TweenProperty::SizeDelta:
        if (auto* rect = dynamic_cast<RectTransform*>(&target)) {
            glm::vec3 v = Snap(value, spec.snapping);
            rect->SetSizeDelta({v.x, v.y});
        }
        break;
    case TweenProperty::Color:
        if (auto* graphic = GraphicOf(target))
            graphic->color = glm::vec4(value, entry.fromAlpha + (spec.endAlpha - entry.fromAlpha) * eased);
        break;
    case TweenProperty::Alpha:
        if (auto* group = GroupOf(target))
            group->alpha = value.x;
        else if (auto* graphic = GraphicOf(target))
            graphic->color.a = value.x;
        break;
    }
}

void Tween::Seek(double t) {
    for (auto& entry : entries) {
        if (entry.start > t) break;  // entries are in order of start time
        // Without this skip, a finished entry would write its end value again on each update and
        // undo changes made to the property since.
        if (entry.state == EntryState::Done) continue;
        Transform* target = entry.spec.target.Get();
        if (!target) continue;
        // Capturing on first arrival, after earlier entries have been applied, lets a second move
        // begin where the first one ended, even when one large step reaches both.
        if (!entry.captured) Capture(entry, *target);
        float duration = entry.spec.duration;
        // Testing for a positive duration avoids a division by zero and sends such an entry
        // straight to its end.
        float progress = duration > 0.0f ? static_cast<float>(std::min((t - entry.start) / duration, 1.0)) : 1.0f;
        Apply(entry, *target, EaseValue(entry.spec.ease, progress));
        entry.state = progress >= 1.0f ? EntryState::Done : EntryState::Running;
    }
}

void Tween::Rewind() {
    rewindDue = false;
    // Latest first, so that the earliest start value is what remains: with moves 0 to 5 and then 5
    // to 10, the second restores 5 and the first then restores 0. Entries not yet captured have no
    // start value to restore.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        it->state = EntryState::Waiting;
        if (!it->captured) continue;
        if (Transform* target = it->spec.target.Get()) Apply(*it, *target, 0.0f);
    }
}

bool Tween::Advance(float dt) {
    if (state == State::Killed) return false;
    if (state != State::Playing) return true;
    if (!TargetsAlive()) {
        state = State::Killed;
        return false;
    }
    bool forever = loops < 0;
    if (rewindDue) Rewind();
    if (length <= 0.0f) {
        // Nothing to wait for: one loop per update, never a spin inside one.
        Seek(0.0);
        ++completedLoops;
        if (!forever && completedLoops >= loops) {
            Finish();
            return false;
        }
        // The rewind waits for the next update, so the end values stay in place until then.
        rewindDue = true;
        return true;
    }
    elapsed += dt;
    while (elapsed >= length) {
        // Brings the entries to the end of the loop before it is counted, so those not yet reached
        // are still captured and applied.
        Seek(length);
        ++completedLoops;
        if (!forever && completedLoops >= loops) {
            Finish();
            return false;
        }
        elapsed -= length;
        // Whole loops inside one update are skipped: each would end where it began.
        double whole = std::floor(elapsed / length);
        // With length 2 and elapsed 7, the first pass leaves 5 and one loop done; two more whole
        // loops fit, giving three done and 1 second into the next. If only three loops were asked
        // for, the branch below plays the last one to its end and finishes.
        if (whole >= 1.0) {
            if (!forever && whole >= loops - completedLoops) {
                Rewind();
                Seek(length);
                completedLoops = loops;
                Finish();
                return false;
            }
            // The sum is made in double and capped, since an endless tween with a tiny length
            // could exceed the range of int.
            completedLoops = static_cast<int>(std::min<double>(completedLoops + whole, INT_MAX));
            elapsed -= whole * length;
        }
        Rewind();
    }
    Seek(elapsed);
    return true;
}

void Tween::Finish() {
    // Killed is set before the completion runs, so a Kill, Play or Restart of this tween from the
    // callback returns at once instead of completing it twice.
    state = State::Killed;
    engine->RunCompletion(*this);
}

void Tween::Play() {
    if (state == State::Killed) return;
    state = State::Playing;
    // Resuming after a pause must not register the tween again. The first registration needs the
    // tween to be owned by a shared_ptr already, as shared_from_this requires.
    if (!registered) {
        registered = true;
        engine->Register(shared_from_this());
    }
}

void Tween::Pause() {
    if (state == State::Playing) state = State::Paused;
}

void Tween::Restart() {
    if (state == State::Killed) return;
    if (!TargetsAlive()) {
        state = State::Killed;
        return;
    }
    // Captured start values are kept, so a restart returns to where the entries first began, not
    // to where the targets are now.
    Rewind();
    elapsed = 0.0;
    completedLoops = 0;
    Play();
}

void Tween::Kill(bool complete) {
    if (state == State::Killed) return;
    // Noted before the state is overwritten: a tween that was never played is dropped without
    // jumping to its end or running its completion.
    bool played = state != State::Building;
    state = State::Killed;
    // A tween whose target is gone has nothing to complete.
    if (!complete || !played || !TargetsAlive()) return;
    // A zero-length loop may have left its entries done with the rewind still owed; without it,
    // Seek would skip them.
    if (rewindDue) Rewind();
    Seek(length);
    engine->RunCompletion(*this);
}

}  // namespace slidekit::platform
