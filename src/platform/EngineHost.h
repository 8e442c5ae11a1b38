#pragma once
// The engine's frame loop. One frame runs, in this order:
//   1. the clock advances (frameCount, time, deltaTime, real time);
//   2. PhysicsStep: as many fixed steps as the scaled time owes, each calling the
//      application's OnPhysicsStep, then the PhysicsStep handlers;
//   3. FrameTick: the application's OnFrame, then the FrameTick handlers
//      (scene behaviours: start of new ones, then their frame tick; then the
//      tween update, see tween/TweenEngine.h);
//   4. Continuations: main-thread continuations of asynchronous work;
//   5. AfterFrameTick: the application's OnAfterFrame, then the handlers;
//   6. EndOfFrame: work deferred to the end of the frame (late destruction).
// Within a phase, handlers run by ascending order key, then by registration.
// Errors raised by any of these propagate out of RunFrame.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/FramePacer.h"
#include "platform/GameClock.h"
#include "platform/IApplication.h"

namespace slidekit::platform {

enum class FramePhase { PhysicsStep, FrameTick, Continuations, AfterFrameTick, EndOfFrame };

enum class PacingMode {
    Simulated,  // each frame advances the clock by exactly 1 / targetFrameRate, never sleeps
    RealTime,   // frames are paced to the target rate by the wall clock
    // Paced by the wall clock, but the game's clocks advance as in Simulated,
    // so a recorded session replays headless with the same frame times.
    RealTimeFixedStep,
};

struct HostSettings {
    PacingMode pacing = PacingMode::Simulated;
    int targetFrameRate = 60;
    float fixedDeltaTime = 0.02f;
};

class EngineHost {
public:
    using Handler = std::function<void()>;
    using HandlerId = std::uint64_t;

    // Paced by the headless pacer that settings.pacing names.
    explicit EngineHost(HostSettings settings = {});
    // Paced by `pacer` instead (a windowed front end's own).
    EngineHost(HostSettings settings, std::shared_ptr<IFramePacer> pacer);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    // The host that is running (the newest one alive), or null.
    static EngineHost* Current();

    GameClock& Clock() { return clock; }
    const GameClock& Clock() const { return clock; }
    // The frame counter, safe to read from any thread (workers stamp their log lines with it).
    std::uint64_t FrameNumber() const { return frameNumber.load(std::memory_order_relaxed); }
    PacingMode Pacing() const { return settings.pacing; }
    void SetTargetFrameRate(int fps);

    void SetApplication(IApplication* app) { application = app; }

    // Handlers are kept until removed; removing one during a phase is safe. One
    // added while handlers run joins before the next phase starts (a handler of
    // the running phase runs from its next pass).
    // `name` (a literal) names the handler's slice in a profiled run.
    HandlerId AddPhaseHandler(FramePhase phase, int order, Handler handler);
    HandlerId AddPhaseHandler(FramePhase phase, int order, const char* name, Handler handler);
    void RemovePhaseHandler(HandlerId id);

    void Start();          // application OnCreate
    void RunFrame();       // one whole frame
    void Pause(bool paused);
    void Destroy();        // application OnDestroy, once
    bool Started() const { return started; }
    bool Destroyed() const { return destroyed; }

    // The game asks to end the run loop (as an application quit would).
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

private:
    struct Entry {
        HandlerId id;
        FramePhase phase;
        int order;
        Handler handler;
        const char* name;
        bool removed = false;
    };
    void RunPhase(FramePhase phase);
    void AdvanceClock();
    void Insert(Entry e);  // at its place in `entries`

    HostSettings settings;
    std::shared_ptr<IFramePacer> pacer;  // decides when frames start and how long they last
    GameClock clock;
    std::atomic<std::uint64_t> frameNumber{0};  // clock.frameCount, published for other threads
    IApplication* application = nullptr;
    std::vector<Entry> entries;  // sorted by (phase, order, id)
    std::vector<Entry> added;    // added while handlers ran; inserted before the next phase
    HandlerId nextId = 1;
    int phaseDepth = 0;          // > 0 while handlers run: removal only marks
    double fixedAccumulator = 0.0;
    bool started = false;
    bool destroyed = false;
    bool quitRequested = false;
};

}  // namespace slidekit::platform
