// slidekit solve, as a level designer calls it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

ProgramResult Slidekit(const std::string& args) { return RunProgram(EXE + " " + args); }

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> objects;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) objects.push_back(nlohmann::json::parse(line));
    return objects;
}

TEST(SolveCommand, BlocksPrintsTheMovesAsTextOrJson) {
    auto text = Slidekit("solve blocks '3670276,723,2204'");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "2 moves\n1: (4,2) -> (4,4)\n2: (1,3) -> (5,3)\n");

    auto json = Slidekit("solve blocks --json '......|......|...B..|AA.B..|...B..|......'");
    EXPECT_EQ(json.exitCode, 2) << "'|' is not a grid cell";
    json = Slidekit("solve blocks --json '...... ...... ...B.. AA.B.. ...B.. ......' --exit right");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json::parse(R"({"moveCount": 2, "moves": [{"nowX": 4, "nowY": 2, "nextX": 4, "nextY": 4},)"
                                    R"({"nowX": 1, "nowY": 3, "nextX": 5, "nextY": 3}]})"));

    // A search stopped by its board limit is not reported as a solution of no moves.
    auto stopped = Slidekit("solve blocks '3670276,723,2204' --max-boards 3");
    ASSERT_EQ(stopped.exitCode, 0) << stopped.err;
    EXPECT_EQ(stopped.out, "no solution found: the search was stopped by its limits\n");
    EXPECT_NE(stopped.err.find("搜索超出上限"), std::string::npos) << stopped.err;

    auto left = Slidekit("solve blocks --json --exit left '260 723'");
    ASSERT_EQ(left.exitCode, 0) << left.err;
    EXPECT_EQ(nlohmann::json::parse(left.out), nlohmann::json::parse(R"({"moveCount": 0, "moves": []})"));
}

TEST(SolveCommand, FileOfBoardsGivesOneLinePerBoardInOrder) {
    TempDir tmp;
    auto file = tmp.Write("pack.txt", "# level pack\nBCDDE.BCF.EGB.FAAGHHHI.G..JIKKLLJMM.\n\n260,723\n");
    auto run = Slidekit("solve blocks --json --file " + ShellQuote(file.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["moveCount"], 51);
    EXPECT_EQ(lines[0]["moves"].size(), 51u);
    EXPECT_EQ(lines[1]["moveCount"], 1);
}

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
                          Case{"solve tiles '1 2 3'", "square"},
                          Case{"solve tiles '1 1 3 0'", "twice"},
                          Case{"solve tiles --random 1", "order from 2"},
                          Case{"solve tiles '4 1 3 7 2 6 5 8 0' --seed 3", "--random"}}) {
        auto run = Slidekit(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args;
    }
}

TEST(SolveCommand, TilesPrintTheLayoutAndItsMinimum) {
    auto text = Slidekit("solve tiles '4 1 3 7 2 6 5 8 0'");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "4 1 3 7 2 6 5 8 0\n8 moves\n");

    auto json = Slidekit("solve tiles --json '2 1 3 0'");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({"layout": [2, 1, 3, 0], "minMoves": null})"));

    // A search cut short by the time limit is not reported as having no solution.
    auto stopped = Slidekit("solve tiles --random 5 --seed 1 --time-limit 1");
    ASSERT_EQ(stopped.exitCode, 0) << stopped.err;
    EXPECT_NE(stopped.out.find("\nno minimum found: the search was stopped by its limits\n"), std::string::npos)
        << stopped.out;
    EXPECT_NE(stopped.err.find("搜索超出上限"), std::string::npos) << stopped.err;
    auto unsolvable = Slidekit("solve tiles '2 1 3 0'");
    EXPECT_EQ(unsolvable.out, "2 1 3 0\nno solution within 100 moves\n");

    auto first = Slidekit("solve tiles --random 3 --seed 12 --json");
    auto again = Slidekit("solve tiles --random 3 --seed 12 --json");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, again.out);
    auto result = nlohmann::json::parse(first.out);
    EXPECT_EQ(result["layout"].size(), 9u);
    EXPECT_TRUE(result["minMoves"].is_number());
}

}  // namespace
}  // namespace slidekit::testing

namespace slidekit::testing {
namespace {

TEST(SolveCommand, DemoGameSolvesALevelAndATilePuzzleFromItsScript) {
    auto run = Slidekit("run examples/demo --frames 30");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("demo: sliding-block level solved in 2 moves\n"
                           "demo: move 1 (4,2) -> (4,4)\n"
                           "demo: move 2 (1,3) -> (5,3)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(", 找到最小步数"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace slidekit::testing
