// One frame of the tween engine with many live tweens: what every frame of a
// busy screen pays. Goal: 10,000 tweens in at most 1 ms (100 ns a tween), and no
// allocation in a frame (counted; a frame that allocates fails the benchmark).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenEngine.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// GCC takes the replaced operator new for its own and then sees its memory given
// to free(); here both sides are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace slidekit::platform;

void BM_TweenFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TweenEngine& engine = TweenEngine::Instance();
    engine.Reset();
    std::mt19937 random(42);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    const TweenProperty properties[] = {TweenProperty::LocalPosition, TweenProperty::Position, TweenProperty::LocalScale,
                                        TweenProperty::LocalRotation, TweenProperty::SizeDelta};
    std::vector<std::shared_ptr<SceneObject>> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        TweenProperty property = properties[random() % std::size(properties)];
        objects.push_back(SceneObject::CreateDetached("o", property == TweenProperty::SizeDelta));
        TweenSpec spec;
        spec.target = &objects.back()->GetTransform();
        spec.property = property;
        spec.endValue = {uniform(-500, 500), uniform(-500, 500), uniform(-90, 90)};
        spec.duration = uniform(0.2f, 3.0f);
        spec.ease = static_cast<Ease>(random() % (static_cast<int>(Ease::InOutBounce) + 1));
        spec.snapping = random() % 8 == 0;
        engine.To(spec)->SetLoops(-1);  // live for the whole measurement, loops included
    }
    engine.Update(1.0f / 60.0f);  // the lists settle
    long allocated = 0;
    for (auto _ : state) {
        long before = allocations.load(std::memory_order_relaxed);
        engine.Update(1.0f / 60.0f);
        allocated += allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    if (allocated > 0) state.SkipWithError("a frame allocated");
    engine.Reset();
}
BENCHMARK(BM_TweenFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
