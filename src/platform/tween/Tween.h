#pragma once
// A tween: a timeline of property animations of scene transforms (and pauses),
// played by the TweenEngine in game time. A single move or scale is a timeline
// of one entry; a sequence is built with Append, Join, AppendInterval and
// Insert before it is played.
//
// - Start values: a tween made by TweenEngine::To reads its start value when it
//   is made; an entry of a sequence reads it when the sequence first reaches it.
// - Loops: `loops` plays the timeline that many times (-1, or any negative
//   number, for ever; 0 counts as 1). Each new loop restarts: the entries go
//   back to their start values, latest entry first. A timeline of zero length
//   completes at most one loop per engine update.
// - Completion: the callback runs once, after the last loop, from the engine
//   update that finishes it; then the tween is done (killed).
// - A tween whose target transform is destroyed dies with it, without its
//   completion.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/EngineObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Ease.h"

namespace slidekit::platform {

class TweenEngine;

// What an entry animates; world values go through the parents.
enum class TweenProperty {
    LocalPosition,
    Position,   // world position
    PositionX,  // one axis of the world position (the same axis of the end value); the others are left as they are
    PositionY,
    PositionZ,
    LocalScale,
    LocalRotation,  // from Euler angles, degrees
    Rotation,       // world rotation from Euler angles
    SizeDelta,      // a rectangle transform's size delta (x, y of the end value)
    Color,          // the colour of the object's image, raw image or text: r, g, b of the end value, a of endAlpha
    Alpha,          // the alpha (x of the end value) of the object's canvas group, else of its graphic's colour
};

// How a rotation entry reaches its Euler angles.
enum class RotateMode {
    Fast = 0,           // each angle the shortest way (at most 180 degrees)
    FastBeyond360 = 1,  // each angle by its full stated difference (720 is two turns)
    WorldAxisAdd = 2,   // the angles are a rotation added about the world axes
    LocalAxisAdd = 3,   // the angles are a rotation added about the object's own axes
};

struct TweenSpec {
    Ref<Transform> target;
    TweenProperty property = TweenProperty::LocalPosition;
    glm::vec3 endValue{0.0f};
    float duration = 0.0f;  // seconds of game time; 0 or less jumps to the end value when reached
    Ease ease = DEFAULT_EASE;
    bool snapping = false;  // every value set is rounded to whole numbers (halves away from zero)
    RotateMode rotateMode = RotateMode::Fast;
    float endAlpha = 1.0f;  // Color: the end alpha
};

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    // Timeline building, before Play. Append places the entry at the end of the
    // timeline, Join beside the last appended or joined entry (same start time),
    // Insert at a given time; AppendInterval extends the end by a pause.
    Tween& Append(const TweenSpec& spec);
    Tween& Join(const TweenSpec& spec);
    Tween& Insert(float atTime, const TweenSpec& spec);
    Tween& AppendInterval(float seconds);
    Tween& SetLoops(int count);
    Tween& SetOnComplete(Callback callback);

    // Starts (or resumes) playing; the engine advances it from its next update on.
    void Play();
    void Pause();
    // Back to the beginning (entries at their start values, loop count reset), playing.
    void Restart();
    // Stops the tween for good; with `complete` it first jumps to the end of the
    // current loop and runs the completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    // Neither killed nor done.
    bool IsActive() const { return state != State::Killed; }
    bool IsPlaying() const { return state == State::Playing; }
    // Length of one loop, seconds.
    float Duration() const { return length; }
    // Seconds into the current loop.
    float Elapsed() const { return static_cast<float>(elapsed); }
    int Loops() const { return loops; }
    int CompletedLoops() const { return completedLoops; }
    // Whether an entry animates this transform.
    bool Targets(const Transform* transform) const;

private:
    friend class TweenEngine;
    enum class State { Building, Playing, Paused, Killed };
    enum class EntryState : std::uint8_t { Waiting, Running, Done };
    struct Entry {
        TweenSpec spec;
        float start = 0.0f;  // time on the timeline
        bool captured = false;
        EntryState state = EntryState::Waiting;
        glm::vec3 from{0.0f};
        float fromAlpha = 0.0f;  // Color
        glm::quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation, for the additive modes
    };

    explicit Tween(TweenEngine& engine) : engine(&engine) {}
    void Add(const TweenSpec& spec, float at);
    // Advances by dt; false once it is killed (done, or its target is gone).
    bool Advance(float dt);
    // Brings every entry to timeline time t within the current loop.
    void Seek(double t);
    void Rewind();
    void Finish();
    bool TargetsAlive() const;
    static void Capture(Entry& entry, Transform& target);
    static void Apply(Entry& entry, Transform& target, float progress);

    TweenEngine* engine;
    std::vector<Entry> entries;  // in order of start time
    float length = 0.0f;
    float lastStart = 0.0f;  // where Join places an entry
    double elapsed = 0.0;
    int loops = 1;
    int completedLoops = 0;
    State state = State::Building;
    bool registered = false;      // in the engine's lists
    bool rewindDue = false;       // a loop ended: the next one starts by rewinding
    Callback onComplete;
};

}  // namespace slidekit::platform
