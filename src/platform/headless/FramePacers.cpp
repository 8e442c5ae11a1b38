/*
 * Gives each frame its real time since start and its length, from the game clock and the target
 * rate. The wall-clock pacer sleeps until a frame is due and books the next one; in fixed-step
 * mode it only borrows that waiting.
 */
#include "platform/headless/FramePacers.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace slidekit::platform {

namespace {
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FrameTiming SimulatedPacer::NextFrame(const GameClock& clock) {
    float unscaled = 1.0f / static_cast<float>(clock.targetFrameRate);
    return {clock.realtimeSinceStartup + unscaled, unscaled};
}

WallClockPacer::WallClockPacer(bool fixedStep) : fixedStep(fixedStep), startRealTime(WallSeconds()) {}

FrameTiming WallClockPacer::NextFrame(const GameClock& clock) {
    double now = WallSeconds();
    double frameLength = 1.0 / clock.targetFrameRate;
    if (nextFrameRealTime == 0.0) nextFrameRealTime = now;
    if (now < nextFrameRealTime) {
        std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameRealTime - now));
        now = WallSeconds();
    }
    double real = now - startRealTime;
    // The first frame has no earlier one to measure from, so it reports the nominal length.
    float unscaled = clock.frameCount == 0 ? static_cast<float>(frameLength)
                                           : static_cast<float>(real - clock.realtimeSinceStartup);
    // At 50 fps, a frame due at 100 ms but started at 200 ms books the next for 180 ms, not 120.
    nextFrameRealTime = std::max(nextFrameRealTime + frameLength, now - frameLength);
    if (fixedStep) return simulated.NextFrame(clock);
    return {real, unscaled};
}

}  // namespace slidekit::platform
