// Solver answers in a game run headless: a Hint button that asks the tile solver
// for the next move and plays it, driven by an --input timeline. Simulated frames
// wait for the workers, so the same input gives the same frames on any machine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The JSON log lines of the game's own messages about hints and searches.
std::string GameLines(const std::string& log) {
    std::string kept;
    const std::regex line("\\{\"frame\":[0-9]+,\"level\":\"info\",\"message\":\"(hint|blocks|solved)[^\n]*");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        kept += it->str() + "\n";
    return kept;
}

// The frames of the JSON log lines whose message starts with `prefix`, in order.
std::vector<int> FramesOf(const std::string& log, const std::string& prefix) {
    std::vector<int> frames;
    const std::regex line("\\{\"frame\":([0-9]+),\"level\":\"info\",\"message\":\"" + prefix);
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        frames.push_back(std::stoi((*it)[1]));
    return frames;
}

// 400 x 400 with a Hint button at (100, 300). A press asks for the minimum of the
// board and plays the first move of the answer; each answer asks again until the
// board is solved, so one press plays the whole solution, one move per answer.
// Beside it a chain of sliding-block searches runs from the first frame.
void WriteHintGame(const TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [400, 400]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/UI/Board.prefab",
              R"({"name": "Board", "rectTransform": {"overlayRoot": true},
                  "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}], "children": [
                  {"name": "@Hint", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [160, 60],
                   "anchoredPosition": [100, 300]}, "components": [{"kind": "Image"}, {"kind": "Button"}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
View = {}
local board = {8, 6, 7, 2, 5, 4, 3, 0, 1}
local hints, blocks = 0, 0
local function askHint()
  NumberBlockAISystem.Instance:FindMinMovesAsync(board, function(minMoves, steps)
    if minMoves == 0 then print("solved after " .. hints .. " hints") return end
    local s = steps[1]
    board[s.to], board[s.from] = s.tile, 0
    hints = hints + 1
    print("hint " .. hints .. ": tile " .. s.tile .. ", " .. minMoves .. " moves left")
    askHint()
  end)
end
local function nextBlocks()
  AISystem.GetInstance():Find({3670276, 723, 2204}, 2, 100, nil, function(steps)
    blocks = blocks + 1
    print("blocks " .. blocks .. ": " .. #steps .. " moves")
    if blocks < 40 then nextBlocks() end
  end)
end
function View:OnClick_Hint() print("hint pressed") askHint() end
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Board", function(root)
    local behaviour = root:GetComponent("LuaBehaviour")
    behaviour:BindScript(View)
    behaviour:BindSceneObject()
    behaviour:SetAllButtonEvent()
    nextBlocks()
  end)
end
)");
    tmp.Write("taps.txt", "30 down 100 300\n30 up 100 300\n");
}

TEST(SolverHints, OnePressPlaysTheSolutionOneAnswerPerFrameTheSameInEveryRun) {
    TempDir tmp;
    WriteHintGame(tmp);
    const auto q = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string log = "log" + std::to_string(run) + ".jsonl";
        auto r = Slidekit("run " + q("game") + " --data-dir " + q("data") + " --frames 90 --input " + q("taps.txt") +
                          " --log-json " + q(log));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        logs[run] = ReadAll(tmp / log);
    }
    const std::string& log = logs[0];
    // The farthest 3x3 layout: 31 moves, played one per frame from the press on.
    const auto pressed = FramesOf(log, "hint pressed");
    ASSERT_EQ(pressed.size(), 1u) << log;
    const auto hints = FramesOf(log, "hint [0-9]+: ");
    ASSERT_EQ(hints.size(), 31u) << log;
    EXPECT_NE(log.find("\"hint 1: tile "), std::string::npos);
    EXPECT_NE(log.find(", 31 moves left\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"hint 31: tile "), std::string::npos);
    EXPECT_NE(log.find(", 1 moves left\""), std::string::npos) << log;
    const auto solved = FramesOf(log, "solved after 31 hints");
    ASSERT_EQ(solved.size(), 1u) << log;
    EXPECT_LE(hints.front() - pressed.front(), 1);
    for (std::size_t k = 1; k < hints.size(); ++k) EXPECT_EQ(hints[k], hints[k - 1] + 1) << log;
    EXPECT_EQ(solved.front(), hints.back() + 1);
    // The sliding-block chain from the first frames: forty answers on forty frames in a row.
    const auto blocks = FramesOf(log, "blocks [0-9]+: 2 moves");
    ASSERT_EQ(blocks.size(), 40u) << log;
    for (std::size_t k = 1; k < blocks.size(); ++k) EXPECT_EQ(blocks[k], blocks[k - 1] + 1) << log;
    EXPECT_EQ(GameLines(logs[1]), GameLines(logs[0])) << "the same input gives the same frames";
}

}  // namespace
}  // namespace slidekit::testing
