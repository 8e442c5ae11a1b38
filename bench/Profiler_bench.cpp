// What the frame profiler costs: a frame of many handlers and script calls with
// the profiler off (the default) and with a trace being written. The off case
// is one relaxed load per slice; compare the two frames for the cost when on.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "platform/EngineHost.h"
#include "platform/FrameProfiler.h"
#include "script/GlueList.h"
#include "script/ScriptEnv.h"

namespace {

using namespace slidekit;

// Twenty handlers summing random numbers, and one script function called ten
// times in the frame tick, as a small game's frame would.
void RunFrames(benchmark::State& state, bool traced) {
    script::ClearScriptGlue();
    script::ScriptEnv env;
    env.DoString("Board = { n = 0 } function Board:Step(x) self.n = self.n + x end");
    script::ScriptTable board = *env.Global().GetTable("Board");
    script::ScriptFunction step = *board.GetFunction("Step");
    std::mt19937 random(7);
    std::vector<double> values(256);
    for (auto& v : values) v = std::uniform_real_distribution<double>(0, 1)(random);

    auto& profiler = platform::FrameProfiler::Instance();
    if (traced) profiler.Start("/dev/null", true);
    {
        platform::EngineHost host;
        double sink = 0;
        for (int h = 0; h < 20; ++h)
            host.AddPhaseHandler(platform::FramePhase::FrameTick, h, "Handler", [&, h] {
                for (std::size_t i = 0; i < 16; ++i) sink += values[(h * 16 + i) & 255];
            });
        host.AddPhaseHandler(platform::FramePhase::FrameTick, 100, "Script", [&] {
            for (int i = 0; i < 10; ++i) step.Call({board, values[static_cast<std::size_t>(i)]});
        });
        for (auto _ : state) {
            host.RunFrame();
            profiler.EndFrame();
        }
        benchmark::DoNotOptimize(sink);
    }
    profiler.Reset();
}

void BM_FrameProfilerOff(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameProfilerOff);

void BM_FrameProfilerTracing(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameProfilerTracing);

// One slice with the profiler off: what every instrumented block pays by default.
void BM_SliceWhenOff(benchmark::State& state) {
    platform::FrameProfiler::Instance().Reset();
    for (auto _ : state) {
        platform::ProfileScope scope("Slice", "bench");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SliceWhenOff);

}  // namespace
