#pragma once
// Runs one game headless: one engine host, one launcher, a number of frames,
// pause and resume at given frames, then the launcher's destruction. Each run
// starts from the process state of a new process (ResetProcessState).
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/modules/InstanceFactory.h"
#include "platform/EngineHost.h"
#include "platform/FrameProfiler.h"
#include "platform/ui/InputTimeline.h"
#include "platform/ads/SimulatedMobileAds.h"
#include "platform/services/SimulatedSdks.h"

namespace slidekit::platform {
class AudioLogFile;
class AudioMixer;
class IAudioDevice;
class IPainter;
class WavFileWriter;
}  // namespace slidekit::platform

namespace slidekit::runtime {

struct RunOptions {
    std::string gameDir;                  // a runnable game folder, or a game source folder (packed first)
    std::optional<std::string> scriptKey; // none: the source's scriptKey, else the default key
    std::optional<std::string> dataDir;   // writable data folder; none: the per-game folder under the user's data directory
    bool freshData = false;               // empty the writable data folder before the run (platform::EmptyDataFolder)
    std::optional<std::uint64_t> frames;  // none: until the game asks to quit, at most MAX_DEFAULT_FRAMES
    std::optional<int> fps;               // target frame rate after the launcher's own setting
    platform::PacingMode pacing = platform::PacingMode::Simulated;
    bool logEnabled = true;               // the launcher's isLogEnableOnDevice
    std::optional<std::uint64_t> pauseAt;
    std::optional<std::uint64_t> resumeAt;
    core::InstanceFactory::RegistryProvider registry;  // empty: the system's own classes
    std::chrono::milliseconds frameTimeout{0};  // scripts running longer in one frame (or the creation, or the tear-down) end it with an error; 0: no limit
    std::size_t scriptMemoryBytes = 0;          // what the Lua allocator may hold; 0: no limit
    std::function<bool()> quitRequested;        // asked before each frame: true ends the frames, the tear-down still runs
    std::function<void(const std::string&)> onTemporaryCopy;  // told the packed copy's folder when made, "" once removed
    std::shared_ptr<platform::WavFileWriter> audioOut;  // receives the whole mix; closed when the run ends
    std::shared_ptr<platform::AudioLogFile> audioLog;   // receives every play, stop and volume change
    std::optional<std::array<int, 2>> screen;     // width, height; none: the game's "screen", else 1080 x 1920
    std::optional<std::uint32_t> seed;            // of the engine's random generator; none: drawn, and logged at start
    std::optional<std::array<float, 4>> safeArea; // x, y, width, height; none: the whole screen
    std::vector<platform::TimedInput> input;      // replayed into the event system
    std::optional<platform::ads::SimulatedSettings> adsSim;  // none: the simulated ad network's defaults
    std::optional<std::string> sdkLog;    // file for the JSON lines of every simulated SDK call and event
    platform::services::ServicesSettings services;  // the other simulated SDKs, the device and the clock
    bool openUrls = false;  // OpenUrl opens http(s) addresses with the system's opener (a window); else only recorded
    // After each frame named here has run, the screen as a PNG at its path;
    // with none, nothing is drawn at all.
    std::vector<std::pair<std::uint64_t, std::string>> screenshots;
    // Opens a window once the screen size is known (before the launcher
    // starts); its painter draws every frame and screenshots read from it.
    std::function<platform::IPainter*()> openWindow;
    std::function<void(platform::EngineHost&)> beforeFrame;  // a window handles its events here
    // Drawn over each frame of a window after any screenshot of it was read
    // (what only a window shows, such as the simulated ads).
    std::function<void(platform::IPainter&)> overlay;
    // The audio device to play the mix on; none, or a null result: the headless one.
    std::function<std::unique_ptr<platform::IAudioDevice>(platform::AudioMixer&)> openAudio;
    std::string tracePath;  // the run's frames, phases and script calls as a trace file; empty: none
    bool stats = false;     // collect RunResult::statistics
};

struct RunResult {
    int exitCode = 0;           // 0 done, 1 an error left a frame
    std::uint64_t framesRun = 0;
    std::string error;          // message of the error that left a frame
    std::string origin;         // where it left: "creation", "frame N" or "tear-down"
    std::string traceback;      // its script traceback, when it has one
    std::vector<std::uint64_t> screenshotsMissed;  // frames asked for that the run did not reach
    std::string traceError;     // why the trace file is incomplete; empty when whole (or none asked)
    platform::RunStatistics statistics;  // with RunOptions::stats
};

constexpr std::uint64_t MAX_DEFAULT_FRAMES = 600;

// RunOptions::freshData refused; nothing was removed and nothing ran.
class FreshDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Errors that leave a frame are caught here, reported in the result, and followed
// by the tear-down the module manager allows. A source folder is packed into a
// temporary folder first (removed afterwards); a packing error (script::PackError)
// or a refused FreshDataError is thrown before anything runs.
RunResult RunGame(const RunOptions& options);

// The same run a frame at a time, for a caller whose loop is not its own (the
// browser's animation frames): RunGame is a session's frames in a loop.
class GameSession {
public:
    // Packs a source folder, sets the run up and creates the game (an error
    // there is kept in the result, as in RunGame; a packing error is thrown).
    explicit GameSession(RunOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Runs the next frame; false, running none, once the run is over (its frame
    // limit, the game's quit, quitRequested, an error).
    bool Frame();
    // The tear-down, once; the result of the whole run.
    RunResult Finish();
    platform::EngineHost& Host();

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace slidekit::runtime
