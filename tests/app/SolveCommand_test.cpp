// slidekit solve, as a level designer calls it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <sstream>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

// The arguments go into the command line as they stand, and a shell reads it, so callers put
// boards in single quotes and pass paths through ShellQuote. Without the quotes a '|' or a space
// inside a board would split the command.
ProgramResult Slidekit(const std::string& args) { return RunProgram(EXE + " " + args); }

// Parses each line by itself, so a blank line or a JSON value spread over two lines makes parse
// throw and fails the test. Empty text gives an empty vector, and the newline after the last
// object adds no element.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> objects;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) objects.push_back(nlohmann::json::parse(line));
    return objects;
}

// A block result without its time, which differs from run to run; the time must be there.
nlohmann::json WithoutTime(nlohmann::json result) {
    // contains comes first because operator[] on a missing key would add it as null. EXPECT is
    // used since gtest's ASSERT macros return no value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(result.contains("micros") && result["micros"].is_number_integer() && result["micros"] >= 0)
        << result.dump();
    // Erases from the by-value copy, so the caller's object keeps its time. A missing key is no
    // error here; the check above has already reported it.
    result.erase("micros");
    return result;
}

TEST(SolveCommand, BlocksPrintsTheMovesAsTextOrJson) {
    // The expected moves count cells from 1, x from the left and y from the bottom, and name a
    // block's left or lowest cell. In the grid form of this board further down, B fills rows 2 to
    // 4 of column 4; moving its lowest cell from 2 to 4 clears row 3, and the lead block then
    // slides from x 1 to x 5, filling cells 5 and 6 at the right edge.
    auto text = Slidekit("solve blocks '3670276,723,2204'");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "2 moves\n1: (4,2) -> (4,4)\n2: (1,3) -> (5,3)\n");

    auto json = Slidekit("solve blocks --json '......|......|...B..|AA.B..|...B..|......'");
    EXPECT_EQ(json.exitCode, 2) << "'|' is not a grid cell";
    json = Slidekit("solve blocks --json '...... ...... ...B.. AA.B.. ...B.. ......' --exit right");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Comparing parsed values leaves key order and spacing free, but the state count is exact: a
    // change to which boards the search stores shows up here even when the moves stay the same.
    EXPECT_EQ(WithoutTime(nlohmann::json::parse(json.out)),
              nlohmann::json::parse(R"({"moveCount": 2, "moves": [{"nowX": 4, "nowY": 2, "nextX": 4, "nextY": 4},)"
                                    R"({"nowX": 1, "nowY": 3, "nextX": 5, "nextY": 3}], "solved": true, "states": 10})"));
}

// A solved board, an unsolvable one and a stopped search all have no moves; the output and the
// exit code still tell them apart.
TEST(SolveCommand, BlocksTellSolvedFromUnsolvableFromStopped) {
    // The lead block AA has the grid's edge on its left and x on its right, so nothing can move
    // and the expected state count is 1, the starting board alone.
    const std::string walledIn = "'AAx... ...... ...... ...... ...... ......'";
    struct Case {
        std::string args;
        int exitCode;
        const char* text;  // the whole stdout without --json
        const char* json;  // stdout with --json
    };
    // The first board already has its lead block at the left exit, hence no moves and no states,
    // while the default exit costs it one move. The last is the two-move board above, which takes
    // 10 states to solve, so a limit of 3 ends the search early and adds the "stopped" key.
    for (const Case& c : {
             Case{"--exit left '260 723'", 0, "0 moves\n", R"({"moveCount": 0, "moves": [], "solved": true, "states": 0})"},
             Case{walledIn, 1, "no solution: the lead block cannot reach the exit\n",
                  R"({"moveCount": 0, "moves": [], "solved": false, "states": 1})"},
             Case{"'3670276,723,2204' --max-boards 3", 1, "no solution found: the search was stopped by its limits\n",
                  R"({"moveCount": 0, "moves": [], "solved": false, "states": 3, "stopped": "max-boards"})"},
         }) {
        auto text = Slidekit("solve blocks " + c.args);
        EXPECT_EQ(text.exitCode, c.exitCode) << c.args << ": " << text.err;
        EXPECT_EQ(text.out, c.text) << c.args;
        // The same arguments run again with --json must give the same exit code, so a script can
        // rely on it whichever output form it asks for.
        auto json = Slidekit("solve blocks --json " + c.args);
        EXPECT_EQ(json.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(WithoutTime(nlohmann::json::parse(json.out)), nlohmann::json::parse(c.json)) << c.args;
    }
    // The notice that the search went over its limit goes to stderr, which keeps stdout exactly as
    // the table above expects it.
    EXPECT_NE(Slidekit("solve blocks '3670276,723,2204' --max-boards 3").err.find("搜索超出上限"), std::string::npos);

    // In a file, one unsolvable board fails the run but every board is still answered.
    TempDir tmp;
    // Three cells and 33 dots make the 36 of a 6x6 grid, written without spaces between the rows.
    // The second line uses the number form, so one file may mix both.
    auto file = tmp.Write("pack.txt", "AAx" + std::string(33, '.') + "\n260,723\n");
    auto pack = Slidekit("solve blocks --json --file " + ShellQuote(file.string()));
    EXPECT_EQ(pack.exitCode, 1) << pack.err;
    auto lines = JsonLines(pack.out);
    // Stops the test on a wrong count, since the indexing below would otherwise read past the end
    // of the vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["solved"], false);
    EXPECT_EQ(lines[1]["solved"], true);
}

TEST(SolveCommand, FileOfBoardsGivesOneLinePerBoardInOrder) {
    TempDir tmp;
    // Four lines but two boards: the line starting with # and the empty one get no answer, so
    // results match boards and not line numbers.
    auto file = tmp.Write("pack.txt", "# level pack\nBCDDE.BCF.EGB.FAAGHHHI.G..JIKKLLJMM.\n\n260,723\n");
    auto run = Slidekit("solve blocks --json --file " + ShellQuote(file.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["moveCount"], 51);
    EXPECT_EQ(lines[0]["moves"].size(), 51u);
    EXPECT_EQ(lines[1]["moveCount"], 1);
    // The hard level stores thousands of boards, the one-move board a handful.
    EXPECT_GT(lines[0]["states"], 1000);
    EXPECT_LT(lines[1]["states"], 10);
}

TEST(SolveCommand, BlockFilesAreSearchedSideBySideAndAnsweredInInputOrder) {
    // The hard level first and again after the small boards, so later answers
    // are ready before earlier ones and a worker's search is taken up again; a
    // walled-in lead block among them fails the run.
    const std::string hard = "BCDDE.BCF.EGB.FAAGHHHI.G..JIKKLLJMM.";
    TempDir tmp;
    auto file = ShellQuote(
        tmp.Write("pack.txt", hard + "\n260,723\nAAx" + std::string(33, '.') + "\n3670276,723,2204\n" + hard + "\n")
            .string());
    // The run with one job is the reference that the runs with more jobs are compared against.
    auto one = Slidekit("solve blocks --jobs 1 --file " + file);
    EXPECT_EQ(one.exitCode, 1) << one.err;
    // Per board its line and its result, then one line per move.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 5 * 2 + 51 + 1 + 0 + 2 + 51);
    // The board is echoed before its result, so each answer in the text output can be matched to
    // its input.
    EXPECT_NE(one.out.find(hard + "\n51 moves\n1: "), std::string::npos);
    auto oneJson = JsonLines(Slidekit("solve blocks --json --jobs 1 --file " + file).out);
    ASSERT_EQ(oneJson.size(), 5u);
    // Two jobs are fewer than the five boards, so workers must take a further board; eight are
    // more, so some have none.
    for (const char* jobs : {"2", "8"}) {
        auto many = Slidekit(std::string("solve blocks --jobs ") + jobs + " --file " + file);
        EXPECT_EQ(many.exitCode, 1) << many.err;
        // Text output carries no time and can be compared byte for byte. The JSON below does, so
        // its lines are compared one by one without it. Their state counts must match too: a
        // board's search may not depend on what its worker searched before.
        EXPECT_EQ(many.out, one.out) << jobs << " jobs";
        auto manyJson = JsonLines(Slidekit(std::string("solve blocks --json --jobs ") + jobs + " --file " + file).out);
        ASSERT_EQ(manyJson.size(), oneJson.size()) << jobs << " jobs";
        for (std::size_t k = 0; k < manyJson.size(); ++k)
            EXPECT_EQ(WithoutTime(manyJson[k]), WithoutTime(oneJson[k])) << jobs << " jobs, board " << k;
    }
}

// Exit code 2 means the input or an option was refused, unlike 1, which the other tests expect
// when a board was read but not solved.
TEST(SolveCommand, UnreadableBoardsExitWithTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c : {Case{"solve blocks 'AA..?'", "36 cells"},
                          Case{"solve blocks '4 723'", "does not match"},
                          Case{"solve blocks '260 723' --exit north", "--exit"},
                          Case{"solve blocks", "BOARD or --file"},
                          Case{"solve blocks --file /nonexistent/pack.txt", "cannot read"},
                          Case{"solve blocks --file /tmp", "cannot read '/tmp'"},
                          Case{"solve tiles --file /tmp", "cannot read '/tmp'"},
                          // The word form refuses a board without a lead block, as the grid form does.
                          Case{"solve blocks '3670016 2204'", "no lead block"},
                          Case{"solve blocks '...... ...... ...B.. ...B.. ...B.. ......'", "no lead block"},
                          Case{"solve blocks '260 723' --max-boards 0", "--max-boards: must be at least 1, got 0"},
                          Case{"solve tiles '1 2 3'", "square"},
                          Case{"solve tiles '1 1 3 0'", "twice"},
                          Case{"solve tiles --random 1", "order from 2"},
                          Case{"solve tiles '4 1 3 7 2 6 5 8 0' --seed 3", "--random"},
                          Case{"solve tiles '2 1 3 0' --jobs 0", "--jobs: must be at least 1, got 0"},
                          Case{"solve blocks '260 723' --jobs 0", "--jobs: must be at least 1, got 0"}}) {
        auto run = Slidekit(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        // Looks for a fragment only, so the wording around it may change as long as the message
        // still names the cause.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        // A refused call prints nothing to stdout, so a program reading the results never takes an
        // error for an answer.
        EXPECT_EQ(run.out, "") << c.args;
    }
}

TEST(SolveCommand, TilesPrintTheLayoutAndItsMinimum) {
    auto text = Slidekit("solve tiles '4 1 3 7 2 6 5 8 0'");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "4 1 3 7 2 6 5 8 0\n8 moves\n");

    auto json = Slidekit("solve tiles --json '2 1 3 0'");
    EXPECT_EQ(json.exitCode, 1) << json.err;
    // Tile results have no time field, so the whole object can be compared. No "stopped" key
    // appears, which is what separates this null minimum from that of a search cut short.
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json::parse(R"({"layout": [2, 1, 3, 0], "minMoves": null, "solved": false})"));
    auto unsolvable = Slidekit("solve tiles '2 1 3 0'");
    EXPECT_EQ(unsolvable.exitCode, 1);
    EXPECT_EQ(unsolvable.out, "2 1 3 0\nno solution within 100 moves\n");

    // A search cut short by the time limit is not reported as having no solution.
    auto stopped = Slidekit("solve tiles --random 5 --seed 1 --time-limit 1");
    EXPECT_EQ(stopped.exitCode, 1) << stopped.err;
    // The random layout is printed first, so only the line after it is checked; the leading
    // newline makes sure the message starts a line of its own.
    EXPECT_NE(stopped.out.find("\nno minimum found: the search was stopped by its limits\n"), std::string::npos)
        << stopped.out;
    EXPECT_NE(stopped.err.find("搜索超出上限"), std::string::npos) << stopped.err;
    auto stoppedJson = Slidekit("solve tiles --random 5 --seed 1 --time-limit 1 --json");
    auto stoppedResult = nlohmann::json::parse(stoppedJson.out);
    EXPECT_EQ(stoppedResult["solved"], false);
    EXPECT_EQ(stoppedResult["stopped"], "time-limit");

    // The same seed must give the same layout and minimum, byte for byte. Order 3 means 3 x 3, so
    // the layout has 9 numbers.
    auto first = Slidekit("solve tiles --random 3 --seed 12 --json");
    auto again = Slidekit("solve tiles --random 3 --seed 12 --json");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    auto result = nlohmann::json::parse(first.out);
    EXPECT_EQ(result["layout"].size(), 9u);
    EXPECT_TRUE(result["minMoves"].is_number());
}

TEST(SolveCommand, TileFilesAreSearchedSideBySideAndAnsweredInInputOrder) {
    // Orders 2 to 4, an unsolvable layout among them, with the slow ones first so
    // later answers are ready before earlier ones.
    const char* layouts[] = {
        "5 1 2 3 9 6 7 4 13 10 11 8 14 15 12 0",
        "8 6 7 2 5 4 3 0 1",
        "2 1 3 0",
        "1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15",
        "4 1 3 7 2 6 5 8 0",
        "0 1 3 2",
        "6 4 7 8 5 0 3 2 1",
    };
    std::string text;
    for (const char* layout : layouts) text += std::string(layout) + "\n";
    TempDir tmp;
    auto file = ShellQuote(tmp.Write("layouts.txt", text).string());
    auto one = Slidekit("solve tiles --json --jobs 1 --file " + file);
    EXPECT_EQ(one.exitCode, 1) << one.err;  // the unsolvable layout
    auto lines = JsonLines(one.out);
    ASSERT_EQ(lines.size(), std::size(layouts));
    // In the order of the layouts, with -1 for the one without a solution. For example "0 1 3 2"
    // takes 2 moves: 1 slides left, then 2 slides up, giving 1 2 3 0.
    const int minMoves[] = {12, 31, -1, 1, 8, 2, 31};
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string_view layout = layouts[k];
        // A layout has one number more than it has spaces: "2 1 3 0" has three spaces and four
        // numbers.
        EXPECT_EQ(lines[k]["layout"].size(), static_cast<std::size_t>(std::count(layout.begin(), layout.end(), ' ') + 1))
            << layout;
        // The null check must come before get<int>, which throws on null.
        EXPECT_EQ(lines[k]["minMoves"].is_null() ? -1 : lines[k]["minMoves"].get<int>(), minMoves[k]) << layouts[k];
    }
    for (const char* jobs : {"3", "8"}) {
        auto many = Slidekit(std::string("solve tiles --json --jobs ") + jobs + " --file " + file);
        EXPECT_EQ(many.exitCode, 1) << many.err;
        EXPECT_EQ(many.out, one.out) << jobs << " jobs";
    }
}

}  // namespace
}  // namespace slidekit::testing

namespace slidekit::testing {
namespace {

// A game's script reaches both solvers: the sliding-block answer arrives at a later
// frame, the tile minimum is logged at once.
TEST(SolveCommand, AGameSolvesALevelAndATilePuzzleFromItsScript) {
    TempDir tmp;
    tmp.Write("game/game.json", R"({"name": "solver", "identifier": "com.test.solver"})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    // The raw string needs the delimiter lua because the script itself contains )" after the last
    // %d of the move format, which would end a plain R"( string there.
    tmp.Write("game/scripts/Main.lua", R"lua(Main = {}
function Main:Init()
  -- the lead block (row 3) must pass a vertical block in column 4: {occupancy, lead, block}
  AISystem.GetInstance():Find({3670276, 723, 2204}, 2, 100, self, function(self, steps)
    print(string.format("game: solved in %d moves", #steps))
    for k, s in ipairs(steps) do
      print(string.format("game: move %d (%d,%d) -> (%d,%d)", k, s.nowX, s.nowY, s.nextX, s.nextY))
    end
  end)
  local tiles = NumberBlockAISystem.Instance
  tiles:SetSeed(2026)
  tiles:BuildResolvedDataAndFindMinMoves(3)
end
)lua");
    // Main:Init runs in frame 25, as the start-up test pins down, so 30 frames leave a few more
    // for the block answer to arrive.
    auto run = Slidekit("run " + ShellQuote((tmp / "game").string()) + " --frames 30 --data-dir " +
                        ShellQuote((tmp / "data").string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One search for all three lines also requires that nothing is printed between them. The moves
    // are those the command line gives for the same board.
    EXPECT_NE(run.out.find("game: solved in 2 moves\n"
                           "game: move 1 (4,2) -> (4,4)\n"
                           "game: move 2 (1,3) -> (5,3)\n"),
              std::string::npos)
        << run.out;
    // The text says that the minimum number of steps was found. What comes before the comma is
    // left unchecked.
    EXPECT_NE(run.out.find(", 找到最小步数"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace slidekit::testing
