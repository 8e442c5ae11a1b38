// A 256 MiB update pack over loopback, fetched whole and resumed from half way,
// and what polling the web requests costs the main thread per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "platform/ApplicationInfo.h"
#include "platform/EngineHost.h"
#include "platform/WebRequest.h"
#include "resources/bundles/Download.h"
#include "resources/bundles/Versions.h"
#include "support/HttpTestServer.h"

namespace {

using namespace slidekit;

constexpr std::size_t PACK_BYTES = 256u << 20;

// One server and one data folder for the whole program: the pack is random bytes.
struct Fixture {
    testing::HttpTestServer server;
    std::string folder;
    std::string savePath;
    Fixture() {
        std::string bytes(PACK_BYTES, '\0');
        std::mt19937_64 random(std::random_device{}());
        for (std::size_t k = 0; k + 8 <= bytes.size(); k += 8) {
            auto word = random();
            std::memcpy(&bytes[k], &word, 8);
        }
        server.Serve("/pack", std::move(bytes));
        char name[] = "/tmp/slidekit-bench-XXXXXX";
        folder = mkdtemp(name) ? name : "/tmp";
        platform::ApplicationInfo::Current().persistentDataPath = folder + "/data";
        savePath = resources::Versions::UpdateFolder() + "pack.bin";
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

// Runs one download to its end, a frame at a time without pacing; counts the frames.
bool RunToEnd(resources::Download& download, platform::EngineHost& host, std::int64_t& frames) {
    download.Start();
    while (!download.isDone()) {
        host.RunFrame();
        download.Update();
        ++frames;
    }
    return !download.error() && download.len() == static_cast<std::int64_t>(PACK_BYTES);
}

void Report(benchmark::State& state, std::int64_t bytes, std::int64_t frames, double seconds) {
    state.SetBytesProcessed(bytes);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6 / seconds);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    state.counters["us/frame"] = benchmark::Counter(seconds * 1e6 / static_cast<double>(frames));
}

// From an empty file: HEAD, then the whole body streamed to disk.
void BM_DownloadWholePack(benchmark::State& state) {
    Fixture& f = TheFixture();
    platform::EngineHost host;
    std::int64_t frames = 0, bytes = 0;
    double seconds = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(f.savePath);  // a first download: no file to empty
        state.ResumeTiming();
        // A new version each time: the download starts from 0.
        resources::Download download(f.server.Url("/pack"), f.savePath, std::to_string(++run));
        auto start = std::chrono::steady_clock::now();
        if (!RunToEnd(download, host, frames)) {
            state.SkipWithError(download.error().value_or("short file").c_str());
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += static_cast<std::int64_t>(PACK_BYTES);
    }
    Report(state, bytes, frames, seconds);
}
BENCHMARK(BM_DownloadWholePack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A file cut at a random point past the first quarter; the same version continues it.
void BM_DownloadResumedPack(benchmark::State& state) {
    Fixture& f = TheFixture();
    platform::EngineHost host;
    std::mt19937 random(std::random_device{}());
    {
        resources::Download first(f.server.Url("/pack"), f.savePath, "resume");
        std::int64_t ignored = 0;
        if (!RunToEnd(first, host, ignored)) {
            state.SkipWithError("the first download failed");
            return;
        }
    }
    std::int64_t frames = 0, bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto kept = std::uniform_int_distribution<std::size_t>(PACK_BYTES / 4, PACK_BYTES / 2)(random);
        std::filesystem::resize_file(f.savePath, kept);
        state.ResumeTiming();
        resources::Download download(f.server.Url("/pack"), f.savePath, "resume");
        auto start = std::chrono::steady_clock::now();
        if (!RunToEnd(download, host, frames)) {
            state.SkipWithError(download.error().value_or("short file").c_str());
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += static_cast<std::int64_t>(PACK_BYTES - kept);
    }
    Report(state, bytes, frames, seconds);
}
BENCHMARK(BM_DownloadResumedPack)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One frame's poll with N requests waiting on a server that answers a byte a second.
void BM_PollWaitingRequests(benchmark::State& state) {
    testing::HttpTestServer slow;
    slow.Serve("/slow", std::string(64, 's'));
    slow.SetFaults("GET", {.chunkBytes = 1, .chunkDelayMs = 1000});
    std::vector<platform::WebRequest> requests;
    for (int k = 0; k < state.range(0); ++k) {
        requests.push_back(platform::WebRequest::Get(slow.Url("/slow")));
        requests.back().SendWebRequest();
    }
    for (int k = 0; k < 50; ++k) platform::WebRequest::PollAll();  // connected and waiting
    for (auto _ : state) platform::WebRequest::PollAll();
    requests.clear();
}
BENCHMARK(BM_PollWaitingRequests)->Arg(0)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
