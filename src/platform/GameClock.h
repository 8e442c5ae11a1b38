#pragma once
// The engine clock as the system reads it. Game time is scaled by timeScale and
// constant within a frame; real time is not scaled.
#include <cstdint>

namespace slidekit::platform {

struct GameClock {
    float time = 0.0f;               // scaled seconds since start-up, at this frame
    float deltaTime = 0.0f;          // scaled length of this frame
    float unscaledTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;    // length of one physics step
    float fixedTime = 0.0f;          // game time of the latest physics step
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is clamped to this
    double realtimeSinceStartup = 0.0;
    std::uint64_t frameCount = 0;    // 1 in the first frame
    int targetFrameRate = 60;
};

// The clock of the engine host that is running; a default clock when none is.
GameClock& Clock();

}  // namespace slidekit::platform
