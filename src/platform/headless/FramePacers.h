#pragma once
// The headless pacers: simulated frames that never wait, and frames paced by
// the wall clock.
#include "platform/FramePacer.h"

namespace slidekit::platform {

// Each frame lasts exactly 1 / targetFrameRate and nothing sleeps, so a run is
// the same on every machine.
class SimulatedPacer : public IFramePacer {
public:
    FrameTiming NextFrame(const GameClock& clock) override;
};

// Frames start at the target rate by the steady clock; a late frame is not
// made up for by more than one frame length.
class WallClockPacer : public IFramePacer {
public:
    WallClockPacer();
    FrameTiming NextFrame(const GameClock& clock) override;

private:
    double startRealTime = 0.0;
    double nextFrameRealTime = 0.0;
};

}  // namespace slidekit::platform
