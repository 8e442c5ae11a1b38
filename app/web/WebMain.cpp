// The game in a page: index.html fetches the runtime and the packed game, puts
// the game's files in /game and mounts the saved data, then calls main with
//   --data DIR [--key KEY] [--frames N] [--seed N]
// (the last two from the page's address: ?frames=40&seed=7 stops after frame
// 40 with its picture shown, as `slidekit run --frames 40` would). One frame
// runs per animation frame of the browser, at most 60 a second; the worker
// actions run between frames. When the run ends on an error, the page's panel
// shows it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include "core/modules/ThreadManager.h"
#include "platform/EngineHost.h"
#include "platform/LogConsole.h"
#include "platform/audio/AudioMixer.h"
#include "platform/headless/LogSinks.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/ui/EventSystem.h"
#include "platform/web/CanvasPainter.h"
#include "platform/web/PageInput.h"
#include "platform/web/PageStorage.h"
#include "platform/web/WebAudioDevice.h"
#include "runtime/GameRunner.h"

namespace {

using namespace slidekit;

constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr double WORKER_SLICE_SECONDS = 0.004;  // worker actions between two frames
constexpr std::uint64_t FLUSH_EVERY_FRAMES = 60;

struct Page {
    std::unique_ptr<platform::web::CanvasPainter> painter;
    std::unique_ptr<platform::web::PageInput> input;
    std::unique_ptr<runtime::GameSession> session;
    double lastFrame = 0.0;
    std::uint64_t frames = 0;
};
Page* page = nullptr;

EM_JS(void, ShowEnd, (int exitCode, const char* error, const char* origin, const char* traceback, double frames), {
    if (Module.slidekitEnded) Module.slidekitEnded(exitCode, UTF8ToString(error), UTF8ToString(origin),
                                                   UTF8ToString(traceback), frames);
});

void End() {
    emscripten_cancel_main_loop();
    runtime::RunResult result = page->session->Finish();
    platform::web::FlushSavedData();
    ShowEnd(result.exitCode, result.error.c_str(), result.origin.c_str(), result.traceback.c_str(),
            static_cast<double>(result.framesRun));
}

void Tick() {
    const double now = emscripten_get_now();
    // A display faster than 60 Hz gets a frame every other animation frame or so.
    if (page->lastFrame != 0.0 && now - page->lastFrame < FRAME_MS - 2.0) return;
    page->lastFrame = now;
    try {
        if (!page->session->Frame()) return End();
    } catch (const std::exception& e) {
        platform::LogConsole::Instance().Error(e.what());
        return End();
    }
    core::ThreadManager::RunWorkerSlice(WORKER_SLICE_SECONDS);
    if (++page->frames % FLUSH_EVERY_FRAMES == 0) platform::web::FlushSavedData();
}

std::optional<std::uint64_t> Number(const char* text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (!*text || *end) return std::nullopt;
    return value;
}

}  // namespace

// The frames run so far, for the page (Module._slidekit_web_frame()).
extern "C" EMSCRIPTEN_KEEPALIVE double slidekit_web_frame() {
    return page && page->session ? static_cast<double>(page->session->Host().Clock().frameCount) : 0.0;
}

int main(int argc, char** argv) {
    // The toolchain's C library starts with a mask of 0777, which would leave
    // every file the game writes without permissions (unreadable on its next
    // open); a shell's usual mask instead.
    ::umask(022);
    runtime::RunOptions options;
    options.gameDir = "/game";
    options.frames = std::numeric_limits<std::uint64_t>::max();  // a page plays on until the game quits
    options.openUrls = true;  // in a new tab
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--data") options.dataDir = value;
        else if (name == "--key") options.scriptKey = value;
        else if (name == "--frames" && Number(value)) options.frames = *Number(value);
        else if (name == "--seed" && Number(value)) options.seed = static_cast<std::uint32_t>(*Number(value));
    }
    // The browser's console shows the log: information as its log lines, warnings and errors as its warnings.
    auto& console = platform::LogConsole::Instance();
    console.ClearSinks();
    for (std::FILE* stream : {stdout, stderr}) {
        const bool problems = stream == stderr;
        auto terminal = std::make_shared<platform::TerminalSink>(stream, false, false);
        console.AddSink(std::make_shared<platform::FilteredSink>(
            terminal, [problems](const platform::LogRecord& r) { return (r.level != platform::LogLevel::Info) == problems; }));
    }
    page = new Page;
    page->input = std::make_unique<platform::web::PageInput>();
    options.openWindow = [] {
        page->painter = std::make_unique<platform::web::CanvasPainter>(std::make_unique<platform::TtfFonts>());
        return page->painter.get();
    };
    options.openAudio = [](platform::AudioMixer& mixer) -> std::unique_ptr<platform::IAudioDevice> {
        return std::make_unique<platform::web::WebAudioDevice>(mixer);
    };
    options.beforeFrame = [](platform::EngineHost& host) {
        auto happened = page->input->Pump(platform::EventSystem::Instance());
        if (happened.visible) {
            host.Pause(!*happened.visible);
            if (!*happened.visible) platform::web::FlushSavedData();
        }
    };
    try {
        page->session = std::make_unique<runtime::GameSession>(options);
    } catch (const std::exception& e) {
        ShowEnd(1, e.what(), "creation", "", 0);
        return 1;
    }
    emscripten_set_main_loop(Tick, 0, 1);
    return 0;
}
