// The demo played as a player plays it: blocks dragged with the pointer, the
// hint button, the mute button, and the progress a second run continues from.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <sstream>
#include <vector>

#include "Slidekit.h"
#include "persistence/Sqlite.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Screen points of the 360x640 demo: the board's 52-pixel cells, x and y from 1
// at the bottom-left cell, and the buttons under it.
struct Point {
    int x, y;
};
Point Cell(double x, double y) { return {static_cast<int>(180 + (x - 0.5) * 52 - 156), static_cast<int>(184 + (y - 0.5) * 52)}; }
const Point HINT{65, 60}, MUTE{295, 60}, NEXT{180, 125};

// Timeline lines: a drag of the pointer over four frames, or a tap.
std::string Drag(int frame, Point from, Point to) {
    std::ostringstream out;
    out << frame << " down " << from.x << " " << from.y << "\n";
    for (int k = 1; k <= 3; ++k)
        out << frame + k << " move " << from.x + (to.x - from.x) * k / 3 << " " << from.y + (to.y - from.y) * k / 3
            << "\n";
    out << frame + 4 << " up " << to.x << " " << to.y << "\n";
    return out.str();
}
std::string Tap(int frame, Point at) {
    return std::to_string(frame) + " down " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n" +
           std::to_string(frame + 1) + " up " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

std::vector<std::string> DemoLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("demo: ", 0) == 0 || line.rfind("progress: ", 0) == 0) lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DemoGame : public ::testing::Test {
protected:
    ProgramResult Play(const std::string& timeline, int frames, const std::string& extra = "") {
        std::ofstream(tmp / "input.txt") << timeline;
        // --strict: the demo logs no error on the way, as a game's CI would check.
        return Slidekit("run examples/demo --strict --data-dir " + ShellQuote((tmp / "data").string()) + " --frames " +
                        std::to_string(frames) + " --input " + ShellQuote((tmp / "input.txt").string()) + " " + extra);
    }
    TempDir tmp;
};

// Level 1: '..CCGH' '..BBGH' '.AA..H' 'E.FF..' 'E.III.' '....DD' from the top. The
// lead block A needs H down, which needs D left.
TEST_F(DemoGame, DraggedBlocksStopAtWallsAndBlocksAndTheLeadLeavingWinsTheLevel) {
    const std::string timeline = Drag(40, Cell(2.5, 4), Cell(6.5, 4))   // A: H stops it at x 4
                                 + Drag(50, Cell(1, 2.5), Cell(1, -1))  // E: the bottom wall stops it at y 1
                                 + Drag(60, Cell(5.5, 1), Cell(5.2, 1)) // D: under half a cell, back in place
                                 + Drag(70, Cell(4.5, 4), Cell(2.5, 4)) // A back to x 2
                                 + Drag(80, Cell(5.5, 1), Cell(3.5, 1)) // D left by two
                                 + Drag(90, Cell(6, 5), Cell(6, 2))     // H down by three
                                 + Drag(100, Cell(2.5, 4), Cell(5.5, 4));  // A out
    auto r = Play(timeline, 130);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> expected = {
        "demo: level 1 (blocks, fewest moves 3) started",
        "demo: move 1, block A to (4,4)",
        "demo: move 2, block E to (1,1)",
        "demo: move 3, block A to (2,4)",
        "demo: move 4, block D to (3,1)",
        "demo: move 5, block H to (6,1)",
        "demo: move 6, block A to (5,4)",
        "demo: level 1 won in 6 moves, 2 star(s)",
        "progress: saved level 1, 6 moves, 2 star(s)",
    };
    auto lines = DemoLines(r.out);
    std::vector<std::string> play(lines.begin() + 1, lines.end() - 1);  // without the greeting and the tear-down
    EXPECT_EQ(play, expected) << r.out;
}

// The solver answers from a worker thread at a later frame, so this run is paced by
// the wall clock: simulated frames would outrun the worker on a loaded machine.
// Presses made while it works are kept, one move each.
TEST_F(DemoGame, TheHintPlaysTheShortestSolutionAndProgressCarriesIntoTheNextRun) {
    auto first = Play(Tap(30, HINT) + Tap(32, HINT) + Tap(34, HINT), 100,
                      "--realtime --audio-log " + ShellQuote((tmp / "audio.jsonl").string()));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto lines = DemoLines(first.out);
    EXPECT_TRUE(Has(lines, "demo: hint: block D by -1")) << first.out;
    EXPECT_TRUE(Has(lines, "demo: level 1 won in 3 moves, 3 star(s)")) << first.out;
    EXPECT_TRUE(Has(lines, "progress: saved level 1, 3 moves, 3 star(s)")) << first.out;

    // the clicks, three slides and the win were heard
    std::ifstream audio(tmp / "audio.jsonl");
    std::map<std::string, int> plays;
    for (std::string line; std::getline(audio, line);) {
        auto event = nlohmann::json::parse(line);
        if (event["event"] == "play") ++plays[event["clip"].get<std::string>()];
    }
    EXPECT_EQ(plays["click"], 3);
    EXPECT_EQ(plays["slide"], 3);
    EXPECT_EQ(plays["win"], 1);
    EXPECT_EQ(plays["music"], 1);

    persistence::SqliteConnection db((tmp / "data" / "userData.db").string());
    db.Open();
    auto reader = db.CreateCommand("SELECT level, stars, bestMoves, wins FROM progress")->ExecuteReader();
    ASSERT_TRUE(reader->Read());
    EXPECT_EQ(reader->GetInt32(0), 1);
    EXPECT_EQ(reader->GetInt32(1), 3);
    EXPECT_EQ(reader->GetInt32(2), 3);
    EXPECT_EQ(reader->GetInt32(3), 1);
    EXPECT_FALSE(reader->Read());
    db.Close();

    auto second = Play("", 40);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(Has(DemoLines(second.out), "demo: level 2 (blocks, fewest moves 3) started")) << second.out;
}

TEST_F(DemoGame, MuteSilencesEverySoundAndIsKeptForTheNextRun) {
    const std::string audio = "--audio-log " + ShellQuote((tmp / "audio.jsonl").string());
    auto first = Play(Tap(40, MUTE) + Drag(50, Cell(5.5, 1), Cell(3.5, 1)), 70, audio);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto second = Play(Drag(40, Cell(5.5, 1), Cell(3.5, 1)), 60, audio);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // the second run's log: the slide plays at volume 0, and so does the music
    std::ifstream in(tmp / "audio.jsonl");
    int slides = 0;
    for (std::string line; std::getline(in, line);) {
        auto event = nlohmann::json::parse(line);
        if (event["event"] != "play") continue;
        EXPECT_EQ(event["volume"], 0.0) << line;
        slides += event["clip"] == "slide";
    }
    EXPECT_EQ(slides, 1);
}

TEST(DemoPack, PackBuildsTheSeedDatabasesFromSql) {
    TempDir tmp;
    auto pack = Slidekit("pack examples/demo " + ShellQuote((tmp / "out").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    for (const char* name : {"levelsData.db", "userData.db"})
        EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "out" / "StreamingAssets" / name)) << name;

    tmp.Write("bad/game.json", R"({"name": "bad", "identifier": "com.test.bad"})");
    tmp.Write("bad/scripts/Main.lua", "Main = {} function Main:Init() end");
    tmp.Write("bad/databases/levelsData.sql", "CREATE TABLE (oops;");
    auto bad = Slidekit("pack " + ShellQuote((tmp / "bad").string()) + " " + ShellQuote((tmp / "bad-out").string()));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("databases/levelsData.sql"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace slidekit::testing
