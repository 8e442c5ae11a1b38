// Resolving and loading bundle dependencies: a manifest of N bundles, each
// needing one to three random later ones (a deep, random graph), or a chain of
// N bundles each needing the next, loaded from its first bundle with every
// dependency and unloaded again; and the manifest's dependency walk alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/bundles/AssetBundleManifest.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "resources/bundles/Bundle.h"
#include "resources/bundles/BundleLoader.h"

namespace {

using namespace slidekit;

std::vector<platform::AssetBundleManifest::Entry> RandomGraph(int count) {
    std::mt19937 random(std::random_device{}());
    std::vector<platform::AssetBundleManifest::Entry> entries;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> dependencies;
        const int later = count - 1 - i;
        for (int k = 0; k < std::min(later, 1 + static_cast<int>(random() % 3)); ++k)
            dependencies.push_back("b" + std::to_string(i + 1 + static_cast<int>(random() % std::min(later, 4))));
        entries.push_back({"b" + std::to_string(i), dependencies, {}});
    }
    return entries;
}

void BM_ManifestDependencyWalk(benchmark::State& state) {
    platform::AssetBundleManifest manifest(RandomGraph(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(manifest.GetAllDependencies("b0"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ManifestDependencyWalk)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

// Each bundle needing the next; the order of the names is random, so nothing
// is helped by the order bundles are listed or created in.
std::vector<platform::AssetBundleManifest::Entry> RandomChain(int count) {
    std::mt19937 random(std::random_device{}());
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin() + 1, order.end(), random);  // b0 stays the head
    std::vector<platform::AssetBundleManifest::Entry> entries;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> next;
        if (i + 1 < count) next.push_back("b" + std::to_string(order[static_cast<std::size_t>(i + 1)]));
        entries.push_back({"b" + std::to_string(order[static_cast<std::size_t>(i)]), next, {}});
    }
    return entries;
}

// The bundle files are missing: each bundle ends with its error at once, so what
// is measured is the resolution and the sharing, not the file system.
void LoadAndUnload(benchmark::State& state, std::vector<platform::AssetBundleManifest::Entry> entries) {
    char name[] = "/tmp/slidekit-bench-XXXXXX";
    const std::string folder = mkdtemp(name) ? name : "/tmp";
    platform::AssetBundleWriter::WriteManifestBundle(platform::AssetBundleManifest(std::move(entries)), folder + "/Linux");
    platform::EngineHost host;
    resources::BundleLoader loader;
    bool ready = false;
    loader.Initialize(folder + "/", "Linux", core::Action::Unique([&ready] { ready = true; }), nullptr);
    for (int i = 0; i < 5 && !ready; ++i) {
        host.RunFrame();
        loader.Update();
    }
    loader.MAX_LOAD_SIZE_PERFREME = 0;
    std::size_t loaded = 0;
    for (auto _ : state) {
        auto head = loader.Load("b0");
        loaded = loader.Bundles().size();
        loader.Unload(head);
        for (int k = 0; k < 8 && !loader.Bundles().empty(); ++k) loader.Update();
    }
    state.counters["bundles"] = static_cast<double>(loaded);
    state.SetComplexityN(state.range(0));
    std::filesystem::remove_all(folder);
}

void BM_LoadAndUnloadADependencyGraph(benchmark::State& state) {
    LoadAndUnload(state, RandomGraph(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadAndUnloadADependencyGraph)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void BM_LoadAndUnloadAChain(benchmark::State& state) {
    LoadAndUnload(state, RandomChain(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadAndUnloadAChain)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace
