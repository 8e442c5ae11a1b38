/*
 * Times four core services in isolation: an object pool, the main-thread action queue, the frame
 * callbacks and a chain of awaiting tasks. Each benchmark builds its service before the timed loop
 * and drives it by direct calls, with no game running. The callbacks only bump a counter, so the
 * figures are mostly the cost of the services themselves.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "core/modules/LoopManager.h"
#include "core/pools/ObjectPool.h"
#include "core/modules/ThreadManager.h"
#include "core/async/AsyncScheduler.h"
#include "core/async/Task.h"
#include "core/async/TaskCompletionSource.h"
#include "platform/EngineHost.h"

namespace {

using namespace slidekit;

struct Buffer {
    char bytes[64];
};

class BufferPool : public core::ObjectPool<Buffer*> {
public:
    std::int32_t Size() const override { return 10; }
    // Gives out the address of a member instead of allocating, so the pointer must not be deleted
    // and is valid only while the pool lives.
    Buffer* New() override { return &spare; }
    Buffer spare{};
};

// Push and Pop are constant-time and allocate nothing once the stack has grown.
void BM_ObjectPoolPushPop(benchmark::State& state) {
    BufferPool pool;
    Buffer b{};
    for (auto _ : state) {
        pool.Push(&b);
        benchmark::DoNotOptimize(pool.Pop());
    }
}
BENCHMARK(BM_ObjectPoolPushPop);

// One tick draining a batch of main-thread actions.
void BM_ThreadManagerTick(benchmark::State& state) {
    core::ThreadManager manager;
    int runs = 0;
    core::Action action = core::Action::Unique([&runs] { ++runs; });
    for (auto _ : state) {
        // Queueing is timed together with draining: with Arg(16), one iteration is 16 queue calls
        // and one OnUpdate.
        for (int i = 0; i < state.range(0); ++i) manager.QueueOnMainThread(action);
        manager.OnUpdate();
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ThreadManagerTick)->Arg(16)->Arg(1024);

// One pass of the frame callbacks.
void BM_LoopManagerUpdate(benchmark::State& state) {
    core::LoopManager manager;
    int runs = 0;
    for (int i = 0; i < state.range(0); ++i) manager.AddUpdate(core::Action::Unique([&runs] { ++runs; }));
    for (auto _ : state) manager.OnUpdate();
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopManagerUpdate)->Arg(64);

// Takes the task by value, so the coroutine frame keeps its own copy while suspended. The await
// binds tighter than the plus: the 1 is added to the awaited result.
core::Task<int> AddOne(core::Task<int> inner) { co_return co_await inner + 1; }

// Completing a source and resuming a chain of awaiters in one continuations pass.
void BM_TaskChainResume(benchmark::State& state) {
    platform::EngineHost host;
    core::AsyncScheduler scheduler(host);
    for (auto _ : state) {
        core::TaskCompletionSource<int> source;
        core::Task<int> t = source.GetTask();
        // Each pass wraps the previous task in a new awaiter. With Arg(8) the chain is 8 deep, so
        // a source result of 0 comes out as 8.
        for (int i = 0; i < state.range(0); ++i) t = AddOne(t);
        source.SetResult(0);
        scheduler.RunContinuations();
        benchmark::DoNotOptimize(t.Result());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TaskChainResume)->Arg(8);

}  // namespace
