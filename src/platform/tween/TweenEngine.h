#pragma once
// Plays tweens in game time. Attached to an engine host, it advances every
// playing tween once per frame, in the FrameTick phase after the scene
// behaviours (order TWEEN_PHASE_ORDER), by the frame's scaled deltaTime: at time
// scale 0 nothing moves. A tween played before that update advances in it; one
// played during it (from a completion) advances from the next frame on.
// Completion callbacks run inside the update; one that throws is logged and the
// other tweens still advance. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace slidekit::platform {

class EngineHost;

class TweenEngine {
public:
    static constexpr int TWEEN_PHASE_ORDER = 100;

    static TweenEngine& Instance();

    // A tween of one entry, its start value read now, playing.
    std::shared_ptr<Tween> To(const TweenSpec& spec);
    // An empty timeline to build; nothing happens until its Play.
    std::shared_ptr<Tween> NewSequence();

    // One update of every playing tween.
    void Update(float deltaTime);

    // Kills every tween with an entry on this transform (a sequence as a whole);
    // with `complete` each first jumps to its end and runs its completion.
    // Returns how many were killed.
    int KillTweensOf(const Transform* target, bool complete = false);
    // The active tweens with an entry on this transform.
    std::vector<std::shared_ptr<Tween>> TweensOf(const Transform* target) const;
    // Tweens played and not yet killed.
    int ActiveCount() const;

    // Kills every tween without completing it (tests, shutdown).
    void Reset();

    void AttachTo(EngineHost& host);

private:
    friend class Tween;
    TweenEngine() = default;
    void Register(const std::shared_ptr<Tween>& tween);
    void RunCompletion(Tween& tween);

    std::vector<std::shared_ptr<Tween>> tweens;   // active, in the order played
    std::vector<std::shared_ptr<Tween>> arrived;  // played during an update, joining after it
    std::uint64_t updateCount = 0;
    bool updating = false;
};

}  // namespace slidekit::platform
