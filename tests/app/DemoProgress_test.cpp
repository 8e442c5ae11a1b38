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

// Picks the lines that begin with "progress:" out of a run's output, in the order they were
// printed. Calling rfind with position 0 can match only at the start of the line, so the word
// further along in some other log line does not count.
std::vector<std::string> ProgressLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("progress:", 0) == 0) lines.push_back(line);
    return lines;
}

TEST(DemoProgress, ASecondRunShowsTheProgressOfTheFirst) {
    TempDir tmp;
    // Both runs use this same command, so what the second one knows of the first can only come
    // from the data folder. The folder is new with each TempDir, which makes the first run a real
    // first run.
    const std::string run = EXE + " run examples/demo --frames 40 --data-dir " + ShellQuote((tmp / "data").string());
    auto first = RunProgram(run);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto firstLines = ProgressLines(first.out);
    // Fatal, because the lines are indexed below.
    ASSERT_EQ(firstLines.size(), 3u) << first.out;
    EXPECT_EQ(firstLines[0], "progress: first run, no level played yet");
    EXPECT_EQ(firstLines[1], "progress: now playing level 1 (blocks, 6x6, fewest moves 3)");
    EXPECT_EQ(firstLines[2].rfind("progress: saved level 1, score ", 0), 0u) << firstLines[2];
    // The score is not fixed by the test. The rest of the line after the prefix is kept as text
    // and expected again, unchanged, from the second run.
    const std::string score = firstLines[2].substr(std::string("progress: saved level 1, score ").size());

    auto second = RunProgram(run);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto secondLines = ProgressLines(second.out);
    ASSERT_EQ(secondLines.size(), 3u) << second.out;
    // With a single play saved, the best score must be the score of that play.
    EXPECT_EQ(secondLines[0], "progress: level 1 (blocks) played 1 time(s) by Player 'One', best score " + score);
    EXPECT_EQ(secondLines[1], "progress: now playing level 2 (blocks, 6x6, fewest moves 3)");
    EXPECT_EQ(secondLines[2].rfind("progress: saved level 2, score ", 0), 0u) << secondLines[2];
    // The first run seeded the working copies; the second only checked them.
    EXPECT_NE(first.out.find("writeAllBytes=>"), std::string::npos);
    // No such line in the second run means that it did not write the databases again, which would
    // have lost the saved progress.
    EXPECT_EQ(second.out.find("writeAllBytes=>"), std::string::npos);
}

TEST(DemoProgress, PackBuildsTheSeedDatabasesFromSql) {
    TempDir tmp;
    auto pack = RunProgram(EXE + " pack examples/demo " + ShellQuote((tmp / "out").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    for (const char* name : {"levelsData.db", "userData.db"})
        EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "out" / "StreamingAssets" / name)) << name;

    // The settings and the script are kept minimal, so that the broken SQL is what makes the pack
    // fail: its CREATE TABLE has no table name.
    tmp.Write("bad/game.json", R"({"name": "bad", "identifier": "com.test.bad"})");
    tmp.Write("bad/scripts/Main.lua", "Main = {} function Main:Init() end");
    tmp.Write("bad/databases/levelsData.sql", "CREATE TABLE (oops;");
    auto bad = RunProgram(EXE + " pack " + ShellQuote((tmp / "bad").string()) + " " +
                          ShellQuote((tmp / "bad-out").string()));
    EXPECT_EQ(bad.exitCode, 1);
    // The error has to name the SQL source by its path inside the game folder, so that a developer
    // knows which file to mend.
    EXPECT_NE(bad.err.find("databases/levelsData.sql"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace slidekit::testing
