// slidekit run GAME_DIR: runs a game headless.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

#include "CliChecks.h"
#include "Commands.h"
#include "SignalQuit.h"
#include "platform/FolderWatcher.h"
#include "platform/FrameProfiler.h"
#include "platform/IWindow.h"
#include "platform/LogConsole.h"
#include "platform/SdkCallLog.h"
#include "platform/WindowBackend.h"
#include "platform/ads/AdOverlay.h"
#include "platform/services/SimulatedSdks.h"
#include "platform/audio/AudioLogFile.h"
#include "platform/audio/IAudioDevice.h"
#include "platform/audio/WavFileWriter.h"
#include "platform/headless/LogSinks.h"
#include "platform/render/ErrorPanel.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputTimeline.h"
#include "runtime/GameRunner.h"
#include "script/GamePacker.h"

namespace slidekit::app {

namespace {

// Filled by the command line for both `run` and `play`. The zeros of frames, fps, seed, pauseAt
// and resumeAt are not passed on: Run copies these when the option was given and otherwise leaves
// the default of RunOptions.
struct RunArgs {
    std::string gameDir;
    std::string key;
    std::string dataDir;
    bool freshData = false;
    std::uint64_t frames = 0;
    int fps = 0;
    bool realtime = false;
    bool logRaw = false;
    std::string logFile;
    std::string logJson;
    bool noLog = false;
    // One of the four names the option accepts; Run treats whatever is not "error", "warning" or
    // "info" as debug.
    std::string logLevel = "debug";
    bool strict = false;
    std::uint64_t pauseAt = 0;
    std::uint64_t resumeAt = 0;
    double frameTimeout = 0;
    // In megabytes; 0 means no limit.
    std::size_t scriptMemory = 0;
    std::string audioOut;
    std::string audioLog;
    std::string screen;
    std::string safeArea;
    std::uint32_t seed = 0;
    std::string input;
    std::string adsSim;
    std::string sdkSim;
    std::string sdkLog;
    std::vector<std::string> screenshots;
    bool window = false;  // slidekit play
    double scale = 1.0;
    std::string record;
    bool watch = false;
    std::string trace;
    bool stats = false;
};

// "FRAME:PATH" with FRAME a whole number from 1 and a path whose folder exists,
// naming no file or a regular one.
bool ParseScreenshot(const std::string& text, std::pair<std::uint64_t, std::string>& out, std::string& reason) {
    // The first colon splits the text, so the path may hold more of them: "12:out/a:b.png" is
    // frame 12 and "out/a:b.png".
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        reason = "must be FRAME:PATH.png";
        return false;
    }
    std::uint64_t frame = 0;
    for (size_t i = 0; i < colon; ++i) {
        // The bound is tested before the multiplication, so the number stops near 10^13, far below
        // what 64 bits hold, however many digits are given.
        if (text[i] < '0' || text[i] > '9' || frame > 1'000'000'000'000ull) {
            reason = "the frame must be a whole number";
            return false;
        }
        frame = frame * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (frame == 0) {
        reason = "the frame must be at least 1";
        return false;
    }
    std::filesystem::path path = text.substr(colon + 1);
    std::error_code ec;
    // A bare file name such as "a.png" has no parent path; the working directory is tested in its
    // place.
    std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, ec)) {
        reason = "the folder '" + folder.string() + "' does not exist";
        return false;
    }
    // symlink_status sees the link itself, so a link that leads nowhere counts as existing and is
    // refused, while a link to a regular file passes.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !std::filesystem::is_regular_file(path, ec)) {
        reason = "'" + path.string() + "' exists and is not a regular file";
        return false;
    }
    out = {frame, path.string()};
    return true;
}

// A watchdog shorter than a millisecond could not be told from off, and one past
// a day would overflow nothing but is no watchdog.
constexpr double MIN_FRAME_TIMEOUT = 0.001;
constexpr double MAX_FRAME_TIMEOUT = 86400;

// Zero is the value for off. NaN fails both the comparison and isfinite, so the mark
// DefaultFrameTimeout returns for unreadable text is refused here, as is 0.0005.
bool IsFrameTimeout(double seconds) {
    return seconds == 0 || (std::isfinite(seconds) && seconds >= MIN_FRAME_TIMEOUT && seconds <= MAX_FRAME_TIMEOUT);
}

// The value as given, for the message that refuses it.
std::string FrameTimeoutText(CLI::App& cmd) {
    // The number itself may be NaN by now, so the text is fetched again from where it came: the
    // option when it was given, else the environment.
    if (cmd.count("--frame-timeout")) {
        auto given = cmd.get_option("--frame-timeout")->results();
        if (!given.empty()) return "'" + given.back() + "'";
    }
    return "'" + std::string(std::getenv("SLIDEKIT_FRAME_TIMEOUT") ? std::getenv("SLIDEKIT_FRAME_TIMEOUT") : "") +
           "' from SLIDEKIT_FRAME_TIMEOUT";
}

// The default of --frame-timeout: SLIDEKIT_FRAME_TIMEOUT (seconds), which test
// harnesses set so that a looping game cannot hang them; else off. A value
// that is no number is refused like the option's.
double DefaultFrameTimeout() {
    const char* text = std::getenv("SLIDEKIT_FRAME_TIMEOUT");
    // Unset and empty both mean off.
    if (!text || !*text) return 0;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    // The whole text must be a number: "2.5" gives 2.5, while "5s" stops at the "s" and gives NaN,
    // which Run refuses with the text in the message.
    return *end == '\0' ? seconds : std::nan("");
}

// --stats: the run's cost in a few lines, after the run.
void PrintStatistics(const char* command, const platform::RunStatistics& stats) {
    const auto ms = [](std::int64_t ns) { return static_cast<double>(ns) / 1e6; };
    // A run that ended before its first frame prints a mean of 0.000 rather than dividing by zero.
    std::printf("slidekit %s: %llu frames, mean engine time %.3f ms per frame\n", command,
                static_cast<unsigned long long>(stats.frames),
                stats.frames ? ms(stats.totalNanoseconds) / static_cast<double>(stats.frames) : 0.0);
    if (!stats.slowest.empty()) {
        std::printf("slowest frames (ms):\n%8s %9s", "frame", "total");
        // The headings follow the numbers of the phases, and the rows below print frame.phases in
        // its stored order; the two must agree for the columns to match.
        for (std::size_t p = 0; p < platform::PROFILED_PHASE_COUNT; ++p)
            std::printf(" %13s", platform::ProfiledPhaseName(static_cast<platform::ProfiledPhase>(p)));
        std::printf("\n");
        for (const auto& frame : stats.slowest) {
            std::printf("%8llu %9.3f", static_cast<unsigned long long>(frame.frame), ms(frame.nanoseconds));
            for (std::int64_t phase : frame.phases) std::printf(" %13.3f", ms(phase));
            std::printf("\n");
        }
    }
    // Measured over the whole process, so under --watch the resident peak covers earlier starts of
    // the game as well.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // ru_maxrss is in kilobytes on Linux
    std::printf("peak Lua memory %.2f MB, peak resident memory %.1f MB\n",
                static_cast<double>(stats.peakLuaBytes) / 1048576.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
}

// Works in three stages: the options are checked and turned into RunOptions, where a bad one
// returns EXIT_USAGE before the game starts; RunGame is called, again and again under --watch;
// then errors, missed screenshots and incomplete files are reported. The lambdas stored in the
// options refer to locals of this function, so they hold just as long as it runs.
int Run(const RunArgs& args, CLI::App& cmd, const char* command) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(args.gameDir, ec)) {
        std::fprintf(stderr, "slidekit %s: game folder '%s' does not exist or is not a folder\n", command,
                     args.gameDir.c_str());
        return EXIT_USAGE;
    }

    runtime::RunOptions options;
    // Counting tells an option that was given from one left at its default; without it
    // options.screen stays unset.
    if (cmd.count("--screen")) {
        std::array<int, 2> size{};
        if (!ParseScreenSize(args.screen, size)) {
            std::fprintf(stderr, "slidekit %s: --screen must be WIDTHxHEIGHT in whole pixels (1 to 16384), got '%s'\n", command,
                         args.screen.c_str());
            return EXIT_USAGE;
        }
        options.screen = size;
    }
    if (cmd.count("--safe-area")) {
        std::array<float, 4> area{};
        if (!ParseSafeArea(args.safeArea, area)) {
            std::fprintf(stderr, "slidekit %s: --safe-area must be X,Y,W,H (X, Y at least 0; W, H above 0), got '%s'\n", command,
                         args.safeArea.c_str());
            return EXIT_USAGE;
        }
        // Can be tested here just when --screen was given too. On 1080x1920 the area
        // 0,100,1080,1900 reaches up to 2000 and is refused.
        if (options.screen && (area[0] + area[2] > static_cast<float>((*options.screen)[0]) ||
                               area[1] + area[3] > static_cast<float>((*options.screen)[1]))) {
            std::fprintf(stderr, "slidekit %s: --safe-area '%s' reaches outside the %dx%d screen\n", command, args.safeArea.c_str(),
                         (*options.screen)[0], (*options.screen)[1]);
            return EXIT_USAGE;
        }
        options.safeArea = area;
    }
    if (cmd.count("--input")) {
        try {
            options.input = platform::ReadInputTimeline(args.input);
        } catch (const platform::InputTimelineError& e) {
            std::fprintf(stderr, "slidekit %s: %s\n", command, e.what());
            return EXIT_USAGE;
        }
    }

    for (const auto& text : args.screenshots) {
        std::pair<std::uint64_t, std::string> shot;
        std::string reason;
        if (!ParseScreenshot(text, shot, reason)) {
            std::fprintf(stderr, "slidekit %s: --screenshot '%s': %s\n", command, text.c_str(), reason.c_str());
            return EXIT_USAGE;
        }
        options.screenshots.push_back(std::move(shot));
    }

    if (args.strict && args.noLog) {
        std::fprintf(stderr, "slidekit %s: --strict cannot go with --no-log: no error would be logged to count\n",
                     command);
        return EXIT_USAGE;
    }
    const platform::LogDetail detail = args.logLevel == "error"     ? platform::LogDetail::Error
                                       : args.logLevel == "warning" ? platform::LogDetail::Warning
                                       : args.logLevel == "info"    ? platform::LogDetail::Info
                                                                    : platform::LogDetail::Debug;
    // The console is shared by the whole process, so it is emptied first: the lines of this run go
    // to the sinks added below and to no others.
    auto& console = platform::LogConsole::Instance();
    console.ClearSinks();
    // The terminal shows the engine's lines down to --log-level and the game's
    // own always; warnings and errors go to standard error, the rest to standard output.
    for (std::FILE* stream : {stdout, stderr}) {
        // Each record passes the level test on one of the two streams, so no line shows twice. The
        // detail test comes after it and is skipped for the game's own records. It needs the
        // LogDetail values to rise from Debug to Error.
        const bool problems = stream == stderr;
        // Asked for each stream by itself, since one may be redirected to a file while the other
        // is still a terminal.
        auto terminal = std::make_shared<platform::TerminalSink>(stream, args.logRaw, isatty(fileno(stream)) != 0);
        console.AddSink(std::make_shared<platform::FilteredSink>(terminal, [problems, detail](const platform::LogRecord& r) {
            return (r.level != platform::LogLevel::Info) == problems && (r.fromGame || platform::DetailOf(r) >= detail);
        }));
    }
    // Added without a filter, so --strict counts errors whatever --log-level shows. It is kept
    // over restarts, unlike the window's tally.
    auto errorTally = std::make_shared<platform::ErrorTally>();
    console.AddSink(errorTally);
    // The errors of the present start of the game, for the window to show.
    auto windowErrors = std::make_shared<platform::ErrorTally>();
    if (args.window) console.AddSink(windowErrors);
    std::shared_ptr<platform::FileSink> logFile;
    std::shared_ptr<platform::JsonLinesSink> logJson;
    if (!args.logFile.empty()) {
        // A second pointer stays in logFile, because the console lets go of the sink at the end of
        // the run and the write error is asked for after that.
        auto sink = logFile = std::make_shared<platform::FileSink>(args.logFile, args.logRaw);
        if (!sink->IsOpen()) {
            std::fprintf(stderr, "slidekit %s: cannot write the log file '%s'\n", command, args.logFile.c_str());
            return EXIT_USAGE;
        }
        console.AddSink(sink);
    }
    if (!args.logJson.empty()) {
        // Held twice for the same reason as the plain log file.
        auto sink = logJson = std::make_shared<platform::JsonLinesSink>(args.logJson);
        if (!sink->IsOpen()) {
            std::fprintf(stderr, "slidekit %s: cannot write the log file '%s'\n", command, args.logJson.c_str());
            return EXIT_USAGE;
        }
        console.AddSink(sink);
    }

    options.gameDir = args.gameDir;
    // With neither --frames nor a window, the limit that RunOptions starts with holds.
    if (cmd.count("--frames"))
        options.frames = args.frames;
    else if (args.window)
        // A player plays until the window is closed or the game quits; the frame
        // limit only keeps headless runs from going on for ever.
        options.frames = std::numeric_limits<std::uint64_t>::max();
    if (cmd.count("--seed")) options.seed = args.seed;
    if (cmd.count("--fps")) options.fps = args.fps;
    if (args.realtime) options.pacing = platform::PacingMode::RealTime;
    options.logEnabled = !args.noLog;
    if (cmd.count("--pause-at")) options.pauseAt = args.pauseAt;
    if (cmd.count("--resume-at")) options.resumeAt = args.resumeAt;

    // A timeout from the environment does not pass through the option parser, so the range is
    // tested here for both sources.
    if (!IsFrameTimeout(args.frameTimeout)) {
        std::fprintf(stderr, "slidekit %s: --frame-timeout must be 0 (off) or seconds from %g to %g, got %s\n", command,
                     MIN_FRAME_TIMEOUT, MAX_FRAME_TIMEOUT, FrameTimeoutText(cmd).c_str());
        return EXIT_USAGE;
    }
    // Rounded to whole milliseconds: 0.0015 becomes 2. The least accepted value, 0.001, becomes 1,
    // so a timeout that was asked for cannot round down to 0, which is off.
    options.frameTimeout = std::chrono::milliseconds(std::llround(args.frameTimeout * 1000));
    // Megabytes to bytes: 64 becomes 67108864, and 0 stays 0.
    options.scriptMemoryBytes = args.scriptMemory << 20;
    // From here on a signal is noted and asked for through Received: it ends the frames by
    // quitRequested, breaks the --watch loop and sets the exit code.
    SignalQuit::Install();
    options.quitRequested = [] { return SignalQuit::Received() != 0; };
    options.onTemporaryCopy = [](const std::string& folder) { SignalQuit::SetTemporaryFolder(folder); };
    if (!args.audioOut.empty()) {
        // Opened before the game starts, so a path that cannot be written is refused at once and
        // not after a long run.
        options.audioOut = std::make_shared<platform::WavFileWriter>(args.audioOut);
        if (!options.audioOut->IsOpen()) {
            console.ClearSinks();
            std::fprintf(stderr, "slidekit %s: cannot write the audio file '%s': %s\n", command, args.audioOut.c_str(),
                         options.audioOut->OpenError().c_str());
            return EXIT_USAGE;
        }
    }
    if (!args.audioLog.empty()) {
        options.audioLog = std::make_shared<platform::AudioLogFile>(args.audioLog);
        if (!options.audioLog->IsOpen()) {
            console.ClearSinks();
            std::fprintf(stderr, "slidekit %s: cannot write the audio log '%s'\n", command, args.audioLog.c_str());
            return EXIT_USAGE;
        }
    }

    if (cmd.count("--key")) options.scriptKey = args.key;
    // Made absolute now, so a relative folder means the one seen from where the command was
    // started, even if the working directory changes later.
    if (cmd.count("--data-dir")) options.dataDir = std::filesystem::absolute(args.dataDir).string();
    options.freshData = args.freshData;
    try {
        if (!args.sdkSim.empty()) {
            auto simulation = platform::services::SdkSimulation::FromFile(args.sdkSim);
            options.adsSim = simulation.ads;
            options.services = simulation.services;
        }
        // A file of ads settings alone; it replaces the ads section of --sdk-sim.
        if (!args.adsSim.empty()) options.adsSim = platform::ads::SimulatedSettings::FromFile(args.adsSim);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "slidekit %s: %s\n", command, e.what());
        return EXIT_USAGE;
    }
    if (!args.sdkLog.empty()) {
        // The temporary stream creates or empties the file to prove that it can be written, and
        // closes it at once; the run gets just the path.
        if (!std::ofstream(args.sdkLog)) {
            std::fprintf(stderr, "slidekit %s: cannot write the SDK log '%s'\n", command, args.sdkLog.c_str());
            return EXIT_USAGE;
        }
        options.sdkLog = args.sdkLog;
    }

    if (!args.trace.empty()) {
        // Tested like the SDK log; errors during the run come back in result.traceError.
        if (!std::ofstream(args.trace)) {
            std::fprintf(stderr, "slidekit %s: cannot write the trace file '%s'\n", command, args.trace.c_str());
            return EXIT_USAGE;
        }
        options.tracePath = args.trace;
    }
    options.stats = args.stats;

    // Stays null for `run`, which has no --record option. Below, a recorder also changes the
    // pacing and keeps focus changes from pausing the game.
    std::unique_ptr<platform::InputRecorder> recorder;
    if (!args.record.empty()) {
        recorder = std::make_unique<platform::InputRecorder>(args.record);
        if (!recorder->IsOpen()) {
            console.ClearSinks();
            std::fprintf(stderr, "slidekit %s: cannot write the recording '%s'\n", command, args.record.c_str());
            return EXIT_USAGE;
        }
    }

    // --watch: a change under the game folder ends the run and starts it again
    // in the same window; a run that fails waits on screen for the next change.
    std::unique_ptr<platform::FolderWatcher> watcher;
    if (args.watch) {
        if (recorder) {
            console.ClearSinks();
            std::fprintf(stderr, "slidekit %s: --record cannot go with --watch: a restarted game counts its frames from 1 again\n",
                         command);
            return EXIT_USAGE;
        }
        watcher = std::make_unique<platform::FolderWatcher>(args.gameDir);
    }
    // Set before a frame when a file has changed, read by quitRequested to end the run, and
    // cleared at the top of the loop before the next start.
    bool restart = false;
    auto nextLook = std::chrono::steady_clock::now();
    // Looks at the folder at most four times a second, as it is called before each frame: at 60
    // frames a second, about every 15th call does the work. The callers make sure that there is a
    // watcher.
    const auto lookForChange = [&] {
        auto now = std::chrono::steady_clock::now();
        if (now < nextLook) return false;
        nextLook = now + std::chrono::milliseconds(250);
        auto file = watcher->Changed();
        if (file) console.Info("slidekit " + std::string(command) + ": " + *file + " changed: restarting");
        return file.has_value();
    };

    // Declared outside the loop below, so the window outlives each RunGame call and a restarted
    // game finds it open.
    std::unique_ptr<platform::IWindow> window;
    std::function<bool(const platform::EventSystem::Input&)> takeInput;
    // Once true it stays true; it ends the present run and prevents another start.
    bool closed = false;
    options.openUrls = args.window;
    if (args.window) {
        // A recording replays headless with simulated frame times: the window
        // keeps them too, so the game sees the same frames either way.
        options.pacing = recorder ? platform::PacingMode::RealTimeFixedStep : platform::PacingMode::RealTime;
        // Called by the run, and by the waiting loop below when a start failed before there was a
        // window. The painter belongs to the window, so the caller gets a borrowed pointer.
        options.openWindow = [&]() -> platform::IPainter* {
            const auto& screen = platform::Screen();
            // A restarted game keeps the window where it is, and the size it was given.
            if (!window)
                window = platform::OpenWindow("slidekit " + args.gameDir, screen.width, screen.height,
                                              static_cast<float>(args.scale));
            else
                platform::ResizeScreen(window->ScreenSize().x, window->ScreenSize().y);
            return &window->Painter();
        };
        options.openAudio = [](platform::AudioMixer& mixer) -> std::unique_ptr<platform::IAudioDevice> {
            // The error of a missing sound device stops here: it becomes a warning and a null
            // device, so it does not end the game.
            try {
                return platform::OpenSoundDevice(mixer);
            } catch (const std::runtime_error& e) {
                platform::LogConsole::Instance().Warning(std::string("slidekit play: no sound: ") + e.what());
                return nullptr;
            }
        };
        // The simulated ads show over the game; a press on an open full-screen
        // ad's close button closes it.
        // An error logged while the game goes on (a template failing in its
        // callback, an unhandled asynchronous error) shows over the lower third
        // of the window, so that a screen left empty by it is not a mystery.
        options.overlay = [&windowErrors](platform::IPainter& painter) {
            const auto& screen = platform::Screen();
            // The cast gives null when the ads in use are not the simulated ones; then no ad is
            // drawn.
            if (auto* sdk = dynamic_cast<platform::ads::SimulatedMobileAds*>(&platform::ads::MobileAds()))
                platform::ads::AdOverlay::Draw(painter, sdk->Showing(screen.width, screen.height), screen.width,
                                               screen.height);
            // Read through a reference to the pointer, since each start puts a new tally in its
            // place; a copy would go on showing the errors of the first start.
            if (const std::size_t count = windowErrors->Count()) {
                std::string text = "error: " + windowErrors->First();
                if (count > 1) text = std::to_string(count) + " errors logged; the first:\n" + text;
                // Taking the panel's height off the screen's makes the two meet the bottom edge
                // exactly: at a height of 1000 the panel is 333 high and starts at 667.
                platform::PaintErrorPanel(painter, text, 0, screen.height - screen.height / 3, screen.width,
                                          screen.height / 3);
            }
        };
        // Returns true to let an input go on to the engine and false to keep it from there.
        takeInput = [](const platform::EventSystem::Input& input) {
            auto* sdk = dynamic_cast<platform::ads::SimulatedMobileAds*>(&platform::ads::MobileAds());
            const auto& screen = platform::Screen();
            // Only the close button's press is the window's own; the rest reaches the
            // engine (and a recording), where the open ad takes it from the game.
            if (!sdk || !sdk->Showing(screen.width, screen.height).fullScreen) return true;
            // Input counts y from the bottom and the overlay from the top, hence the flip: on a
            // screen 1920 high, a press at y 1900 is tested at 20.
            if (input.kind != platform::EventSystem::InputKind::Down ||
                !platform::ads::AdOverlay::HitsClose({input.position.x, static_cast<float>(screen.height) - input.position.y},
                                                     screen.width, screen.height))
                return true;
            sdk->CloseFullScreen();
            return false;
        };
        // The close button ends the frames; the tear-down still runs.
        options.quitRequested = [&] { return closed || restart || SignalQuit::Received() != 0; };
        // Runs between frames, in a fixed order: input and window events first, then a new size,
        // pause and recording, and last the look for changed files. It starts nothing itself;
        // closed and restart are picked up by quitRequested.
        options.beforeFrame = [&](platform::EngineHost& host) {
            if (!window) return;
            auto happened = window->Pump(platform::EventSystem::Instance(), takeInput);
            // Joined with the old value, so a later pump without a close event does not undo the
            // close.
            closed = closed || happened.closed;
            // A resized window is a new screen: the canvases lay out again at its size.
            if (happened.resized) platform::ResizeScreen(happened.resized->x, happened.resized->y);
            // A timeline cannot say "paused": while recording, focus changes are left out.
            if (happened.focused && !recorder) host.Pause(!*happened.focused);
            // Input is taken before the frame that will see it, so it is written under the coming
            // number: with a frame count of 41 it is recorded for frame 42.
            if (recorder)
                for (auto& input : happened.inputs) recorder->Write({host.Clock().frameCount + 1, std::move(input)});
            // The flag just ends this run; the new start comes from the loop below, after RunGame
            // has returned.
            if (watcher && lookForChange()) restart = true;
        };
    }

    // Keeps the outcome of the last start that returned. After a pack error it may still hold an
    // older one, so packError has to be looked at first.
    runtime::RunResult result;
    std::string packError;
    // One pass is one start of the game. Without --watch the first pass is the last; with it, a
    // changed file or a failure followed by a change leads to another.
    for (;;) {
        restart = false;
        packError.clear();
        if (args.window) {
            // The old tally is taken off the console before it is replaced, so the errors of the
            // last start vanish from the window and the new one counts from zero.
            console.RemoveSink(windowErrors);
            windowErrors = std::make_shared<platform::ErrorTally>();
            console.AddSink(windowErrors);
        }
        try {
            result = runtime::RunGame(options);
        } catch (const script::PackError& e) {
            // Kept and not returned at once, so that under --watch the message can stay on screen
            // until the source changes.
            packError = e.what();
        } catch (const runtime::FreshDataError& e) {
            // Not a fault that an edit to the game could mend, so it ends the command even under
            // --watch.
            console.ClearSinks();
            std::fprintf(stderr, "slidekit %s: %s\n", command, e.what());
            return EXIT_USAGE;
        }
        // A restart under --watch goes on with the data the first start made.
        options.freshData = false;
        // Closing the window or a signal outranks a changed file: if both came during the same
        // run, the game does not start again.
        const bool stopped = closed || SignalQuit::Received() != 0;
        if (restart && !stopped) continue;
        const bool failed = !packError.empty() || result.exitCode != 0;
        // A game that ended by itself without an error is finished, under --watch too; waiting is
        // for failed starts.
        if (!watcher || !failed || stopped) break;
        // The error stays on screen and in the log until the next change.
        std::string message = packError.empty() ? "error in " + result.origin + ": " + result.error : packError;
        // After a pack error the traceback in result would be that of an earlier start, so it is
        // left out.
        if (!result.traceback.empty() && packError.empty()) message += "\n" + result.traceback;
        console.Error("slidekit " + std::string(command) + ": " + message);
        console.Info("slidekit " + std::string(command) + ": waiting for a change to restart");
        try {
            // A source that does not pack fails before the game has opened a window, so one is
            // opened here to show the message. Past this point window is not null, as the loop
            // below needs.
            if (!window) options.openWindow();
        } catch (const std::runtime_error& e) {
            // With no window there is nowhere to wait: this error takes the place of the first and
            // is reported after the loop.
            packError = e.what();
            break;
        }
        bool changed = false;
        // Redraws the message about 20 times a second and handles window events, until a file
        // changes, the window is closed or a signal arrives.
        while (!changed && !closed && SignalQuit::Received() == 0) {
            window->ShowPanel(message + "\n\n(waiting for a change to restart)");
            // The pump stands on the left of || so that it runs on each turn, whatever closed
            // holds.
            closed = window->Pump(platform::EventSystem::Instance()).closed || closed;
            changed = lookForChange();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Closed or interrupted while waiting: the failure still stands and is reported below.
        // After a change the loop goes round and starts the game again.
        if (!changed) break;
    }
    // The reports from here on are printed straight to the terminal and do not reach the log
    // files.
    console.ClearSinks();
    // There is no result of this start to report, so the rest is skipped.
    if (!packError.empty()) {
        std::fprintf(stderr, "slidekit %s: %s\n", command, packError.c_str());
        return EXIT_FAILED;
    }
    // Closed before WriteError is asked for below, so that a failure in writing the last events
    // counts as well.
    if (recorder) recorder->Close();
    if (result.exitCode != 0) {
        std::fprintf(stderr, "slidekit %s: error in %s: %s\n", command, result.origin.c_str(), result.error.c_str());
        if (!result.traceback.empty()) std::fprintf(stderr, "%s\n", result.traceback.c_str());
    }
    // A picture that was asked for but not taken fails the run: with --screenshot 700:a.png and a
    // run that ended after frame 600, the exit code becomes 1.
    if (!result.screenshotsMissed.empty()) {
        for (std::uint64_t frame : result.screenshotsMissed)
            std::fprintf(stderr, "slidekit %s: no screenshot of frame %llu: the run ended after frame %llu\n", command,
                         static_cast<unsigned long long>(frame), static_cast<unsigned long long>(result.framesRun));
        // Replaces just a zero, here and in the checks below, so the code of an earlier error is
        // kept.
        if (result.exitCode == 0) result.exitCode = EXIT_FAILED;
    }
    // A recording that could not be written whole is a failed run, not a short one.
    struct Recording {
        const char* what;
        // A reference into args, which outlives the table.
        const std::string& path;
        std::string error;
    };
    // One row for each file the run may write. An empty error means that the file was not asked
    // for or has no write error to report, and the loop skips it. The SDK log is one for the
    // process, so it is asked just when --sdk-log was given.
    const Recording recordings[] = {
        {"audio file", args.audioOut, options.audioOut ? options.audioOut->WriteError() : std::string()},
        {"audio log", args.audioLog, options.audioLog ? options.audioLog->WriteError() : std::string()},
        {"log file", args.logFile, logFile ? logFile->WriteError() : std::string()},
        {"JSON log", args.logJson, logJson ? logJson->WriteError() : std::string()},
        {"recording", args.record, recorder ? recorder->WriteError() : std::string()},
        {"SDK log", args.sdkLog, args.sdkLog.empty() ? std::string() : platform::SdkCallLog::Instance().WriteError()},
        {"trace file", args.trace, result.traceError},
    };
    for (const auto& r : recordings) {
        if (r.error.empty()) continue;
        std::fprintf(stderr, "slidekit %s: the %s '%s' is incomplete: %s\n", command, r.what, r.path.c_str(),
                     r.error.c_str());
        if (result.exitCode == 0) result.exitCode = EXIT_FAILED;
    }
    // --strict: a run that logged an error fails at its end, whatever became of the frame.
    if (args.strict && errorTally->Count() > 0) {
        // Shows the first line of the first error; without a line break, find gives npos and
        // substr takes the whole text.
        std::fprintf(stderr, "slidekit %s: %zu error%s logged; the first: %s\n", command, errorTally->Count(),
                     errorTally->Count() == 1 ? "" : "s", errorTally->First().substr(0, errorTally->First().find('\n')).c_str());
        if (result.exitCode == 0) result.exitCode = EXIT_FAILED;
    }
    // Printed for failed runs too, since it comes after the error reports and before the exit code
    // is returned.
    if (args.stats) PrintStatistics(command, result.statistics);
    // The shell's convention for a program ended by a signal: SIGINT (2) gives 130, SIGTERM (15)
    // gives 143. It outranks the game's own code.
    if (int signal = SignalQuit::Received()) return 128 + signal;
    return result.exitCode;
}

// The options shared by `run` and `play`. Parsing writes into *args later, so the struct must
// outlive this call; both callers hold it by the shared pointer in their callback.
void AddRunOptions(CLI::App* cmd, RunArgs* args) {
    cmd->add_option("--key", args->key, "Script key the game was packed with (default: the source's, else the built-in key)");
    cmd->add_option("--data-dir", args->dataDir,
                    "Writable data folder of the game (default: $XDG_DATA_HOME/slidekit/<identifier>, or ~/.local/share/slidekit/<identifier>)");
    cmd->add_flag("--fresh-data", args->freshData,
                  "Empty the game's writable data folder first (databases seeded again, saved files gone), as on a "
                  "first install");
    cmd->add_option("--frames", args->frames, "Frames to run (default: until the game quits, at most 600)")
        ->check(AtLeast(1));
    cmd->add_option("--fps", args->fps, "Target frame rate")->check(CLI::Range(1, 1000));
    cmd->add_flag("--realtime", args->realtime, "Pace frames by the wall clock instead of simulating time");
    cmd->add_flag("--log-raw", args->logRaw, "Print log messages exactly as written, colour tags included");
    cmd->add_option("--log-file", args->logFile, "Also write the log to this file");
    cmd->add_option("--log-json", args->logJson, "Also write the log as JSON lines to this file");
    cmd->add_flag("--no-log", args->noLog, "Turn the log console off after start-up (isLogEnableOnDevice = false)");
    cmd->add_option("--log-level", args->logLevel,
                    "The engine's lines the terminal shows: debug (all, the default), info (no start-up progress), "
                    "warning or error; the game's own print lines always show")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    cmd->add_flag("--strict", args->strict,
                  "Exit 1 at the end of a run that logged any error line (\"N errors logged; the first: ...\")");
    cmd->add_option("--sdk-sim", args->sdkSim,
                    "Settings of every simulated SDK, the device and the clock (JSON, see docs/platform-services.md)");
    cmd->add_option("--ads-sim", args->adsSim, "Settings of the simulated ad network alone (JSON, see docs/ads.md)");
    cmd->add_option("--sdk-log", args->sdkLog, "Write every simulated SDK call and event as JSON lines to this file");
    cmd->add_option("--pause-at", args->pauseAt, "Pause the application before this frame")
        ->check(AtLeast(1));
    cmd->add_option("--resume-at", args->resumeAt, "Resume the application before this frame")
        ->check(AtLeast(1));
    // Set before the command line is parsed, so the environment gives the default and a
    // --frame-timeout on the line overwrites it.
    args->frameTimeout = DefaultFrameTimeout();
    cmd->add_option("--frame-timeout", args->frameTimeout,
                    "End a frame whose scripts run longer than SECONDS (0.001 to 86400) with an error (default: off, or "
                    "$SLIDEKIT_FRAME_TIMEOUT)");
    cmd->add_option("--script-memory", args->scriptMemory, "Most megabytes the scripts may hold (default: no limit)")
        ->check(AtLeast(1));
    cmd->add_option("--audio-out", args->audioOut, "Write the whole mix of the run to this WAV file (16-bit stereo, 48 kHz)");
    cmd->add_option("--audio-log", args->audioLog, "Write every play, stop and volume change as JSON lines to this file");
    cmd->add_option("--screen", args->screen, "Screen size in pixels, WIDTHxHEIGHT (default: the game's \"screen\", else 1080x1920)");
    cmd->add_option("--safe-area", args->safeArea, "Safe area of the screen in pixels, X,Y,W,H from the bottom-left (default: the whole screen)");
    cmd->add_option("--seed", args->seed,
                    "Seed of the engine's random generator, so random choices replay (default: drawn and logged at start)")
        ->check(CLI::Range(0u, 4294967295u));
    cmd->add_option("--input", args->input, "Replay an input timeline (one event a line; see docs/observation.md)");
    // A list option would otherwise take the words after it as well: in "--screenshot 5:a.png
    // mygame", mygame must stay free for GAME_DIR. Each further picture needs its own
    // --screenshot.
    cmd->add_option("--screenshot", args->screenshots,
                    "After frame FRAME has run, write the screen as a PNG, FRAME:PATH.png (repeatable; see docs/observation.md)")
        ->allow_extra_args(false);
    cmd->add_option("--trace", args->trace,
                    "Write the run's frames, phases and script calls to this file in the Trace Event format (for Perfetto or "
                    "chrome://tracing; see docs/player.md)");
    cmd->add_flag("--stats", args->stats,
                  "At the end, print the frames, the slowest five with their phases, the mean engine time and peak memory");
}

}  // namespace

void AddRunCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<RunArgs>();
    CLI::App* cmd = app.add_subcommand("run", "Run a game folder headless");
    cmd->add_option("GAME_DIR", args->gameDir, "The game folder, or a game source folder (packed first)")->required();
    AddRunOptions(cmd, args.get());
    // The struct is shared by value, while exitCode is a reference to the caller's variable, which
    // must still exist when the command line is parsed.
    cmd->callback([args, cmd, &exitCode] { exitCode = Run(*args, *cmd, "run"); });
}

void AddPlayCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<RunArgs>();
    // This flag, which no option sets, is what makes Run open a window. The options --scale,
    // --watch and --record are added here alone, so under `run` their fields keep the defaults.
    args->window = true;
    CLI::App* cmd = app.add_subcommand("play", "Play a game folder in a window (the mouse is the pointer)");
    cmd->add_option("GAME_DIR", args->gameDir, "The game folder, or a game source folder (packed first)")->required();
    AddRunOptions(cmd, args.get());
    cmd->add_option("--scale", args->scale, "Window pixels per screen pixel (default 1)")->check(CLI::Range(0.1, 8.0));
    cmd->add_flag("--watch", args->watch,
                  "Restart the game in the same window when a file under GAME_DIR changes; a failed start waits for the next change");
    cmd->add_option("--record", args->record,
                    "Write the mouse and keyboard input as an input timeline to this file, for run --input to replay");
    cmd->callback([args, cmd, &exitCode] { exitCode = Run(*args, *cmd, "play"); });
}

}  // namespace slidekit::app
