// The slidekit program as a developer calls it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Runs of the demo keep their player data in a folder of their own.
class DemoRun : public ::testing::Test {
protected:
    std::string Run(const std::string& args) const {
        return EXE + " run examples/demo --data-dir " + ShellQuote(data.Path().string()) + " " + args;
    }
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
    for (const auto& n : order) expected.push_back("<color=blue>LoadModule=>" + n + "</color>");
    for (const auto& n : order) expected.push_back("<color=blue>InitModule=>" + n + "</color>");
    expected.push_back("<color=blue>------------------InitModulesComplete-----------------</color>");

    // The start-up lines come in this order; the game's own lines may stand between them.
    auto lines = Lines(r.out);
    size_t next = 0;
    for (const auto& line : lines)
        if (next < expected.size() && line == expected[next]) ++next;
    EXPECT_EQ(next, expected.size()) << r.out;
}

TEST_F(DemoRun, WithoutAFrameCountTheRunLastsUntilTheGameQuits) {
    auto r = RunProgram(Run("--log-json " + ShellQuote((data.Path() / "log.jsonl").string())));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("demo: com.slidekit.demo 0.1.0 quits"), std::string::npos) << r.out;
    // Start-up takes 26 frames; the demo quits in its 60th frame of play, and
    // the tear-down follows that frame at once.
    std::ifstream in(data.Path() / "log.jsonl");
    std::string last;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"frame\":") != std::string::npos) last = line;
    EXPECT_NE(last.find("\"frame\":86,"), std::string::npos) << last;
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
        {"run", "GAME_DIR"},
        {"", "subcommand"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram(EXE + " " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(CountLines(r.err), 1) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(RunCommand, HelpOnEverySubcommandExitsZero) {
    for (const std::string args : {"--help", "run --help"}) {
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
        std::ofstream(game / "scripts" / "Main.lua") << "Main = {}\n" << c.main << "\n";
        auto r = RunProgram(EXE + " run " + ShellQuote(game.string()) + " --frames 40 --data-dir " +
                            ShellQuote((dir / "data").string()));
        EXPECT_EQ(r.exitCode, 1) << c.main << ": " << r.err;
        EXPECT_NE(r.err.find(c.origin), std::string::npos) << c.main << ": " << r.err;
        EXPECT_NE(r.err.find("no board"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace slidekit::testing
