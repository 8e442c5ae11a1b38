// The example games as `slidekit run` plays them: a 1080x1920 screenshot of
// the showcase's and the demo's screens (and, for comparison, of random noise
// and of the showcase with libpng's default settings), and one engine frame of
// the showcase while nothing moves and no sound plays.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/PngFile.h"
#include "runtime/GameRunner.h"

namespace {

using namespace slidekit;
namespace fs = std::filesystem;

// A scratch folder for the runs' data and the screenshots, removed afterwards.
struct Scratch {
    fs::path path = fs::temp_directory_path() / ("showcase_bench_" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(path); }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The screen of `game` after two seconds, as its screenshot shows it, from the
// program itself (its fonts live in the window backend it loads).
platform::RgbaImage ScreenOf(const std::string& game, const Scratch& scratch) {
    const std::string shot = (scratch.path / (game + ".png")).string();
    auto quoted = [](const std::string& text) { return "'" + text + "'"; };
    const std::string command = std::string(SLIDEKIT_EXE) + " run " + quoted(std::string(SLIDEKIT_EXAMPLES) + "/" + game) +
                                " --no-log --seed 7 --frames 120 --screen 1080x1920 --data-dir " +
                                quoted((scratch.path / "data").string()) + " --screenshot 120:" + quoted(shot) +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error(game + ": the run failed: " + command);
    return platform::ReadPng(shot);
}

void WriteScreenshots(benchmark::State& state, const platform::RgbaImage& image, const Scratch& scratch) {
    const std::string path = (scratch.path / "timed.png").string();
    for (auto _ : state) platform::WritePng(path, image);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(path));
}

void BM_ScreenshotShowcase(benchmark::State& state) {
    Scratch scratch;
    WriteScreenshots(state, ScreenOf("showcase", scratch), scratch);
}
BENCHMARK(BM_ScreenshotShowcase)->Unit(benchmark::kMillisecond);

void BM_ScreenshotDemo(benchmark::State& state) {
    Scratch scratch;
    WriteScreenshots(state, ScreenOf("demo", scratch), scratch);
}
BENCHMARK(BM_ScreenshotDemo)->Unit(benchmark::kMillisecond);

void BM_ScreenshotRandomNoise(benchmark::State& state) {
    Scratch scratch;
    platform::RgbaImage noise{1080, 1920, std::vector<std::uint8_t>(1080 * 1920 * 4)};
    std::mt19937 random(3);
    for (auto& sample : noise.pixels) sample = static_cast<std::uint8_t>(random());
    WriteScreenshots(state, noise, scratch);
}
BENCHMARK(BM_ScreenshotRandomNoise)->Unit(benchmark::kMillisecond);

// libpng's simplified writer: every filter tried on every row, zlib's default level.
void BM_ScreenshotShowcaseLibpngDefaults(benchmark::State& state) {
    Scratch scratch;
    const platform::RgbaImage image = ScreenOf("showcase", scratch);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(image.width);
        png.height = static_cast<png_uint_32>(image.height);
        png.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr);
        bytes.resize(size);
        png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ScreenshotShowcaseLibpngDefaults)->Unit(benchmark::kMillisecond);

// After two seconds the showcase's title screen is still: the frame is the
// engine's own cost (behaviours, handlers, the audio device) with nothing to do.
void BM_ShowcaseIdleFrame(benchmark::State& state) {
    Scratch scratch;
    runtime::RunOptions options;
    options.gameDir = std::string(SLIDEKIT_EXAMPLES) + "/showcase";
    options.dataDir = (scratch.path / "data").string();
    options.logEnabled = false;
    options.seed = 7;
    options.screen = std::array<int, 2>{1080, 1920};
    bool measured = false;
    options.beforeFrame = [&](platform::EngineHost& host) {
        if (measured || host.Clock().frameCount < 120) return;
        for (auto _ : state) host.RunFrame();
        measured = true;
    };
    options.quitRequested = [&] { return measured; };
    const runtime::RunResult result = runtime::RunGame(options);
    if (result.exitCode != 0) state.SkipWithError((result.origin + ": " + result.error).c_str());
}
BENCHMARK(BM_ShowcaseIdleFrame)->Unit(benchmark::kNanosecond);

}  // namespace
