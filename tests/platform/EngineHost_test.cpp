/*
 * Checks how an EngineHost drives its frames: the order of phases and application callbacks, the
 * clock under two pacing modes, handlers added or removed while a phase runs, exceptions, and
 * which host is current. Each test builds its own hosts, steps them by hand with RunFrame and
 * compares recorded calls or clock fields. Handlers capture test locals by reference, so those
 * locals must still be alive whenever a frame runs. EngineHost::Current() and the free Clock() are
 * shared by the whole process, which is why the last test first asserts that no host is left over.
 */
#include "platform/EngineHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace slidekit::platform {
namespace {

// Borrows the vector and does not own it, so the test declares the vector before the app. Handlers
// push into the same vector, which puts callbacks and handlers into one comparable sequence.
struct RecordingApp : IApplication {
    std::vector<std::string>* calls;
    explicit RecordingApp(std::vector<std::string>* c) : calls(c) {}
    void OnCreate() override { calls->push_back("create"); }
    void OnFrame() override { calls->push_back("frame"); }
    void OnAfterFrame() override { calls->push_back("after"); }
    void OnPhysicsStep() override { calls->push_back("physics"); }
    void OnPause(bool paused) override { calls->push_back(paused ? "pause" : "resume"); }
    void OnDestroy() override { calls->push_back("destroy"); }
};

TEST(EngineHost, FrameRunsItsPhasesInTheDocumentedOrder) {
    std::vector<std::string> calls;
    RecordingApp app(&calls);
    // A frame lasts 1/50 = 0.02 s, exactly the fixed step. Another ratio could give zero or
    // several physics entries and break the expected list.
    EngineHost host(HostSettings{PacingMode::Simulated, 50, 0.02f});  // one physics step per frame
    host.SetApplication(&app);
    // Registered out of order on purpose: EndOfFrame comes first here and tick-5 before tick-1, so
    // the expected sequence can come only from the phase and the order number.
    host.AddPhaseHandler(FramePhase::EndOfFrame, 0, [&] { calls.push_back("end"); });
    host.AddPhaseHandler(FramePhase::AfterFrameTick, 0, [&] { calls.push_back("after-handler"); });
    host.AddPhaseHandler(FramePhase::Continuations, 0, [&] { calls.push_back("continuations"); });
    host.AddPhaseHandler(FramePhase::FrameTick, 5, [&] { calls.push_back("tick-5"); });
    host.AddPhaseHandler(FramePhase::FrameTick, 1, [&] { calls.push_back("tick-1"); });
    host.AddPhaseHandler(FramePhase::PhysicsStep, 0, [&] { calls.push_back("physics-handler"); });
    host.RunFrame();
    host.Pause(true);
    host.Destroy();
    // The second call must add nothing; the expected list holds a single "destroy".
    host.Destroy();
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "physics", "physics-handler", "frame", "tick-1", "tick-5",
                                               "continuations", "after", "after-handler", "end", "pause",
                                               "destroy"}));
}

TEST(EngineHost, SimulatedClockAdvancesByExactlyOneFramePerFrame) {
    EngineHost host(HostSettings{PacingMode::Simulated, 60, 0.02f});
    int physics = 0;
    host.AddPhaseHandler(FramePhase::PhysicsStep, 0, [&] { ++physics; });
    // No frame time is negative, so a handler that failed to run would be noticed in the
    // comparison below.
    float seenTime = -1;
    host.AddPhaseHandler(FramePhase::AfterFrameTick, 0, [&] { seenTime = host.Clock().time; });
    for (int i = 0; i < 60; ++i) host.RunFrame();
    EXPECT_EQ(host.Clock().frameCount, 60u);
    EXPECT_FLOAT_EQ(host.Clock().deltaTime, 1.0f / 60.0f);
    EXPECT_NEAR(host.Clock().time, 1.0f, 1e-5);
    // Exact equality: the clock has its new value before the after-frame handlers run and keeps it
    // to the end of the frame.
    EXPECT_EQ(seenTime, host.Clock().time);
    EXPECT_NEAR(host.Clock().realtimeSinceStartup, 1.0, 1e-5);
    EXPECT_EQ(physics, 50);  // one second of 0.02 s steps
    EXPECT_EQ(&Clock(), &host.Clock());
}

TEST(EngineHost, FixedStepRealTimeWaitsForTheWallClockButKeepsTheSimulatedTimes) {
    EngineHost simulated(HostSettings{PacingMode::Simulated, 100, 0.02f});
    EngineHost paced(HostSettings{PacingMode::RealTimeFixedStep, 100, 0.02f});
    const auto started = std::chrono::steady_clock::now();
    // Eleven frame starts enclose ten gaps of 10 ms, so 100 ms in all; the bound of 95 ms below
    // leaves a little slack for timing.
    for (int i = 0; i < 11; ++i) {
        paced.RunFrame();
        simulated.RunFrame();
        // The same bits, so a recorded session replays headless with the same frame times.
        ASSERT_EQ(paced.Clock().time, simulated.Clock().time) << "frame " << i + 1;
        ASSERT_EQ(paced.Clock().realtimeSinceStartup, simulated.Clock().realtimeSinceStartup) << "frame " << i + 1;
        ASSERT_EQ(paced.Clock().unscaledDeltaTime, simulated.Clock().unscaledDeltaTime) << "frame " << i + 1;
    }
    // Eleven frames at 100 per second start over at least a tenth of a second.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(95));
}

TEST(EngineHost, TimeScaleZeroStopsGameTimeAndPhysicsButNotRealTime) {
    EngineHost host;
    int physics = 0;
    host.AddPhaseHandler(FramePhase::PhysicsStep, 0, [&] { ++physics; });
    // One frame at normal speed gives the baseline that the frozen time and step count are
    // compared with.
    host.RunFrame();
    float frozen = host.Clock().time;
    int stepsBefore = physics;
    host.Clock().timeScale = 0.0f;
    for (int i = 0; i < 30; ++i) host.RunFrame();
    EXPECT_EQ(host.Clock().time, frozen);
    EXPECT_EQ(host.Clock().deltaTime, 0.0f);
    EXPECT_EQ(physics, stepsBefore);
    // All 31 frames count here, the frozen ones too; at 1/60 s each, for example, they add up to
    // about 0.517 s.
    EXPECT_GT(host.Clock().unscaledTime, 0.5f);
}

TEST(EngineHost, HandlerRemovedDuringAPhaseDoesNotRunAndOthersStillDo) {
    EngineHost host;
    std::vector<int> ran;
    // Captured by reference because the id is known only once the second handler is registered,
    // which happens after the first lambda is made but before any frame runs.
    EngineHost::HandlerId second = 0;
    host.AddPhaseHandler(FramePhase::FrameTick, 0, [&] {
        ran.push_back(1);
        host.RemovePhaseHandler(second);
    });
    second = host.AddPhaseHandler(FramePhase::FrameTick, 0, [&] { ran.push_back(2); });
    host.AddPhaseHandler(FramePhase::FrameTick, 0, [&] { ran.push_back(3); });
    host.RunFrame();
    // In this frame the first handler removes an id that is already gone, which must have no
    // effect on the others.
    host.RunFrame();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 1, 3}));
}

// Handlers added during a phase run from that phase's next pass (those of a
// later phase in the same frame), however many are added; one that removes
// itself finishes its run and is gone.
TEST(EngineHost, HandlersAddedDuringAPhaseRunFromItsNextPassAndMayRemoveThemselves) {
    EngineHost host;
    std::vector<std::string> ran;
    bool added = false;
    EngineHost::HandlerId self = 0;
    host.AddPhaseHandler(FramePhase::FrameTick, 0, [&] {
        ran.push_back("adder");
        // exchange returns the old value: false on the first run, which goes on to add handlers,
        // and true later, so the additions happen once.
        if (std::exchange(added, true)) return;
        // Odd i gets order -1 and even i order 1, so in the next pass half of them run before the
        // adder (order 0) and half after it.
        for (int i = 0; i < 40; ++i)
            host.AddPhaseHandler(FramePhase::FrameTick, i % 2 ? -1 : 1, [&, i] { ran.push_back("tick " + std::to_string(i)); });
        host.AddPhaseHandler(FramePhase::EndOfFrame, 0, [&] { ran.push_back("end"); });
    });
    // The closure owns the 64-character string, so reading it after the removal works only if the
    // host keeps the closure alive until the call returns.
    self = host.AddPhaseHandler(FramePhase::FrameTick, 2, [&, text = std::string(64, 'x')] {
        host.RemovePhaseHandler(self);
        ran.push_back(text.substr(0, 4));  // the handler's own state is still there
    });
    host.RunFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"adder", "xxxx", "end"}));
    ran.clear();
    host.RunFrame();
    // 20 handlers of order -1, the adder, 20 of order 1 and "end" make 42; the handler that
    // removed itself is missing.
    ASSERT_EQ(ran.size(), 42u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ran[i], "tick " + std::to_string(2 * i + 1)) << "order -1 first";
    EXPECT_EQ(ran[20], "adder");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ran[21 + i], "tick " + std::to_string(2 * i)) << "then order 1";
    EXPECT_EQ(ran[41], "end");
}

TEST(EngineHost, ErrorsPropagateOutOfTheFrame) {
    EngineHost host;
    // Makes the handler throw on its first run only, so the second frame can complete.
    bool thrown = false;
    int after = 0;
    host.AddPhaseHandler(FramePhase::FrameTick, 0, [&] {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("boom");
        }
    });
    host.AddPhaseHandler(FramePhase::FrameTick, 1, [&] { ++after; });
    EXPECT_THROW(host.RunFrame(), std::runtime_error);
    EXPECT_EQ(after, 0);  // the rest of that frame is skipped
    host.RunFrame();      // and the host stays usable
    EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace slidekit::platform

namespace slidekit::platform {
namespace {

TEST(EngineHost, CurrentIsTheNewestHostStillAliveWhateverOrderTheyGoIn) {
    ASSERT_EQ(EngineHost::Current(), nullptr);
    // Held by unique_ptr so that the test can choose the order in which the hosts are destroyed.
    auto first = std::make_unique<EngineHost>();
    auto second = std::make_unique<EngineHost>();
    EXPECT_EQ(EngineHost::Current(), second.get());
    second.reset();  // newest goes first: the older one is current again
    EXPECT_EQ(EngineHost::Current(), first.get());
    second = std::make_unique<EngineHost>();
    first.reset();  // oldest goes first: the newer one stays current
    EXPECT_EQ(EngineHost::Current(), second.get());
    second->RunFrame();
    EXPECT_EQ(&Clock(), &second->Clock());
    second.reset();  // none left: no host, and the clock is not one of the destroyed hosts'
    EXPECT_EQ(EngineHost::Current(), nullptr);
    // The last host had run a frame, so a count of 0 shows that Clock() no longer reads from it.
    EXPECT_EQ(Clock().frameCount, 0u);
}

}  // namespace
}  // namespace slidekit::platform
