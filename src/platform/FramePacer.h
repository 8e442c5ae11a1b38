#pragma once
// How the frame loop meets real time: once per frame, before the clock
// advances, the pacer may wait until the frame is due and says how much real
// time has passed. The headless pacers are in platform/headless/; a windowed
// front end brings its own.
#include "platform/GameClock.h"

namespace slidekit::platform {

struct FrameTiming {
    double realtimeSinceStartup = 0.0;  // real seconds at the start of the new frame
    float unscaledDeltaTime = 0.0f;     // real length of the new frame, before clamping
};

class IFramePacer {
public:
    virtual ~IFramePacer() = default;
    // `clock` still shows the previous frame (frameCount 0 before the first).
    virtual FrameTiming NextFrame(const GameClock& clock) = 0;
};

}  // namespace slidekit::platform
