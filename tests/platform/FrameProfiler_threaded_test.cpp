// The frame profiler as the engine host drives it: the trace a viewer reads and
// the statistics of the slowest frames.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <latch>
#include <map>
#include <set>
#include <thread>

#include "platform/EngineHost.h"
#include "platform/FrameProfiler.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

using Json = nlohmann::json;

// Reads the finished file back. It is called after Stop, since a trace still being written would
// not parse.
Json ReadTrace(const std::filesystem::path& path) {
    std::ifstream in(path);
    return Json::parse(in);  // throws when the file is no whole JSON document
}

// Busy-waits instead of sleeping and tests the clock until the time is up, so a call takes at
// least `length`. The steady clock is not moved by changes to the system time.
void Spin(std::chrono::milliseconds length) {
    auto until = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < until) {
    }
}

class FrameProfilerTest : public ::testing::Test {
protected:
    // The tests share one profiler instance, so it is reset here, which also happens when a failed
    // ASSERT leaves a test early. The last test counts on this, as it expects zero frames before
    // any Start.
    ~FrameProfilerTest() override { FrameProfiler::Instance().Reset(); }
    testing::TempDir tmp;
};

TEST_F(FrameProfilerTest, TraceHasEveryFrameWithItsPhasesHandlersCountersAndWorkerTracks) {
    auto& profiler = FrameProfiler::Instance();
    const auto path = tmp / "trace.json";
    profiler.Start(path.string(), false);
    double sampled = 0;
    // Each reading adds one, so the values 1, 2, 3 checked below show one reading per frame, in
    // order. The lambda holds `sampled` by reference, which therefore has to outlive the
    // recording.
    profiler.AddCounter("Things", [&] { return sampled += 1; });
    {
        EngineHost host;
        // The quotes and the line break in the name must be escaped in the JSON; otherwise the
        // parse throws or the name does not come back equal.
        host.AddPhaseHandler(FramePhase::FrameTick, 0, "Board \"logic\"\n", [] {});
        // Two workers alive at once (a finished thread's id may be reused).
        host.AddPhaseHandler(FramePhase::Continuations, 0, "Loads", [] {
            // Neither thread can end until both have arrived, so their ids differ. Three frames
            // start six threads in all, yet two worker tracks are expected, so later threads must
            // share the earlier tracks.
            std::latch bothDone(2);
            const auto work = [&] {
                { ProfileScope worker("Decode", "worker"); }
                bothDone.arrive_and_wait();
            };
            std::thread first(work), second(work);
            // Both joins must come before the handler returns, because the threads use the latch
            // on its stack.
            first.join();
            second.join();
        });
        for (int i = 0; i < 3; ++i) {
            host.RunFrame();
            profiler.EndFrame();
        }
    }
    ASSERT_EQ(profiler.Stop(), "");

    const Json trace = ReadTrace(path);
    // These pointers refer to elements inside `trace`, which is const and lives to the end of the
    // test.
    std::vector<const Json*> frames;
    std::multiset<std::string> names;
    std::set<int> workerTracks;
    std::vector<double> counterValues;
    std::map<int, std::string> threadNames;
    for (const auto& e : trace["traceEvents"]) {
        // Trace event phases: M is metadata such as a thread's name, C a counter's value, X a
        // complete event with a start and a duration.
        const std::string ph = e["ph"];
        if (ph == "M") threadNames[e["tid"]] = e["args"]["name"];
        if (ph == "C") counterValues.push_back(e["args"]["value"]);
        if (ph != "X") continue;
        names.insert(e["name"].get<std::string>());
        if (e["name"] == "Frame") frames.push_back(&e);
        if (e["name"] == "Decode") workerTracks.insert(e["tid"].get<int>());
    }
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ((*frames[i])["args"]["frame"], i + 1);
    // Physics, checked after these, owes 0.0167 s in frame 1, then 0.0333 s, which gives a step
    // and leaves 0.0133 s, then 0.03 s, which gives the second.
    for (const char* phase : {"Frame tick", "Continuations", "After frame", "End of frame"})
        EXPECT_EQ(names.count(phase), 3u) << phase;
    // Steps of 0.02 s in frames of 1/60 s: none is owed in the first frame.
    EXPECT_EQ(names.count("Physics"), 2u);
    EXPECT_EQ(names.count("Board \"logic\"\n"), 3u);
    EXPECT_EQ(counterValues, (std::vector<double>{1, 2, 3}));

    // Each phase lies inside its frame, on the main track.
    for (const auto& e : trace["traceEvents"]) {
        if (e["ph"] != "X" || e.value("cat", "") != "phase") continue;
        EXPECT_EQ(e["tid"], 1);
        const double begin = e["ts"], end = begin + e["dur"].get<double>();
        bool inside = false;
        for (const Json* f : frames) {
            // Trace times are in microseconds, so the 0.001 added to the frame's end allows a
            // nanosecond of rounding.
            const double fb = (*f)["ts"], fe = fb + (*f)["dur"].get<double>();
            inside = inside || (fb <= begin && end <= fe + 0.001);
        }
        EXPECT_TRUE(inside) << e.dump();
    }
    // Workers on tracks of their own, each named.
    EXPECT_EQ(workerTracks.size(), 2u);
    EXPECT_EQ(threadNames[1], "main");
    for (int track : workerTracks) {
        EXPECT_NE(track, 1);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(threadNames[track].rfind("worker ", 0), 0u) << track;
    }
}

TEST_F(FrameProfilerTest, StatisticsKeepTheFiveSlowestFramesWithTheirPhases) {
    auto& profiler = FrameProfiler::Instance();
    profiler.Start("", true);
    // Frame 4 spends a long time in its frame tick, frame 7 in its continuations:
    // long enough that a busy machine's preemption of another frame cannot outdo them.
    {
        EngineHost host;
        host.AddPhaseHandler(FramePhase::FrameTick, 0, [&] {
            if (host.Clock().frameCount == 4) Spin(std::chrono::milliseconds(300));
        });
        host.AddPhaseHandler(FramePhase::Continuations, 0, [&] {
            if (host.Clock().frameCount == 7) Spin(std::chrono::milliseconds(150));
        });
        // Nine frames run but SLOWEST_KEPT are expected back, so the total count must not depend
        // on which frames were kept.
        for (int i = 0; i < 9; ++i) {
            host.RunFrame();
            profiler.EndFrame();
        }
    }
    profiler.Stop();
    const RunStatistics stats = profiler.Statistics();
    EXPECT_EQ(stats.frames, 9u);
    ASSERT_EQ(stats.slowest.size(), FrameProfiler::SLOWEST_KEPT);
    EXPECT_EQ(stats.slowest[0].frame, 4u);
    EXPECT_EQ(stats.slowest[1].frame, 7u);
    for (std::size_t i = 1; i < stats.slowest.size(); ++i)
        EXPECT_GE(stats.slowest[i - 1].nanoseconds, stats.slowest[i].nanoseconds);
    const auto& slowest = stats.slowest[0];
    const auto tick = slowest.phases[static_cast<std::size_t>(ProfiledPhase::FrameTick)];
    EXPECT_GE(tick, 300'000'000);
    EXPECT_LE(tick, slowest.nanoseconds);
    EXPECT_GE(stats.slowest[1].phases[static_cast<std::size_t>(ProfiledPhase::Continuations)], 150'000'000);
    // The two spins alone make up 300 + 150 = 450 ms.
    EXPECT_GE(stats.totalNanoseconds, 450'000'000);
}

TEST_F(FrameProfilerTest, OffRecordsNothingAndATraceCutShortSaysSo) {
    auto& profiler = FrameProfiler::Instance();
    {
        EngineHost host;
        host.RunFrame();
        profiler.EndFrame();
    }
    EXPECT_FALSE(FrameProfiler::On());
    EXPECT_EQ(profiler.Statistics().frames, 0u);

    // A Start that throws must leave the profiler off, as the next line checks.
    EXPECT_THROW(profiler.Start((tmp / "no-such-folder" / "t.json").string(), false), std::runtime_error);
    EXPECT_FALSE(FrameProfiler::On());

    // On Linux this device opens normally but fails each write for lack of space, so Start
    // succeeds and the error has to come out of Stop.
    profiler.Start("/dev/full", false);
    {
        EngineHost host;
        host.RunFrame();
        profiler.EndFrame();
    }
    EXPECT_NE(profiler.Stop(), "");
}

}  // namespace
}  // namespace slidekit::platform
