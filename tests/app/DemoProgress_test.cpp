// The demo keeps the player's progress in its writable data folder across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

std::vector<std::string> ProgressLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("progress:", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(DemoProgress, ASecondRunShowsTheProgressOfTheFirst) {
    TempDir tmp;
    const std::string run = EXE + " run examples/demo --frames 40 --data-dir " + ShellQuote((tmp / "data").string());
    auto first = RunProgram(run);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(ProgressLines(first.out),
              (std::vector<std::string>{"progress: first run, no level played yet",
                                        "progress: now playing level 1 'First steps' (4x4, fewest moves 12)",
                                        "progress: saved level 1, score 10"}));
    auto second = RunProgram(run);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(ProgressLines(second.out),
              (std::vector<std::string>{
                  "progress: level 1 'First steps' played 1 time(s) by Player 'One', best score 10",
                  "progress: now playing level 2 'Warming up' (4x4, fewest moves 20)",
                  "progress: saved level 2, score 10"}));
    // The first run seeded the working copies; the second only checked them.
    EXPECT_NE(first.out.find("writeAllBytes=>"), std::string::npos);
    EXPECT_EQ(second.out.find("writeAllBytes=>"), std::string::npos);
}

TEST(DemoProgress, PackBuildsTheSeedDatabasesFromSql) {
    TempDir tmp;
    auto pack = RunProgram(EXE + " pack examples/demo " + ShellQuote((tmp / "out").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    for (const char* name : {"levelsData.db", "userData.db"})
        EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "out" / "StreamingAssets" / name)) << name;

    tmp.Write("bad/game.json", R"({"name": "bad", "identifier": "com.test.bad"})");
    tmp.Write("bad/scripts/Main.lua", "Main = {} function Main:Init() end");
    tmp.Write("bad/databases/levelsData.sql", "CREATE TABLE (oops;");
    auto bad = RunProgram(EXE + " pack " + ShellQuote((tmp / "bad").string()) + " " +
                          ShellQuote((tmp / "bad-out").string()));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("databases/levelsData.sql"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace slidekit::testing
