// The solvers as scripts use them: real Lua, the real dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/modules/ThreadManager.h"
#include "script/ScriptEnv.h"
#include "script/wrap_Script.h"
#include "solvers/AISystem.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/wrap_Solvers.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/ScriptFixture.h"
#include "support/Ticking.h"

namespace slidekit::solvers {
namespace {

using script::ScriptValues;

// Fixture that runs Lua chunks against the two solver singletons, both wired to a dispatcher the
// test ticks by hand. A chunk starts a search and sets the global `done` in its callback, the test
// ticks until it sees that, then reads other globals such as `result` back. Globals outlive a
// chunk, so helpers like `show` need loading once per test, and `done` must be set to false again
// before another wait.
class SolversScriptTest : public slidekit::testing::FreshProcessTest {
protected:
    // The singletons are process-wide while the dispatcher belongs to one test, so each test
    // points them at its own.
    SolversScriptTest() {
        AISystem::GetInstance().SetThreadManager(&dispatcher);
        NumberBlockAISystem::Instance().SetThreadManager(&dispatcher);
    }
    // The tick passed here is empty on purpose: without OnUpdate no callback is delivered, so a
    // script whose callback starts the next search cannot keep the thread count up while this
    // waits for zero.
    ~SolversScriptTest() override {
        // Let outstanding searches finish before the dispatcher goes.
        slidekit::testing::TickUntil([] {}, [] { return core::ThreadManager::NumThreads() == 0; });
        ResetProcess();  // drops the dispatcher before it goes
        // Closed here in the body, while the dispatcher and the log, which are members, still
        // exist.
        lua.Close();
    }
    ScriptValues Run(const std::string& chunk) { return lua.Run(chunk); }
    std::string RunText(const std::string& chunk) { return lua.RunText(chunk); }
    std::string ErrorOf(const std::string& chunk) { return lua.ErrorOf(chunk); }
    // Ticks the dispatcher until the script's global `done` is true (ten seconds at most).
    void TickUntilDone() {
        // Comparing with true turns an unset `done` (nil) into false, so the get<bool> holds
        // before the callback has run. A timeout fails the test but returns only from this helper;
        // the caller goes on to its next line.
        ASSERT_TRUE(slidekit::testing::TickUntil([&] { dispatcher.OnUpdate(); },
                                                 [&] { return std::get<bool>(Run("return done == true")[0]); }));
    }

    // Members are destroyed in reverse order, so the log outlives both the dispatcher and the Lua
    // state.
    slidekit::testing::LogCapture log;
    core::ThreadManager dispatcher;
    slidekit::testing::ScriptFixture lua{{script::OpenModules, OpenSolvers}};
};

// Steps as "nowX,nowY>nextX,nextY;..." for comparisons.
const char* SHOW_STEPS = R"lua(
    function show(steps)
        local parts = {}
        for k = 1, #steps do
            local s = steps[k]
            parts[k] = s.nowX .. "," .. s.nowY .. ">" .. s.nextX .. "," .. s.nextY
        end
        return table.concat(parts, ";")
    end
)lua";

// The first number of a board is the mask of covered cells, the rest are blocks. 260 has the two
// bits of block 723; 3670276 is 260 plus three more bits for 2204. That second block stands in the
// lead's way, so the answer first moves it from 4,2 to 4,4 and then slides the lead from 1,3 to
// 5,3.
TEST_F(SolversScriptTest, FindCallsBackWithTheOwnerAndTheStepTable) {
    Run(SHOW_STEPS);
    Run(R"lua(
        level = {name = "level 2"}
        function level.onFind(self, steps) result = self.name .. ": " .. show(steps); done = true end
        AISystem.GetInstance():Find({3670276, 723, 2204}, 2, 7, level, level.onFind)
    )lua");
    TickUntilDone();
    EXPECT_EQ(RunText("return result"), "level 2: 4,2>4,4;1,3>5,3");

    // The keys are written out of order to show that the board is read by key. With a nil owner
    // the callback gets the steps as its first argument instead of self.
    Run(R"lua(
        done = false
        AISystem.GetInstance():Find({[2] = 723, [1] = 260}, 2, 100, nil, function(steps) result = show(steps); done = true end)
    )lua");
    TickUntilDone();
    EXPECT_EQ(RunText("return result"), "1,3>5,3");
    // A script may also make its own solver.
    EXPECT_TRUE(std::get<bool>(Run("local own = AISystem.New(); own:Reset(); return own ~= AISystem.GetInstance()")[0]));
}

// Bad content in the table is not a Lua error: the callback still comes, with no steps, so a
// waiting script is not left hanging. In the last case the mask 260 covers block 723 alone and
// lacks the cells of 2204.
TEST_F(SolversScriptTest, BadBoardTablesGiveTheEmptyTableAndAnErrorLine) {
    Run(SHOW_STEPS);
    struct Case {
        const char* board;
        const char* reason;
    };
    for (const Case& c : {Case{"{260, 723.5}", "key 2 is not an integer (number)"},
                          Case{"{260, '723'}", "key 2 is not an integer (string)"},
                          Case{"{260, x = 723}", "a key of the table is not an integer"},
                          Case{"{260, 723, 2204}", "does not match"}}) {
        // The log keeps the lines of earlier cases, so each case is measured against the count
        // before it.
        auto before = log->Messages(platform::LogLevel::Error).size();
        Run(std::string("done = false; AISystem.GetInstance():Find(") + c.board +
            ", 2, 100, nil, function(steps) result = #steps; done = true end)");
        TickUntilDone();
        EXPECT_EQ(std::get<std::int64_t>(Run("return result")[0]), 0) << c.board;
        auto errors = log->Messages(platform::LogLevel::Error);
        ASSERT_EQ(errors.size(), before + 1) << c.board;
        EXPECT_NE(errors.back().find("棋盘数据无效！！！"), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find(c.reason), std::string::npos) << errors.back();
    }
    // An argument of the wrong type does raise a Lua error. The position counts self, which the
    // colon call passes as argument 1, so the board is 2 and outLocation 3.
    EXPECT_NE(ErrorOf("AISystem.GetInstance():Find({260, 723}, 'right', 100, nil, nil)").find("argument 3 (outLocation)"),
              std::string::npos);
}

// The 3x3 layout needs eight moves, so a limit of 100 finds a node at layer 8 and a limit of 7
// gives nil. The seed is fixed because the test expects the drawn order-2 layout to have its blank
// in the third cell.
TEST_F(SolversScriptTest, NumberTilesFromScripts) {
    auto values = Run(R"lua(
        local tiles = NumberBlockAISystem.Instance
        tiles:SetSeed(5)
        local layout = tiles:BuildResolvedData(2)
        local node = tiles:FindPerfectSteps({4, 1, 3, 7, 2, 6, 5, 8, 0}, 100)
        local none = tiles:FindPerfectSteps({4, 1, 3, 7, 2, 6, 5, 8, 0}, 7)
        local bad = tiles:FindPerfectSteps({1, 2, 'x', 0}, 100)
        return #layout, layout[3], node.layer, node.order, node.emptyIndex, #node.data, none == nil, bad == nil,
               NumberBlockAISystem.Instance == tiles
    )lua");
    // Fatal, since the lines below index up to values[8].
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(std::get<std::int64_t>(values[0]), 4);
    EXPECT_EQ(std::get<std::int64_t>(values[1]), 0);
    EXPECT_EQ(std::get<std::int64_t>(values[2]), 8);
    EXPECT_EQ(std::get<std::int64_t>(values[3]), 3);
    // Counted from zero, unlike Lua's keys: the blank is in the ninth cell.
    EXPECT_EQ(std::get<std::int64_t>(values[4]), 8);
    EXPECT_EQ(std::get<std::int64_t>(values[5]), 9);
    EXPECT_TRUE(std::get<bool>(values[6]));
    EXPECT_TRUE(std::get<bool>(values[7]));
    EXPECT_TRUE(std::get<bool>(values[8]));
    auto errors = log->Messages(platform::LogLevel::Error);
    // Only the table with 'x' logs an error; running out of moves at the limit of 7 gives nil
    // silently.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("数字方块数据无效！！！"), std::string::npos);

    Run("NumberBlockAISystem.Instance:BuildResolvedDataAndFindMinMoves(3)");
    auto lines = log->Messages(platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(lines[0].rfind("数据", 0), 0u);
    EXPECT_NE(lines[0].find(", 找到最小步数"), std::string::npos);
}

// Plays a tile answer's steps on the layout in Lua, the way a hint would: each step
// must move its tile from a cell next to the blank into it; "ok <count>" when the
// steps end on the solved layout.
const char* PLAY_TILES = R"lua(
    function play(layout, minMoves, steps)
        local board = {}
        for i = 1, #layout do board[i] = layout[i] end
        local side = math.floor(math.sqrt(#board) + 0.5)
        for k = 1, #steps do
            local s = steps[k]
            if board[s.to] ~= 0 or board[s.from] ~= s.tile then return "bad step " .. k end
            local near = math.abs(s.from - s.to)
            if not (near == side or (near == 1 and (s.from - 1) // side == (s.to - 1) // side)) then
                return "far step " .. k
            end
            board[s.to], board[s.from] = s.tile, 0
        end
        for i = 1, #board - 1 do if board[i] ~= i then return "not solved" end end
        return "ok " .. tostring(minMoves) .. " " .. #steps
    end
)lua";

// The expected text holds the reported minimum and then the number of steps played, and both must
// agree. In {1, 2, 0, 3} one step, tile 3 from cell 4 to cell 3, solves it: "ok 1 1". The solved
// layout gives zero moves and an empty step table.
TEST_F(SolversScriptTest, FindMinMovesAsyncCallsBackWithTheMinimumAndPlayableSteps) {
    Run(PLAY_TILES);
    // Order 4 with the Manhattan estimate alone: building the pattern databases would
    // take longer than the test waits under a sanitizer (their searches are tested apart).
    NumberBlockAISystem::Instance().SetLimits({.maxTableBytes = 0});
    struct Case {
        const char* layout;
        const char* expected;
    };
    // The worked example, the solved layout, an order-2 layout with the blank inside,
    // and an order-4 layout.
    for (const Case& c : {Case{"{4, 1, 3, 7, 2, 6, 5, 8, 0}", "ok 8 8"}, Case{"{1, 2, 3, 0}", "ok 0 0"},
                          Case{"{1, 2, 0, 3}", "ok 1 1"},
                          Case{"{5, 1, 2, 3, 9, 6, 7, 4, 13, 10, 11, 8, 14, 15, 12, 0}", "ok 12 12"}}) {
        Run(std::string("done = false; layout = ") + c.layout + R"lua(
            level = {name = "tiles"}
            NumberBlockAISystem.Instance:FindMinMovesAsync(layout, level, function(self, minMoves, steps)
                result = self.name .. " " .. play(layout, minMoves, steps); done = true
            end)
        )lua");
        TickUntilDone();
        EXPECT_EQ(RunText("return result"), std::string("tiles ") + c.expected) << c.layout;
    }
    // Without an owner the callback gets the answer alone.
    Run(R"lua(
        done = false; layout = {4, 1, 3, 7, 2, 6, 5, 8, 0}
        NumberBlockAISystem.Instance:FindMinMovesAsync(layout, function(minMoves, steps)
            result = play(layout, minMoves, steps); done = true
        end)
    )lua");
    TickUntilDone();
    EXPECT_EQ(RunText("return result"), "ok 8 8");
    EXPECT_TRUE(log->Messages(platform::LogLevel::Error).empty());
}

// In every case the callback gets nil for the minimum but still a table for the steps, so `#steps`
// is valid.
TEST_F(SolversScriptTest, FindMinMovesAsyncAnswersBadAndUnsolvableLayoutsWithNil) {
    struct Case {
        const char* layout;
        const char* error;  // in the error line, or "" for none
    };
    // The first layout is well formed but has one pair swapped with the blank at home, which no
    // moves can undo, so it logs nothing. In Lua 2^40 is a float with a whole value; it is turned
    // down for its range, not its type.
    for (const Case& c : {Case{"{2, 1, 3, 4, 5, 6, 7, 8, 0}", ""}, Case{"{1, 2, 3, 3}", "tile 3 appears twice"},
                          Case{"{1, 2, 'x', 0}", "is not an integer (string)"}, Case{"{1, 2, 3}", "do not make a square"},
                          Case{"{1, 2, 3, 2^40}", "is not a 32-bit integer"}}) {
        auto before = log->Messages(platform::LogLevel::Error).size();
        Run(std::string("done = false; NumberBlockAISystem.Instance:FindMinMovesAsync(") + c.layout +
            ", nil, function(minMoves, steps) result = tostring(minMoves) .. ' ' .. #steps; done = true end)");
        TickUntilDone();
        EXPECT_EQ(RunText("return result"), "nil 0") << c.layout;
        auto errors = log->Messages(platform::LogLevel::Error);
        // Leaves before errors.back(), as the log may be empty here.
        if (*c.error == '\0') {
            EXPECT_EQ(errors.size(), before) << c.layout;
            continue;
        }
        ASSERT_EQ(errors.size(), before + 1) << c.layout;
        EXPECT_NE(errors.back().find("NumberBlockAISystem.FindMinMovesAsync: 数字方块数据无效！！！"), std::string::npos)
            << errors.back();
        EXPECT_NE(errors.back().find(c.error), std::string::npos) << errors.back();
    }
    EXPECT_NE(ErrorOf("NumberBlockAISystem.Instance:FindMinMovesAsync('1 2 3 0', nil, nil)").find("argument 2 (layout)"),
              std::string::npos);
    EXPECT_NE(ErrorOf("NumberBlockAISystem.Instance:FindMinMovesAsync({1, 2, 3, 0}, {}, 5)").find("argument 4 (onFind)"),
              std::string::npos);
}

// Searches started together each reach their own callback, whatever order the
// workers end in.
TEST_F(SolversScriptTest, OverlappingTileSearchesEachAnswerTheirOwnCallback) {
    NumberBlockAISystem ai;
    ai.SetThreadManager(&dispatcher);
    // A fixed seed draws the same twelve layouts on each run.
    ai.SetSeed(11);
    std::vector<std::vector<int>> layouts;
    std::vector<int> expected, answered;
    for (int i = 0; i < 12; ++i) {
        layouts.push_back(ai.DrawLayout(3));
        // The blocking search supplies the reference answer. Its result is dereferenced unchecked,
        // which relies on the limit: a solvable 3x3 layout needs at most 31 moves, well under 100.
        expected.push_back(ai.FindPerfectSteps(layouts.back(), 100)->layer);
    }
    // -2 marks a slot with no answer yet, as no move count is negative; the wait below ends when
    // none is left.
    answered.assign(layouts.size(), -2);
    // The index is captured by value so each callback keeps its own slot, while `answered` is
    // shared by reference and has its full size before the first search starts.
    for (std::size_t i = 0; i < layouts.size(); ++i)
        ai.FindMinMovesAsync(layouts[i], [&answered, i](const NumberBlockAISystem::MinMovesAnswer& answer) {
            answered[i] = answer.minMoves;
        });
    ASSERT_TRUE(slidekit::testing::TickUntil([&] { dispatcher.OnUpdate(); },
                                             [&] { return std::count(answered.begin(), answered.end(), -2) == 0; }));
    EXPECT_EQ(answered, expected);
}

// With ticks that wait for workers (simulated frames), a chain of searches, each
// started by the answer to the one before, gets exactly one answer per tick
// however slow the machine: the frames an input replay sees do not depend on it.
TEST_F(SolversScriptTest, TicksThatAwaitWorkersAnswerAChainOfSearchesOnePerTick) {
    // Set before the first tick, so that each OnUpdate below waits for the searches in flight.
    core::ThreadManager::awaitWorkersAtTick = true;
    // A counter rises only when the answer is right (two steps, or eight moves), so the totals
    // check results as well as pace. Each callback starts the next search, so the chains have no
    // end of their own.
    Run(R"lua(
        blocks, tiles = 0, 0
        function nextBlocks() AISystem.GetInstance():Find({3670276, 723, 2204}, 2, 100, nil, function(steps)
            if #steps == 2 then blocks = blocks + 1 end; nextBlocks() end) end
        function nextTiles() NumberBlockAISystem.Instance:FindMinMovesAsync({4, 1, 3, 7, 2, 6, 5, 8, 0}, function(n)
            if n == 8 then tiles = tiles + 1 end; nextTiles() end) end
        nextBlocks(); nextTiles()
    )lua");
    // Tick 1 delivers the two searches started by the chunk and starts the second pair, giving "1
    // 1"; tick 40 must give "40 40". A late answer would leave a counter behind, and two in one
    // tick would put it ahead.
    for (int tick = 1; tick <= 40; ++tick) {
        dispatcher.OnUpdate();
        ASSERT_EQ(RunText("return blocks .. ' ' .. tiles"), std::to_string(tick) + " " + std::to_string(tick));
    }
    // The flag is static, so it would otherwise stay on for dispatchers made later.
    core::ThreadManager::awaitWorkersAtTick = false;
}

}  // namespace
}  // namespace slidekit::solvers
