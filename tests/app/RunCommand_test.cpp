// The slidekit program as a developer calls it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "MixedTextGame.h"
#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"
#include "platform/render/PngFile.h"

namespace slidekit::testing {
namespace {

// Drives the run subcommand through a shell and checks what a caller can observe: exit codes,
// error text, logs, recordings and screenshots. Tests of the demo share a fixture that gives each
// its own data folder, while tests that need a particular script write a small game first and run
// that. Exit code 2 stands for a bad invocation and 1 for a run that failed, and a signal gives
// its own code. Many expectations count frames: start-up ends in frame 26, Init runs in frame 25
// and the first OnUpdate in frame 27.
const std::string EXE = SLIDEKIT_EXE;

// Splits at newlines and keeps a last line that lacks one, so "a\nb" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Counts newline characters, so "a\nb" counts as one. A message of one line therefore has to end
// with a newline to pass a check for exactly one.
int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Runs of the demo keep their player data in a folder of their own.
class DemoRun : public ::testing::Test {
protected:
    // Only builds the command text; the caller hands it to RunProgram, sometimes with more options
    // appended.
    std::string Run(const std::string& args) const {
        return EXE + " run examples/demo --data-dir " + ShellQuote(data.Path().string()) + " " + args;
    }
    // Googletest creates a new fixture object for each test, so each starts with an empty folder,
    // and two runs within one test share it.
    TempDir data;
};

TEST_F(DemoRun, RawLogShowsTheStartUpSequenceInOrder) {
    auto r = RunProgram(Run("--frames 30 --log-raw"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> order = {
        "ResourcesManager", "DatabaseManager", "TimerManager",    "ThreadManager",   "LoopManager",
        "SceneObjectPoolManager", "NetworkManager", "FSMManager", "DebuggerManager", "AudioManager",
        "AnalyticsManager", "AdsManager",      "LuaScriptManager"};
    std::vector<std::string> expected = {"<color=blue>=======StartLoadModule=======</color>"};
    // All modules are loaded before the first is initialised, hence two loops and not one. With 13
    // names the list comes to 1 + 13 + 13 + 1 = 28 lines.
    for (const auto& n : order) expected.push_back("<color=blue>LoadModule=>" + n + "</color>");
    for (const auto& n : order) expected.push_back("<color=blue>InitModule=>" + n + "</color>");
    expected.push_back("<color=blue>------------------InitModulesComplete-----------------</color>");

    // The start-up lines come in this order; the game's own lines may stand between them.
    auto lines = Lines(r.out);
    // Index of the start-up line awaited next. It moves on only when that very line turns up, so a
    // missing line, or one that came too early, holds it back and the final count falls short of
    // 28.
    size_t next = 0;
    for (const auto& line : lines)
        if (next < expected.size() && line == expected[next]) ++next;
    EXPECT_EQ(next, expected.size()) << r.out;
}

// A game that pops its board in with a tween and quits in its 60th frame of play.
class QuittingGame : public ::testing::Test {
protected:
    QuittingGame() {
        tmp.Write("game/game.json", R"({"name": "quitter", "version": "0.3.0", "identifier": "com.test.quitter"})");
        tmp.Write("game/streaming/userData.db", "");
        tmp.Write("game/streaming/levelsData.db", "");
        tmp.Write("game/resources/UI/Panel.prefab", R"({"name": "Panel", "rectTransform": {},
          "components": [{"kind": "LuaBehaviour"}], "children": [{"name": "@Board", "rectTransform": {}}]})");
        tmp.Write("game/scripts/Main.lua", R"lua(Main = {frame = 0}
View = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Panel", function(root)
    local b = root:GetComponent("LuaBehaviour")
    b:BindScript(View)
    b:BindSceneObject()
    b:DOScaleSequence(View.ID.Board, {1.1, 0.2, 1.0, 0.2}, 0.5, 0.5, 1, 1, function(view)
      print("game: the board popped in (" .. tostring(view == View) .. ")")
    end)
  end)
end
function Main:OnUpdate()
  self.frame = self.frame + 1
  if self.frame == 60 then
    print("game: " .. Application.identifier .. " " .. Application.version .. " quits")
    Application.Quit()
  end
end
)lua");
    }
    ProgramResult Run(const std::string& args) {
        return RunProgram(EXE + " run " + ShellQuote((tmp / "game").string()) + " --data-dir " +
                          ShellQuote((tmp / "data").string()) + " " + args);
    }
    TempDir tmp;
};

TEST_F(QuittingGame, WithoutAFrameCountTheRunLastsUntilTheGameQuits) {
    auto r = Run("--log-json " + ShellQuote((tmp / "log.jsonl").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("game: com.test.quitter 0.3.0 quits"), std::string::npos) << r.out;
    // Start-up takes 26 frames; the game quits in its 60th frame of play, and
    // the tear-down follows that frame at once.
    std::ifstream in(tmp / "log.jsonl");
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"frame\":") != std::string::npos) last = line;
    EXPECT_NE(last.find("\"frame\":86,"), std::string::npos) << last;
}

TEST_F(QuittingGame, TheBoardPopsInWithATweenWhoseCompletionRunsOnce) {
    auto r = Run("--frames 80 --log-raw");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int completions = 0;
    for (const auto& line : Lines(r.out)) completions += line == "game: the board popped in (true)";
    EXPECT_EQ(completions, 1) << r.out;
}

// The demo never quits by itself; a headless run without --frames ends at the
// host's frame limit, with the tear-down.
TEST_F(DemoRun, WithoutAFrameCountTheDemoEndsAtTheFrameLimit) {
    auto r = RunProgram(Run("--log-json " + ShellQuote((data.Path() / "log.jsonl").string())));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("demo: OnTearDown"), std::string::npos) << r.out;
    std::ifstream in(data.Path() / "log.jsonl");
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"frame\":") != std::string::npos) last = line;
    EXPECT_NE(last.find("\"frame\":600,"), std::string::npos) << last;
}

TEST(RunCommand, BadInvocationsExitTwoWithOneClearLine) {
    struct Case {
        std::string args;
        std::string mentions;
    } cases[] = {
        {"run /no/such/dir", "/no/such/dir"},
        {"run examples/demo --frames zero", "--frames"},
        {"run examples/demo --frames 0", "--frames: must be at least 1, got 0"},
        {"run examples/demo --bogus", "--bogus"},
        {"run examples/demo --audio-out /no/such/dir/out.wav", "cannot write the audio file '/no/such/dir/out.wav'"},
        {"run examples/demo --audio-log /no/such/dir/audio.jsonl", "cannot write the audio log '/no/such/dir/audio.jsonl'"},
        {"run", "GAME_DIR"},
        {"", "subcommand"},
        {"run examples/demo --screen 1080", "--screen must be WIDTHxHEIGHT"},
        {"run examples/demo --screen 0x1920", "got '0x1920'"},
        {"run examples/demo --screen 1080x1920x3", "got '1080x1920x3'"},
        {"run examples/demo --safe-area 0,0,100", "--safe-area must be X,Y,W,H"},
        {"run examples/demo --safe-area 0,0,0,100", "got '0,0,0,100'"},
        {"run examples/demo --screen 100x200 --safe-area 50,0,60,200", "reaches outside the 100x200 screen"},
        {"run examples/demo --input /no/such/timeline", "input '/no/such/timeline': cannot be read"},
        {"run examples/demo --input examples", "input 'examples': cannot be read"},
        {"run examples/demo --frame-timeout nan", "--frame-timeout must be 0 (off) or seconds from 0.001 to 86400, got 'nan'"},
        {"run examples/demo --frame-timeout inf", "got 'inf'"},
        {"run examples/demo --frame-timeout 1e300", "got '1e300'"},
        {"run examples/demo --frame-timeout 1e-9", "got '1e-9'"},
        {"run examples/demo --frame-timeout -1", "--frame-timeout"},
        {"SLIDEKIT_FRAME_TIMEOUT=nan " + EXE + " run examples/demo", "got 'nan' from SLIDEKIT_FRAME_TIMEOUT"},
        {"run examples/demo --screenshot 0:shot.png", "the frame must be at least 1"},
        {"run examples/demo --screenshot ten:shot.png", "the frame must be a whole number"},
        {"run examples/demo --screenshot shot.png", "must be FRAME:PATH.png"},
        {"run examples/demo --screenshot 5:/no/such/dir/shot.png", "the folder '/no/such/dir' does not exist"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram(c.args.find(EXE) == std::string::npos ? EXE + " " + c.args : c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(CountLines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST_F(DemoRun, AudioOutRecordsTheMusicAndEffectsOneFramesSamplesPerFrame) {
    auto wav = (data.Path() / "out.wav").string();
    auto log = (data.Path() / "audio.jsonl").string();
    // the first level opened from the list in frame 120 (the start screen has gone by then), and
    // a block dragged one cell to the left in frames 130 to 134 slides with a sound
    auto input = data.Path() / "input.txt";
    std::ofstream(input) << "120 down 180 523\n121 up 180 523\n"
                         << "130 down 284 210\n131 move 250 210\n132 move 200 210\n133 move 180 210\n134 up 180 210\n";
    auto r = RunProgram(Run("--frames 140 --fps 50 --audio-out " + ShellQuote(wav) + " --audio-log " + ShellQuote(log) +
                            " --input " + ShellQuote(input.string())));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto out = ReadSound(wav);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 48000);
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // 140 frames at 50 fps: 960 sample frames each. The music starts in frame 26.
    const std::size_t frame = 960;
    ASSERT_EQ(out.Frames(), 140 * frame);
    EXPECT_EQ(out.Peak(0, 0, 25 * frame), 0.0f);
    EXPECT_GT(out.Peak(0, 25 * frame, 26 * frame), 0.1f);
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find(R"({"frame":26,"event":"play","channel":0,"clip":"music","volume":1.0})"), std::string::npos) << all;
    EXPECT_NE(all.find(R"({"frame":135,"event":"play","channel":12,"clip":"slide","volume":1.0})"), std::string::npos) << all;
}

TEST(RunCommand, AnUnreadableInputLineIsNamedAndNothingRuns) {
    TempDir dir;
    struct Case {
        const char* timeline;
        const char* message;
    } cases[] = {
        {"1 down 10 10\n\n# a comment\n2 tap 5 5\n", "line 4: unknown event 'tap' (down, move, up, text or key)"},
        {"5 down 10 10\n4 up 10 10\n", "line 2: frame 4 comes after frame 5"},
        {"0 down 1 1\n", "line 1: '0' is not a frame number (1 or more)"},
        {"1 down 1\n", "line 1: down takes X Y and an optional pointer id"},
        {"1 move 1 y\n", "line 1: 'y' is not a number (Y)"},
        {"1 key Retrun\n", "line 1: unknown key 'Retrun'"},
        {"1 text\n", "line 1: text takes the text to type"},
    };
    for (auto& c : cases) {
        auto file = dir.Path() / "input.txt";
        // The unnamed stream is closed at the end of this statement, so the timeline is fully on
        // disk before the program starts.
        std::ofstream(file) << c.timeline;
        auto r = RunProgram(EXE + " run examples/demo --frames 5 --input " + ShellQuote(file.string()));
        EXPECT_EQ(r.exitCode, 2) << c.timeline;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Start-up prints to standard output from its first step, so an empty output shows that
        // the timeline was read and refused before that.
        EXPECT_EQ(r.out, "") << "nothing ran";
    }
}

TEST_F(DemoRun, AGoodTimelineAndScreenAreTakenByTheRun) {
    auto file = data.Path() / "input.txt";
    // Two events may share a frame, as in frames 3 and 4 here. The safe area in the command fits
    // the screen: 0 + 720 reaches the full width and 40 + 1200 = 1240 stays within the height of
    // 1280.
    std::ofstream(file) << "2 down 10 10\n3 move 40 10\n3 up 40 10\n4 text hello world\n4 key Return\n";
    auto r = RunProgram(Run("--frames 5 --screen 720x1280 --safe-area 0,40,720,1200 --input " + ShellQuote(file.string())));
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(RunCommand, HelpOnEverySubcommandExitsZero) {
    for (const std::string args : {"--help", "run --help"}) {
        // Help that was asked for is a success: it goes to standard output with exit code 0,
        // unlike the missing subcommand above, which exits with 2.
        auto r = RunProgram(EXE + " " + args);
        EXPECT_EQ(r.exitCode, 0) << args;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << args;
    }
}

TEST_F(DemoRun, NoLogSilencesEverythingAfterTheFirstLineAndLogFilesCaptureIt) {
    TempDir dir;
    auto file = (dir / "log.txt").string();
    auto json = (dir / "log.jsonl").string();
    auto r = RunProgram(Run("--frames 30 --log-raw --no-log --log-file " + ShellQuote(file)) +
                        " --log-json " + ShellQuote(json));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Compared as a whole, so one further line on standard output would fail the test.
    EXPECT_EQ(r.out, "<color=blue>=======StartLoadModule=======</color>\n");

    // A pause before frame 3 is stamped with the last frame run.
    r = RunProgram(Run("--frames 30 --pause-at 3 --resume-at 5 --log-json " + ShellQuote(json)));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(json);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("{\"frame\":2,\"level\":\"info\",\"message\":\"<color=blue>应用暂停变更  paused:True </color>\"}"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("paused:False"), std::string::npos);
}

TEST(RunCommand, AnErrorInTheGameExitsOneNamingWhereItHappened) {
    // Start-up ends in frame 26, so Init runs in frame 25 and the first OnUpdate in frame 27.
    struct Case {
        const char* main;
        const char* origin;
    } cases[] = {
        {"function Main:Init() error('no board') end", "error in frame 25: "},
        {"local n = 0\nfunction Main:Init() end\n"
         "function Main:OnUpdate() n = n + 1; if n == 3 then error('no board') end end",
         "error in frame 29: "},
        {"function Main:Init() end\nfunction Main:OnTearDown() error('no board') end", "error in tear-down: "},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto game = dir / "game";
        ASSERT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
        // Opening the stream replaces the script that "new" wrote; the other files of the new game
        // are kept.
        std::ofstream(game / "scripts" / "Main.lua") << "Main = {}\n" << c.main << "\n";
        auto r = RunProgram(EXE + " run " + ShellQuote(game.string()) + " --frames 40 --data-dir " +
                            ShellQuote((dir / "data").string()));
        EXPECT_EQ(r.exitCode, 1) << c.main << ": " << r.err;
        EXPECT_NE(r.err.find(c.origin), std::string::npos) << c.main << ": " << r.err;
        EXPECT_NE(r.err.find("no board"), std::string::npos) << r.err;
    }
}

// A game source in a temporary folder whose Main.lua is `main`.
struct ScratchGame {
    // The line put in front of the given script shifts it down by one, so its first line is
    // reported as Main:2. A failure is recorded with EXPECT because ASSERT returns from the
    // function, which a constructor does not allow.
    explicit ScratchGame(const std::string& main) {
        EXPECT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
        std::ofstream(game / "scripts" / "Main.lua") << "Main = {}\n" << main << "\n";
    }
    std::string Run(const std::string& args) const {
        return EXE + " run " + ShellQuote(game.string()) + " --data-dir " + ShellQuote((dir / "data").string()) + " " +
               args;
    }
    // Declared before the game path, because members are initialised in this order and the path is
    // built from the folder. The folder also outlives the path.
    TempDir dir;
    std::filesystem::path game = dir / "game";
};

// A file size limit stands in for a full disk; its signal is ignored, so the writes fail instead.
// A recording or log that could not be written whole (here: a file size limit, as a full
// disk would do) fails the run naming the file; the same run without the limit succeeds.
TEST(RunCommand, ARecordingOrLogCutShortFailsTheRun) {
    ScratchGame game("function Main:Init() end\nfunction Main:OnUpdate() for i = 1, 50 do print(string.rep('x', 100)) end end");
    struct Case {
        const char* option;
        const char* file;
        const char* what;
    } cases[] = {
        {"--audio-out", "out.wav", "audio file"},
        {"--log-file", "log.txt", "log file"},
        {"--log-json", "log.jsonl", "JSON log"},
        {"--trace", "trace.json", "trace file"},
    };
    for (const auto& c : cases) {
        const std::string path = (game.dir / c.file).string();
        const std::string args = std::string("--frames 60 ") + c.option + " " + ShellQuote(path);
        auto r = RunProgram("trap '' XFSZ; ulimit -f 32; " + game.Run(args) + " >/dev/null");
        EXPECT_EQ(r.exitCode, 1) << c.option << ": " << r.err;
        EXPECT_NE(r.err.find(std::string("slidekit run: the ") + c.what + " '" + path + "' is incomplete: "),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(RunProgram(game.Run(args) + " >/dev/null").exitCode, 0) << c.option;
    }
}

// A screenshot that cannot be written (a file size limit stands in for a full
// disk) leaves what was at its path and no temporary file; a path that is no
// regular file is refused before the run and left alone.
TEST(RunCommand, AScreenshotThatCannotBeWrittenLeavesWhatWasAtItsPath) {
    ScratchGame game("function Main:Init() end");
    const auto kept = game.dir / "kept.png";
    std::ofstream(kept) << "keep me";
    const std::string shot = " --frames 3 --screenshot 2:" + ShellQuote(kept.string());
    auto r = RunProgram("trap '' XFSZ; ulimit -f 8; " + game.Run(shot) + " >/dev/null");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("PNG '" + kept.string() + "': cannot be written"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(kept), "keep me");
    for (const auto& entry : std::filesystem::directory_iterator(game.dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".kept.png"), std::string::npos) << entry.path();
    ASSERT_EQ(RunProgram(game.Run(shot) + " >/dev/null").exitCode, 0);
    EXPECT_EQ(platform::ReadPng(kept.string()).width, 1080) << "without the limit the picture replaces it";

    const auto pipe = game.dir / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(game.dir / "folder.png");
    for (const auto& target : {pipe, game.dir / "folder.png"}) {
        auto refused = RunProgram(game.Run("--frames 3 --screenshot 2:" + ShellQuote(target.string())));
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_NE(refused.err.find("'" + target.string() + "' exists and is not a regular file"), std::string::npos)
            << refused.err;
        EXPECT_TRUE(std::filesystem::exists(target));
    }
}

TEST(RunCommand, WatchdogsEndALoopingAndARunawayScriptNamingTheFrame) {
    struct Case {
        const char* main;
        const char* args;
        std::vector<std::string> mentions;
    } cases[] = {
        {"function Main:Init() end\nfunction Main:OnUpdate()\n  local n = 0\n  while true do n = n + 1 end\nend",
         "--frame-timeout 0.3", {"error in frame 27: ", "scripts/Main.lua:5: scripts ran longer than 0.3 s"}},
        // Catching the error does not keep the frame alive.
        {"function Main:Init()\n  while true do pcall(function() while true do end end) end\nend",
         "--frame-timeout 0.3", {"error in frame 25: ", "scripts ran longer than 0.3 s"}},
        {"function Main:OnTearDown() while true do end end\nfunction Main:Init() end", "--frames 30 --frame-timeout 0.3",
         {"error in tear-down: ", "scripts ran longer than 0.3 s"}},
        // Lua runs a message handler after an error, and a finaliser, without hooks.
        {"function Main:Init()\n  xpcall(function() error('x') end, function(m) while true do end end)\nend",
         "--frame-timeout 0.3", {"scripts ran longer than 0.3 s (the frame timeout) where no error can stop them"}},
        {"function Main:Init()\n  setmetatable({}, {__gc = function() while true do end end})\n  collectgarbage()\nend",
         "--frame-timeout 0.3", {"scripts ran longer than 0.3 s (the frame timeout) where no error can stop them"}},
        {"local hoard = {}\nfunction Main:Init() end\n"
         "function Main:OnUpdate() for i = 1, 1e8 do hoard[i] = string.rep('x', 40) .. i end end",
         "--script-memory 32", {"error in frame 27: ", "not enough memory (scripts may hold at most 32 MB)"}},
    };
    for (const auto& c : cases) {
        ScratchGame game(c.main);
        auto r = RunProgram(game.Run(c.args));
        EXPECT_EQ(r.exitCode, 1) << c.main << ": " << r.err;
        for (const auto& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << c.main << ": " << r.err;
    }
    // Test harnesses turn the watchdog on for every run through the environment.
    ScratchGame looping("function Main:Init() while true do end end");
    auto r = RunProgram("SLIDEKIT_FRAME_TIMEOUT=0.3 " + looping.Run(""));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("scripts/Main.lua:2: scripts ran longer than 0.3 s"), std::string::npos) << r.err;
    // A script that keeps to its bounds runs as before.
    ScratchGame calm("local n = 0\nfunction Main:Init() end\nfunction Main:OnUpdate() n = n + 1 end");
    EXPECT_EQ(RunProgram(calm.Run("--frames 40 --frame-timeout 5 --script-memory 64")).exitCode, 0);
}

// Ctrl-C or SIGTERM: the first ends the run after its frame with the tear-down (where games
// save) and no temporary copy left; a second ends it at once, still without the copy.
TEST(RunCommand, SignalsEndTheRunWithTheTearDownAndNoTemporaryCopy) {
    struct Case {
        const char* main;
        const char* signals;  // the kill commands, after the game has printed "ready"
        int exitCode;
        bool tornDown;
        const char* args = "";
    } cases[] = {
        {"function Main:Init() end\nlocal said = false\n"
         "function Main:OnUpdate() if not said then print('ready'); said = true end end\n"
         "function Main:OnTearDown() print('saved') end",
         "kill -INT $pid", 130, true},
        {"function Main:Init() end\nlocal said = false\n"
         "function Main:OnUpdate() if not said then print('ready'); said = true end end\n"
         "function Main:OnTearDown() print('saved') end",
         "kill -TERM $pid", 143, true},
        // A frame that never ends: the second signal stops it. It is sent once the first was
        // taken, since two signals still pending at once arrive as one.
        {"function Main:Init() print('ready')\n while true do end end\nfunction Main:OnTearDown() print('saved') end",
         "kill -INT $pid; for i in $(seq 2400); do grep -q 'stopping after this frame' \"$log\" && break; sleep 0.05; done; "
         "kill -INT $pid",
         130, false},
        // A frame already past its timeout (in a finaliser, beyond the watchdog's error)
        // would never finish: the first signal ends it.
        {"function Main:Init() end\n"
         "function Main:OnUpdate() print('ready') setmetatable({}, {__gc = function() while true do end end}) "
         "collectgarbage() end\nfunction Main:OnTearDown() print('saved') end",
         "sleep 3; kill -TERM $pid", 143, false, "--frame-timeout 2"},
    };
    for (const auto& c : cases) {
        ScratchGame game(c.main);
        TempDir tmp;
        const std::string log = (game.dir / "out.txt").string();
        // Up to two minutes for the game to start: a sanitizer build on a busy machine is slow.
        auto r = RunProgram("export TMPDIR=" + ShellQuote(tmp.Path().string()) + "; log=" + ShellQuote(log) + "; " +
                            game.Run(std::string("--realtime --frames 100000 ") + c.args) + " >\"$log\" 2>&1 & pid=$!; " +
                            "for i in $(seq 2400); do grep -q ready \"$log\" && break; sleep 0.05; done; " +
                            c.signals + "; wait $pid; echo $?");
        std::ifstream in(log);
        std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(r.out, std::to_string(c.exitCode) + "\n") << c.signals << ": " << out;
        EXPECT_EQ(out.find("saved") != std::string::npos, c.tornDown) << c.signals << ": " << out;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << c.signals << ": the temporary copy was left";
    }
}

// The sizes a WAV file's header gives: the RIFF chunk's and the data chunk's, with
// where the data starts; none when the file holds no header up to a data chunk.
struct WavSizes {
    std::uint32_t riff = 0, data = 0;
    std::uint64_t dataOffset = 0;
};
std::optional<WavSizes> ReadWavSizes(const std::string& bytes) {
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
    for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((word(at + 4) + 1) & ~1u))
        if (bytes.compare(at, 4, "data") == 0) return WavSizes{word(4), word(at + 4), at + 8};
    return std::nullopt;
}

// A run killed outright (the window's X server gone, a crash, SIGKILL) cannot
// finish its recording: the header must be right already.
TEST(RunCommand, AnAudioRecordingCutAtAnyMomentIsAValidWavOfWhatWasWritten) {
    ScratchGame game("function Main:Init() end\nlocal said = false\n"
                     "function Main:OnUpdate() if not said then print('ready'); said = true end end");
    const std::string wav = (game.dir / "cut.wav").string(), log = (game.dir / "out.txt").string();
    auto r = RunProgram("log=" + ShellQuote(log) + "; " + game.Run("--realtime --frames 100000 --audio-out " + ShellQuote(wav)) +
                        " >\"$log\" 2>&1 & pid=$!; for i in $(seq 2400); do grep -q ready \"$log\" && break; sleep 0.05; done; "
                        "sleep 0.5; kill -KILL $pid; wait $pid; echo $?");
    ASSERT_EQ(r.out, "137\n") << ReadFile(log);
    const std::string bytes = ReadFile(wav);
    auto sizes = ReadWavSizes(bytes);
    ASSERT_TRUE(sizes) << "no WAV header up to the data chunk";
    EXPECT_EQ(sizes->riff, sizes->dataOffset - 8 + sizes->data);
    EXPECT_GT(sizes->data, 0u);
    EXPECT_EQ(sizes->data % 4, 0u);
    // The header is rewritten after each block: it lags the data by at most the block being written.
    ASSERT_LE(sizes->dataOffset + sizes->data, bytes.size());
    EXPECT_LT(bytes.size() - (sizes->dataOffset + sizes->data), 48000u * 4 / 10);

    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(sizes->data / 4));
    std::vector<short> samples(static_cast<std::size_t>(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
}

TEST(RunCommand, ScriptErrorsReportTheModuleLineAndTraceback) {
    TempDir tmp;
    struct Case {
        std::string name;
        std::string main;
        std::vector<std::string> mentions;
    } cases[] = {
        {"init", "Main = {}\nfunction Main:Init()\n  local t = nil\n  return t.x\nend\n",
         {"scripts/Main.lua:4:", "stack traceback:"}},
        {"syntax", "Main = {}\nfunction Main:Init(\n", {"scripts/Main.lua:3:"}},
        {"update", "Main = {}\nfunction Main:Init() end\nfunction Main:OnUpdate() error('tick failed') end\n"
                   "function Main:OnTearDown() print('torn down') end\n",
         {"scripts/Main.lua:3: tick failed", "stack traceback:"}},
        {"module", "require 'game.Missing'\nMain = {}\nfunction Main:Init() end\n", {"game.Missing"}},
    };
    for (const auto& c : cases) {
        tmp.Write(c.name + "/game.json", "{}");
        tmp.Write(c.name + "/streaming/userData.db", "");
        tmp.Write(c.name + "/streaming/levelsData.db", "");
        tmp.Write(c.name + "/scripts/Main.lua", c.main);
        auto r = Slidekit("run " + ShellQuote((tmp / c.name).string()) + " --frames 40 --data-dir " +
                          ShellQuote((tmp / (c.name + "-data")).string()));
        EXPECT_EQ(r.exitCode, 1) << c.name;
        for (const auto& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << c.name << ": " << r.err;
        if (c.name == "update") {
            EXPECT_NE(r.out.find("torn down"), std::string::npos) << r.out;
        }
    }
}

// An error in an asynchronous operation a script started leaves no frame: it is
// logged and the game goes on, where the same error in a frame callback ends the run.
TEST(RunCommand, AnErrorInAnAsynchronousCallbackIsLoggedAndTheGameGoesOn) {
    TempDir tmp;
    tmp.Write("game/game.json", "{}");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/UI/Panel.prefab", R"({"name": "Panel"})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
local frames = 0
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Panel", function(object)
    error("callback failed on " .. object.name)
  end)
end
function Main:OnUpdate()
  frames = frames + 1
  if frames == 20 then print("still running at 20") end
end
)");
    auto r = Slidekit("run " + ShellQuote((tmp / "game").string()) + " --frames 60 --data-dir " +
                      ShellQuote((tmp / "data").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find("Unhandled asynchronous error: "), std::string::npos) << all;
    EXPECT_NE(all.find("scripts/Main.lua:5: callback failed on Panel"), std::string::npos) << all;
    EXPECT_NE(all.find("stack traceback:"), std::string::npos) << all;
    EXPECT_NE(r.out.find("still running at 20"), std::string::npos) << r.out;
}

TEST(RunCommand, ScreenshotsShowTheScreenAfterTheirFrameTheSameWayEveryRun) {
    TempDir tmp;
    tmp.Write("game/game.json", R"({"screen": [80, 60]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
      "children": [{"name": "Box", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [20, 20],
                    "anchoredPosition": [20, 40]},
                    "components": [{"kind": "Image", "color": [1, 0, 0, 1]}]}]})");
    // The screen appears once the start-up is done, some 25 frames in.
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) print("shown") end)
end
)");
    const std::string game = ShellQuote((tmp / "game").string()), data = " --data-dir " + ShellQuote((tmp / "data").string());
    auto shot = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    auto r = Slidekit("run " + game + data + " --frames 40 --screenshot 2:" + shot("a2.png") + " --screenshot 40:" +
                      shot("a40.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto before = platform::ReadPng((tmp / "a2.png").string());
    auto after = platform::ReadPng((tmp / "a40.png").string());
    ASSERT_EQ(before.width, 80);
    ASSERT_EQ(before.height, 60);
    auto red = [](const platform::RgbaImage& image, int x, int y) {
        return image.pixels[(static_cast<size_t>(y) * image.width + x) * 4] == 255;
    };
    // Box centre (20, 40) from the bottom-left is (20, 20) from the top-left.
    EXPECT_FALSE(red(before, 20, 20));
    EXPECT_TRUE(red(after, 20, 20));
    EXPECT_TRUE(red(after, 11, 11));
    EXPECT_FALSE(red(after, 8, 20));
    EXPECT_FALSE(red(after, 20, 32));

    r = Slidekit("run " + game + data + " --frames 40 --screenshot 40:" + shot("b40.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(platform::ReadPng((tmp / "b40.png").string()).pixels == after.pixels)
        << "the same frame of the same game gives the same picture";

    r = Slidekit("run " + game + data + " --frames 3 --screenshot 9:" + shot("late.png"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no screenshot of frame 9: the run ended after frame 3"), std::string::npos) << r.err;
}

TEST(RunCommand, ATextInALatinFontShowsEveryCharacterTheChainOfFontsHasAndReportsTheRestOnce) {
    TempDir tmp;
    WriteMixedTextGame(tmp);
    const std::string game = ShellQuote((tmp / "game").string()), data = " --data-dir " + ShellQuote((tmp / "data").string());
    auto shot = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    auto r = Slidekit("run " + game + data + " --frames 40 --screenshot 39:" + shot("a.png") + " --screenshot 40:" +
                      shot("b.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string all = r.out + r.err;
    EXPECT_EQ(Occurrences(all, "text 'Score' has no glyph for U+E000 in any font"), 1u) << all;
    EXPECT_EQ(Occurrences(all, "has no glyph"), 1u) << "the fallback font has the Armenian letter: " << all;

    const auto image = platform::ReadPng((tmp / "b.png").string());
    int red = 0, coloured = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        const int r8 = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
        red += r8 > 100 && g == 0 && b == 0;
        coloured += g > 100 || b > 100;  // nothing of the red text's tint has green or blue
    }
    EXPECT_GT(red, 200) << "the text in its colour";
    EXPECT_GT(coloured, 30) << "the emoji in its own colours";

    // Without the game's fallback the Armenian letter is a box, and reported.
    TempDir bare;
    WriteMixedTextGame(bare, "");
    r = Slidekit("run " + ShellQuote((bare / "game").string()) + " --data-dir " + ShellQuote((bare / "data").string()) +
                 " --frames 40 --screenshot 40:" + ShellQuote((bare / "b.png").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Occurrences(r.out + r.err, "text 'Score' has no glyph for U+0531 in any font"), 1u) << r.out + r.err;
    EXPECT_FALSE(platform::ReadPng((bare / "b.png").string()).pixels == image.pixels);
}

// The order-4 pattern databases are built by the first run that needs them and kept
// in the game's writable folder; a later run reads them (the file is left as it
// is), and a damaged copy is rebuilt to the same bytes.
TEST(RunCommand, OrderFourTablesAreKeptInTheWritableFolderBetweenRuns) {
    ScratchGame game(
        "function Main:Init()\n"
        "  local node = NumberBlockAISystem.Instance:FindPerfectSteps("
        "{5, 1, 2, 3, 9, 6, 7, 4, 13, 10, 11, 8, 14, 15, 12, 0}, 100)\n"
        "  print('moves ' .. node.layer)\n"
        "end");
    const auto cache = game.dir / "data" / "tile-patterns-6-6-3.bin";
    auto first = RunProgram(game.Run("--frames 30"));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("moves 12"), std::string::npos) << first.out;
    const std::string whole = ReadFile(cache);
    ASSERT_FALSE(whole.empty()) << "no cache in the writable folder";
    const auto written = std::filesystem::last_write_time(cache);

    auto second = RunProgram(game.Run("--frames 30"));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.out.find("moves 12"), std::string::npos) << second.out;
    EXPECT_EQ(std::filesystem::last_write_time(cache), written) << "a whole copy is read, not written again";

    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x10;
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << damaged;
    auto third = RunProgram(game.Run("--frames 30"));
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_NE(third.out.find("moves 12"), std::string::npos) << third.out;
    EXPECT_EQ(ReadFile(cache), whole);
}

// A game whose game.json asks for the order-4 tables has them read or built on a
// worker from the start: the run keeps them in its writable folder though its
// scripts never search order 4, and a game that does not ask builds nothing.
TEST(RunCommand, TilePatternsAskedForInGameJsonArePreparedAtStart) {
    for (bool asked : {true, false}) {
        ScratchGame game("function Main:Init() print('started') end");
        std::ofstream(game.game / "game.json") << (asked ? R"({"prepareTilePatterns": true})" : "{}");
        auto r = RunProgram(game.Run("--frames 30"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("started"), std::string::npos) << r.out;
        EXPECT_EQ(std::filesystem::exists(game.dir / "data" / "tile-patterns-6-6-3.bin"), asked) << asked;
    }
}

}  // namespace
}  // namespace slidekit::testing
