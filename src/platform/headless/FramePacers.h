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
// made up for by more than one frame length. With `fixedStep` the frames wait
// the same way but report the simulated timing (exactly 1 / targetFrameRate each).
class WallClockPacer : public IFramePacer {
public:
    explicit WallClockPacer(bool fixedStep = false);
    FrameTiming NextFrame(const GameClock& clock) override;

private:
    SimulatedPacer simulated;
    bool fixedStep = false;
    double startRealTime = 0.0;
    double nextFrameRealTime = 0.0;
};

}  // namespace slidekit::platform
