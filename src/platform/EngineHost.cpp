/*
 * Drives the game frame by frame: the pacer supplies the time, the clock advances, and the
 * application and the registered handlers run phase by phase. The engine's shared services attach
 * themselves to each new host in its constructor. Handlers live in one sorted list that is not
 * restructured while a phase runs, so additions wait and removals only mark. Start runs before the
 * first frame, by itself if need be, while Destroy has to be called by the owner, as the
 * destructor does not do it.
 */
#include "platform/EngineHost.h"

#include <algorithm>

#include "platform/FrameProfiler.h"
#include "platform/WebRequest.h"
#include "platform/headless/FramePacers.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/ResourceStore.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ImmediateGui.h"

namespace slidekit::platform {

namespace {
// Hosts alive, oldest first; the newest is the current one. Hosts may go in any
// order, so the current one is never a host already destroyed.
std::vector<EngineHost*> liveHosts;
// Stands in while no host is alive, so Clock() has something to refer to.
GameClock idleClock;
}  // namespace

GameClock& Clock() { return liveHosts.empty() ? idleClock : liveHosts.back()->Clock(); }

namespace {
std::shared_ptr<IFramePacer> HeadlessPacer(PacingMode pacing) {
    if (pacing == PacingMode::Simulated) return std::make_shared<SimulatedPacer>();
    // The flag is true only for RealTimeFixedStep; RealTime gets the same pacer with false.
    return std::make_shared<WallClockPacer>(pacing == PacingMode::RealTimeFixedStep);
}
}  // namespace

EngineHost::EngineHost(HostSettings s) : EngineHost(s, HeadlessPacer(s.pacing)) {}

EngineHost::EngineHost(HostSettings s, std::shared_ptr<IFramePacer> framePacer)
    : settings(s), pacer(std::move(framePacer)) {
    // A rate of zero or below falls back to 60, while SetTargetFrameRate ignores such a value and
    // keeps the old one.
    clock.targetFrameRate = s.targetFrameRate > 0 ? s.targetFrameRate : 60;
    clock.fixedDeltaTime = s.fixedDeltaTime;
    // Comes before the attaching, so code called from there already finds this host through
    // Current().
    liveHosts.push_back(this);
    SceneManager::Instance().AttachTo(*this);
    ResourceStore::Instance().AttachTo(*this);
    WebRequest::AttachTo(*this);
    TweenEngine::Instance().AttachTo(*this);
    EventSystem::Instance().AttachTo(*this);
    ImmediateGui::Instance().AttachTo(*this);
}

EngineHost::~EngineHost() {
    std::erase(liveHosts, this);
}

EngineHost* EngineHost::Current() { return liveHosts.empty() ? nullptr : liveHosts.back(); }

void EngineHost::SetTargetFrameRate(int fps) {
    if (fps > 0) clock.targetFrameRate = fps;
}

EngineHost::HandlerId EngineHost::AddPhaseHandler(FramePhase phase, int order, Handler handler) {
    return AddPhaseHandler(phase, order, "Phase handler", std::move(handler));
}

EngineHost::HandlerId EngineHost::AddPhaseHandler(FramePhase phase, int order, const char* name, Handler handler) {
    Entry e{nextId++, phase, order, std::move(handler), name};
    // The id is copied out first because e is moved away below.
    const HandlerId id = e.id;
    // While handlers run, the list stays as it is (they run from it in place):
    // new ones wait and join before the next phase starts.
    if (phaseDepth > 0) added.push_back(std::move(e));
    else Insert(std::move(e));
    return id;
}

void EngineHost::Insert(Entry e) {
    // upper_bound places a new entry after those with the same phase and order, which keeps
    // registration order. With orders 0, 10, 10, a new 10 goes last and a new 5 goes after the 0.
    auto pos = std::upper_bound(entries.begin(), entries.end(), e, [](const Entry& a, const Entry& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        return a.order < b.order;
    });
    entries.insert(pos, std::move(e));
}

void EngineHost::RemovePhaseHandler(HandlerId id) {
    // An entry still waiting in added can be erased outright even during a phase, as handlers run
    // only from entries.
    if (std::erase_if(added, [id](const Entry& e) { return e.id == id; }) > 0) return;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id != id) continue;
        if (phaseDepth > 0) {
            // The handler may be removing itself, and erasing it now would destroy the function
            // while it runs.
            it->removed = true;
        } else {
            entries.erase(it);
        }
        return;
    }
}

void EngineHost::RunPhase(FramePhase phase) {
    // Only the outermost pass merges; a phase run from inside a handler leaves the waiting entries
    // alone.
    if (phaseDepth == 0 && !added.empty()) {
        for (auto& e : added) Insert(std::move(e));
        added.clear();
    }
    // In place, without a copy: during the pass no entry is inserted or erased
    // (additions wait in `added`, removals only mark), so every entry and its
    // handler stay where they are while it runs.
    ++phaseDepth;
    // A guard rather than plain code at the end, so the depth is also restored when a handler
    // throws. Marked entries go once the outermost pass ends.
    struct DepthGuard {
        EngineHost& host;
        ~DepthGuard() {
            if (--host.phaseDepth == 0)
                std::erase_if(host.entries, [](const Entry& e) { return e.removed; });
        }
    } guard{*this};
    for (const Entry& e : entries) {
        // The mark is read just before each call, so a handler removed earlier in the same pass no
        // longer runs.
        if (e.phase != phase || e.removed) continue;
        ProfileScope profiled(e.name, "handler");
        e.handler();
    }
}

void EngineHost::AdvanceClock() {
    FrameTiming timing = pacer->NextFrame(clock);
    clock.realtimeSinceStartup = timing.realtimeSinceStartup;
    // Caps a long stall: with a maximum of 0.1, a frame of 2 seconds moves game time by 0.1 times
    // the time scale. realtimeSinceStartup is not capped.
    float unscaled = std::min(timing.unscaledDeltaTime, clock.maximumDeltaTime);
    clock.frameCount += 1;
    frameNumber.store(clock.frameCount, std::memory_order_relaxed);
    clock.unscaledDeltaTime = unscaled;
    clock.unscaledTime += unscaled;
    clock.deltaTime = unscaled * clock.timeScale;
    clock.time += clock.deltaTime;
}

void EngineHost::Start() {
    if (started) return;
    // Set before the call, so OnCreate is not run again if it throws or calls Start itself.
    started = true;
    if (application) application->OnCreate();
}

void EngineHost::RunFrame() {
    if (!started) Start();
    AdvanceClock();
    // The pacer's wait is not the frame's cost.
    FrameProfiler::Instance().BeginFrame(clock.frameCount);

    // Unspent time carries over. With steps of 0.02 and frames of about 0.0167, the first frame
    // runs no step, and the second reaches 0.0333, runs one and keeps 0.0133. The small tolerance
    // absorbs rounding.
    fixedAccumulator += clock.deltaTime;
    if (clock.fixedDeltaTime > 0 && fixedAccumulator + 1e-9 >= clock.fixedDeltaTime) {
        PhaseScope profiled(ProfiledPhase::Physics);
        // fixedDeltaTime is tested again each time round because a step may change it; at zero the
        // loop would never end.
        while (clock.fixedDeltaTime > 0 && fixedAccumulator + 1e-9 >= clock.fixedDeltaTime) {
            fixedAccumulator -= clock.fixedDeltaTime;
            clock.fixedTime += clock.fixedDeltaTime;
            if (application) application->OnPhysicsStep();
            RunPhase(FramePhase::PhysicsStep);
        }
    }
    {
        PhaseScope profiled(ProfiledPhase::FrameTick);
        if (application) {
            ProfileScope modules("Modules", "handler");
            application->OnFrame();
        }
        RunPhase(FramePhase::FrameTick);
    }
    {
        PhaseScope profiled(ProfiledPhase::Continuations);
        RunPhase(FramePhase::Continuations);
    }
    {
        PhaseScope profiled(ProfiledPhase::AfterFrame);
        if (application) {
            ProfileScope modules("Modules", "handler");
            application->OnAfterFrame();
        }
        RunPhase(FramePhase::AfterFrameTick);
    }
    PhaseScope profiled(ProfiledPhase::EndOfFrame);
    RunPhase(FramePhase::EndOfFrame);
}

void EngineHost::Pause(bool paused) {
    if (application) application->OnPause(paused);
}

void EngineHost::Destroy() {
    if (destroyed) return;
    destroyed = true;
    // OnDestroy is skipped when OnCreate was never called.
    if (application && started) application->OnDestroy();
}

}  // namespace slidekit::platform
