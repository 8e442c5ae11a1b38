#include "runtime/GameRunner.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <thread>
#include <random>
#include <unistd.h>

#include "ads/AppOpenAdManager.h"
#include "ads/MainThreadCall.h"
#include "core/Errors.h"
#include "core/modules/GameLauncher.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ThreadManager.h"
#include "platform/ApplicationInfo.h"
#include "platform/DataFolders.h"
#include "persistence/SeedDatabases.h"
#include "platform/LogConsole.h"
#include "platform/Random.h"
#include "platform/audio/AudioLogFile.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/SdkCallLog.h"
#include "platform/ads/AdCover.h"
#include "platform/ui/EventSystem.h"
#include "platform/WindowBackend.h"
#include "platform/services/PlatformSdks.h"
#include "platform/store/ResourceStore.h"
#include "platform/render/PngFile.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/scene/EngineObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenEngine.h"
#include "runtime/InstallGlue.h"
#include "runtime/ProcessState.h"
#include "runtime/SystemRegistry.h"
#include "script/GamePacker.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptLimits.h"
#include "services/OpenPanel.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/TileSearch.h"

namespace slidekit::runtime {

namespace {
// Runs one stage of the run. The first error any stage raises is kept in the
// result with where it happened; a later stage still runs.
template <typename Origin, typename Stage>
void RunStage(RunResult& result, Origin origin, Stage stage) {
    // Success returns early, so the two lines at the end run only after a caught error. An exit
    // code already set means an earlier stage failed, and then the new error is dropped so the
    // result keeps the first cause.
    try {
        stage();
        return;
    } catch (const std::exception& e) {
        if (result.exitCode != 0) return;
        result.error = e.what();
        if (auto* traced = dynamic_cast<const core::TracedError*>(&e)) result.traceback = traced->Traceback();
    } catch (...) {
        if (result.exitCode != 0) return;
        result.error = "an error of unknown kind";
    }
    result.exitCode = 1;
    // The origin is a callable so that it is worked out at the moment of failure; for the frame
    // stage this reads the clock as it stands then.
    result.origin = origin();
}

// The packed copy of a source folder, removed when the run ends.
class PackedCopy {
public:
    // Only a reference to the function is kept, so the run options must outlive this object.
    explicit PackedCopy(const std::function<void(const std::string&)>& announce) : announce(announce) {}
    ~PackedCopy() {
        if (folder.empty()) return;
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder, ec);
        if (announce) announce("");
    }
    std::string Create() {
        std::string pattern = (std::filesystem::temp_directory_path() / "slidekit-run-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data())) throw script::PackError("cannot create a folder to pack the game into");
        folder = pattern;
        if (announce) announce(folder);
        return folder;
    }

private:
    const std::function<void(const std::string&)>& announce;
    std::string folder;
};

// Arms the script watchdog for one stage of the run.
template <typename Stage>
void Watched(Stage stage) {
    // Both ways out disarm the watchdog, so time spent between stages or frames does not count
    // against the scripts.
    script::ScriptLimits::Arm();
    try {
        stage();
    } catch (...) {
        script::ScriptLimits::Disarm();
        throw;
    }
    script::ScriptLimits::Disarm();
}

// Version, identifier, fallback fonts, screen size, app-open ad unit and content limits from the packed build settings, where there are some.
std::optional<std::array<int, 2>> ApplyBuildSettings(const std::string& gameDir) {
    const auto file = std::filesystem::path(gameDir) / script::PACKED_SETTINGS_FILE;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    script::BuildSettings settings = script::ReadBuildSettings(file);
    auto& info = platform::ApplicationInfo::Current();
    info.version = settings.version;
    info.identifier = settings.identifier;
    info.fontFallbacks = settings.fontFallbacks;
    if (settings.appOpenAdUnitId) ads::AppOpenAdManager::Instance().SetUnitId(*settings.appOpenAdUnitId);
    platform::ContentLimits::Current() = settings.limits.value_or(platform::ContentLimits{});
    return settings.screen;
}

// The build settings' start screen template, if any, and whether they ask for
// the tile pattern databases at start.
struct StartSettings {
    std::optional<std::string> startScreen;
    bool prepareTilePatterns = false;
};
StartSettings StartSettingsOf(const std::string& gameDir) {
    const auto file = std::filesystem::path(gameDir) / script::PACKED_SETTINGS_FILE;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    script::BuildSettings settings = script::ReadBuildSettings(file);
    return {settings.startScreen, settings.prepareTilePatterns};
}

// Reads or builds the order-4 tile pattern databases on a thread of its own while
// the frames run; waited for when the run ends, as a search would wait for them.
class TilePatternWarmUp {
public:
    void Start() {
        // A page has one thread: there the first search that needs them reads or builds them.
#ifndef __EMSCRIPTEN__
        worker = std::thread([limits = solvers::NumberBlockAISystem::Instance().Limits()] {
            try {
                solvers::TileSearch::Prepare(limits);
            } catch (const std::exception& e) {
                platform::Log::ErrorFormat("TileSearch: pattern databases not prepared: {0}", {e.what()});
            }
        });
#endif
    }
    ~TilePatternWarmUp() {
        if (worker.joinable()) worker.join();
    }

private:
    std::thread worker;
};

// Turns the thread manager's waiting for workers off again when the run ends.
struct AwaitingWorkersEnds {
    ~AwaitingWorkersEnds() { core::ThreadManager::awaitWorkersAtTick = false; }
};

// Takes the ads' cover off the game's input again when the run ends.
struct AdCoverEnds {
    ~AdCoverEnds() { platform::EventSystem::Instance().SetCover(nullptr); }
};

// What the simulated device says replaces the game's own values.
void ApplyDevice(const platform::services::ServicesSettings& services) {
    auto& info = platform::ApplicationInfo::Current();
    const auto& device = services.device;
    if (device.version) info.version = *device.version;
    if (device.identifier) info.identifier = *device.identifier;
    if (device.platform) info.platform = *device.platform;
    if (device.systemLanguage) info.systemLanguage = *device.systemLanguage;
    info.storeAddress = services.store.address;
}

// Puts a copy of the start screen's template into the first scene.
void OpenStartScreen(const std::string& path) {
    auto tree = platform::ResourceStore::Instance().Load(path, platform::AssetType::Of<platform::SceneObject>());
    auto* original = dynamic_cast<platform::SceneObject*>(tree.get());
    if (!original) throw std::runtime_error("the start screen '" + path + "' (startScreen of the build settings) is no template in Resources");
    platform::SceneObject::Instantiate(*original);
}

// The size comes from the options first, then the game, then the defaults of ScreenInfo. Without a
// safe area option the safe area is the whole screen: a 720 x 1280 size gives 0, 0, 720, 1280.
void ApplyScreen(const RunOptions& options, std::optional<std::array<int, 2>> gameScreen) {
    auto& screen = platform::Screen();
    screen = platform::ScreenInfo{};
    if (auto size = options.screen ? options.screen : gameScreen) {
        screen.width = (*size)[0];
        screen.height = (*size)[1];
    }
    screen.safeX = screen.safeY = 0;
    screen.safeWidth = static_cast<float>(screen.width);
    screen.safeHeight = static_cast<float>(screen.height);
    if (options.safeArea) {
        screen.safeX = (*options.safeArea)[0];
        screen.safeY = (*options.safeArea)[1];
        screen.safeWidth = (*options.safeArea)[2];
        screen.safeHeight = (*options.safeArea)[3];
    }
}

// A seed given replays that run's random draws; one drawn is logged so that
// a run can be replayed with it (unless the game's log is off: then the run
// prints nothing past the launcher's first line).
void SeedRandom(std::optional<std::uint32_t> seed, bool logEnabled) {
    if (seed) {
        platform::Random::Seed(*seed);
        return;
    }
    std::uint32_t drawn = std::random_device{}();
    platform::Random::Seed(drawn);
    if (logEnabled)
        platform::LogConsole::Instance().InfoFormat("random seed {0} (--seed {0} replays this run's random draws)",
                                                    {static_cast<unsigned>(drawn)});
}

std::unique_ptr<platform::SoftwarePainter> MakeMemoryPainter() {
    return std::make_unique<platform::SoftwarePainter>(platform::OpenFontFaces());
}

// Draws the screen after the frames asked for into PNG files. Headless, the
// painter is made on the first one, so a run without screenshots draws
// nothing; a window's painter draws every frame.
class Screenshots {
public:
    explicit Screenshots(const std::vector<std::pair<std::uint64_t, std::string>>& wanted) : wanted(wanted) {}
    void UseWindow(platform::IPainter* window, std::function<void(platform::IPainter&)> over) {
        painter = window;
        overlay = std::move(over);
    }

    void AfterFrame(std::uint64_t frame) {
        bool wantedNow = false;
        for (const auto& shot : wanted) wantedNow = wantedNow || shot.first == frame;
        if (!wantedNow && !painter) return;
        if (!painter) {
            headless = MakeMemoryPainter();
            painter = headless.get();
        }
        if (!renderer)  // render textures are drawn in memory, in a window too: they are read back
            renderer = std::make_unique<platform::UiRenderer>(*painter, [] { return MakeMemoryPainter(); });
        platform::PhaseScope profiled(platform::ProfiledPhase::Drawing);
        renderer->Draw();
        if (wantedNow) {
            platform::RgbaImage image;
            painter->ReadPixels(image.pixels, image.width, image.height);
            for (const auto& [at, path] : wanted)
                if (at == frame) platform::WritePng(path, image);
        }
        if (overlay && painter != headless.get()) overlay(*painter);
        painter->End();
    }
    std::vector<std::uint64_t> Missed(std::uint64_t framesRun) const {
        std::vector<std::uint64_t> missed;
        for (const auto& [at, path] : wanted)
            if (at > framesRun) missed.push_back(at);
        return missed;
    }

private:
    const std::vector<std::pair<std::uint64_t, std::string>>& wanted;
    std::unique_ptr<platform::SoftwarePainter> headless;
    platform::IPainter* painter = nullptr;
    std::unique_ptr<platform::UiRenderer> renderer;
    std::function<void(platform::IPainter&)> overlay;
};

}  // namespace

struct GameSession::State {
    explicit State(RunOptions given) : options(std::move(given)), packed(options.onTemporaryCopy) {}

    RunOptions options;
    RunResult result;
    PackedCopy packed;
    platform::FrameProfiler* profiler = nullptr;
    TilePatternWarmUp tilePatterns;
    std::optional<AwaitingWorkersEnds> awaitingEnds;
    std::optional<AdCoverEnds> coverEnds;
    std::optional<platform::EngineHost> host;
    std::unique_ptr<platform::IAudioDevice> audio;
    bool published = false;  // the handler is copied for each frame: its state lives here
    std::optional<core::GameLauncher> launcher;
    std::optional<platform::InputReplay> replay;
    std::optional<Screenshots> screenshots;
    std::uint64_t limit = 0;
    bool framesBegun = false;
    bool finished = false;
};

GameSession::GameSession(RunOptions given) : state(std::make_unique<State>(std::move(given))) {
    const RunOptions& options = state->options;
    ResetProcessState();  // nothing of an earlier run in this process
    script::ScriptLimits::SetTimeout(options.frameTimeout);
    script::ScriptLimits::SetMemoryLimit(options.scriptMemoryBytes);
    RunResult& result = state->result;
    std::string gameDir = options.gameDir;
    std::optional<std::string> key = options.scriptKey;
    if (script::IsGameSource(gameDir)) {
        std::string packedDir = state->packed.Create();
        script::PackSummary summary = script::PackGame(gameDir, packedDir, key);
        try {
            persistence::BuildSeedDatabases(gameDir, std::filesystem::path(packedDir) / "StreamingAssets");
        } catch (const persistence::SeedDatabaseError& e) {
            throw script::PackError(e.what());
        }
        if (!key) key = summary.settings.scriptKey;
        gameDir = packedDir;
    }
    platform::ApplicationInfo::SetGameFolder(gameDir);
    // Messages about the game's files name them as the developer has them.
    if (gameDir != options.gameDir) platform::ApplicationInfo::Current().sourceFolder = options.gameDir;
    ApplyScreen(options, ApplyBuildSettings(gameDir));
    ApplyDevice(options.services);
    const StartSettings start = StartSettingsOf(gameDir);
    const std::optional<std::string>& startScreen = start.startScreen;
    // Empty means the per-game default, found from the identifier when first used.
    platform::ApplicationInfo::Current().persistentDataPath = options.dataDir.value_or("");
    if (options.freshData) {
        const char* home = std::getenv("HOME");
        std::error_code ec;
        try {
            platform::EmptyDataFolder(platform::WritableDataFolder(),
                                      {options.gameDir, gameDir, std::filesystem::current_path(ec).string(),
                                       home ? home : ""});
        } catch (const std::exception& e) {
            throw FreshDataError(std::string("--fresh-data: ") + e.what());
        }
        platform::Log::Info("fresh data: emptied the data folder " + platform::WritableDataFolder());
    }
    // Tile searches of order 4 read their pattern databases from there after the
    // first run. The folder is found here, on the main thread, since the databases
    // may be read on any thread.
    const auto& info = platform::ApplicationInfo::Current();
    solvers::TileSearch::SetCacheFolder(
        [folder = info.persistentDataPath.empty() ? platform::DefaultWritableDataFolder(info.identifier)
                                                  : info.persistentDataPath] {
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);  // a folder that cannot be made is reported by the write
            return folder;
        });
    if (start.prepareTilePatterns) state->tilePatterns.Start();
    if (key) script::LuaScriptManager::SetScriptKey(*key);
    if (options.registry) core::InstanceFactory::SetRegistryProvider(options.registry);
    else InstallSystemRegistry();
    InstallScriptGlue();

    auto& profiler = platform::FrameProfiler::Instance();
    state->profiler = &profiler;
    if (!options.tracePath.empty() || options.stats) {
        profiler.Start(options.tracePath, options.stats);
        profiler.AddCounter(platform::FrameProfiler::LUA_MEMORY_COUNTER,
                            [] { return static_cast<double>(script::ScriptEnv::MemoryInUse()); });
        profiler.AddCounter("Live objects", [] { return static_cast<double>(platform::EngineObject::LiveCount()); });
        profiler.AddCounter("Live tweens",
                            [] { return static_cast<double>(platform::TweenEngine::Instance().ActiveCount()); });
    }

    platform::HostSettings settings;
    settings.pacing = options.pacing;
    // Simulated frames take no wall-clock time, so worker results are waited for at
    // the tick: the same input then gives the same frames on any machine.
    core::ThreadManager::awaitWorkersAtTick = options.pacing == platform::PacingMode::Simulated;
    state->awaitingEnds.emplace();  // whatever way the session ends
    platform::EngineHost& host = state->host.emplace(settings);
    platform::LogConsole::Instance().SetFrameSource([&host] { return host.FrameNumber(); });
    SeedRandom(options.seed, options.logEnabled);
    auto& mixer = platform::AudioMixer::Instance();
    if (options.audioLog) mixer.SetEventSink([log = options.audioLog](const platform::AudioEvent& e) { log->Write(e); });
    auto& audio = state->audio;
    if (options.openAudio) audio = options.openAudio(mixer);
    if (!audio) audio = std::make_unique<platform::HeadlessAudioDevice>(mixer);
    audio->SetRecorder(options.audioOut);
    audio->AttachTo(host);
    if (options.sdkLog) {
        platform::SdkCallLog::Instance().Open(*options.sdkLog);
        platform::SdkCallLog::Instance().SetFrameSource([&host] { return host.FrameNumber(); });
    }
    {
        auto sdk = std::make_shared<platform::ads::SimulatedMobileAds>(options.adsSim.value_or(
            platform::ads::SimulatedSettings{}));
        sdk->SetFrameSource([&host] { return host.FrameNumber(); });
        // A full-screen ad lies over the game and takes its input, headless as in a window.
        auto cover = std::make_shared<platform::ads::AdCover>(sdk);
        platform::EventSystem::Instance().SetCover([cover](const platform::EventSystem::Input& input) {
            const auto& screen = platform::Screen();
            return cover->Takes(input, screen.width, screen.height);
        });
        state->coverEnds.emplace();  // whatever way the session ends
        platform::ads::SetMobileAds(std::move(sdk));
    }
    {
        auto sdks = platform::services::MakeSimulatedSdks(
            options.services, [&host] { return host.FrameNumber(); },
            [&host] { return static_cast<double>(host.Clock().unscaledTime); });
        if (options.openUrls) sdks->urlOpener = std::make_shared<platform::services::SystemUrlOpener>();
        platform::services::SetSdks(std::move(sdks));
    }
    ads::AppOpenAdManager::Instance().SetClock([] { return platform::services::Sdks().clock->Now(); });
    core::GameLauncher::SetAppOpenAdShower(&ads::AppOpenAdManager::Instance());
    // The ad SDK delivers what is due, then its callbacks reach the ad units;
    // the other SDKs deliver theirs, and the store publishes its version when set.
    const auto& store = options.services.store;
    bool& published = state->published;
    host.AddPhaseHandler(platform::FramePhase::FrameTick, 100, "Platform SDKs", [&host, &store, &published] {
        platform::ads::MobileAds().OnFrame();
        ads::MainThreadCall::Update();
        platform::services::Sdks().onFrame();
        if (store.publishedVersion && !published && host.FrameNumber() >= store.versionFrame) {
            published = true;
            platform::SdkCallLog::Instance().Write("store", "publishedVersion", "", {{"version", *store.publishedVersion}});
            services::OpenPanel::OnGotVersion(*store.publishedVersion);
        }
    });
    core::GameLauncher& launcher = state->launcher.emplace(options.logEnabled);
    host.SetApplication(&launcher);
    state->replay.emplace(options.input).AttachTo(host);
    Screenshots& screenshots = state->screenshots.emplace(options.screenshots);

    state->limit = options.frames.value_or(MAX_DEFAULT_FRAMES);
    RunStage(result, [] { return std::string("creation"); }, [&] {
        if (options.openWindow) screenshots.UseWindow(options.openWindow(), options.overlay);
        Watched([&] {
            host.Start();
            if (startScreen) OpenStartScreen(*startScreen);
        });
    });
}

GameSession::~GameSession() = default;

platform::EngineHost& GameSession::Host() { return *state->host; }

bool GameSession::Frame() {
    State& s = *state;
    const RunOptions& options = s.options;
    platform::EngineHost& host = *s.host;
    RunResult& result = s.result;
    if (s.finished || result.exitCode != 0 || result.framesRun >= s.limit || host.QuitRequested() ||
        (options.quitRequested && options.quitRequested()))
        return false;
    RunStage(
        result, [&] { return "frame " + std::to_string(host.Clock().frameCount); },
        [&] {
            if (!s.framesBegun) {
                s.framesBegun = true;
                if (options.fps) host.SetTargetFrameRate(*options.fps);
            }
            std::uint64_t next = host.Clock().frameCount + 1;
            if (options.beforeFrame) options.beforeFrame(host);
            Watched([&] {
                if (options.pauseAt && *options.pauseAt == next) host.Pause(true);
                if (options.resumeAt && *options.resumeAt == next) host.Pause(false);
                host.RunFrame();
            });
            ++result.framesRun;
            s.screenshots->AfterFrame(host.Clock().frameCount);
            s.profiler->EndFrame();
        });
    return true;
}

RunResult GameSession::Finish() {
    State& s = *state;
    RunResult& result = s.result;
    if (s.finished) return result;
    s.finished = true;
    platform::EngineHost& host = *s.host;
    auto& mixer = platform::AudioMixer::Instance();
    const RunOptions& options = s.options;
    result.screenshotsMissed = s.screenshots->Missed(host.Clock().frameCount);
    const auto tearDown = [] { return std::string("tear-down"); };
    RunStage(result, tearDown, [&] { Watched([&] { host.Destroy(); }); });
    // The engine destroys what is left in the scenes after the launcher: their
    // behaviours hand back what they hold.
    RunStage(result, tearDown, [] { platform::SceneManager::Instance().Reset(); });
    s.audio->Detach();
    mixer.Reset();
    if (options.audioOut) options.audioOut->Close();
    if (options.audioLog) options.audioLog->Close();
    host.SetApplication(nullptr);
    platform::LogConsole::Instance().SetFrameSource(nullptr);
    platform::SdkCallLog::Instance().Close();
    platform::LogConsole::Instance().SetEnabled(true);
    if (platform::FrameProfiler::On()) {
        result.traceError = s.profiler->Stop();
        result.statistics = s.profiler->Statistics();
    }
    return result;
}

RunResult RunGame(const RunOptions& options) {
    GameSession session(options);
    while (session.Frame()) {
    }
    return session.Finish();
}

}  // namespace slidekit::runtime
