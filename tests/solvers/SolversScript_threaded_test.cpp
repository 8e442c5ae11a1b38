// The solvers as scripts use them: real Lua, the real dispatcher.
#include <gtest/gtest.h>

#include <string>

#include "core/modules/ThreadManager.h"
#include "script/ScriptEnv.h"
#include "script/wrap_Script.h"
#include "solvers/AISystem.h"
#include "solvers/wrap_Solvers.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/ScriptFixture.h"
#include "support/Ticking.h"

namespace slidekit::solvers {
namespace {

using script::ScriptValues;

// The members are built in the order log, dispatcher, lua and go in reverse, so the log already
// captures while the script modules open, and the dispatcher outlives the Lua state.
class SolversScriptTest : public slidekit::testing::FreshProcessTest {
protected:
    // The body runs after the members are built, so the solver instance gets a pointer to a
    // finished dispatcher.
    SolversScriptTest() { AISystem::GetInstance().SetThreadManager(&dispatcher); }
    // The order is wait, reset, close. The tick passed to the wait is empty, so this loop calls no
    // OnUpdate and only gives the search threads time to end.
    ~SolversScriptTest() override {
        // Let outstanding searches finish before the dispatcher goes.
        slidekit::testing::TickUntil([] {}, [] { return core::ThreadManager::NumThreads() == 0; });
        ResetProcess();  // drops the dispatcher before it goes
        lua.Close();
    }
    ScriptValues Run(const std::string& chunk) { return lua.Run(chunk); }
    std::string RunText(const std::string& chunk) { return lua.RunText(chunk); }
    std::string ErrorOf(const std::string& chunk) { return lua.ErrorOf(chunk); }
    // Ticks the dispatcher until the script's global `done` is true (ten seconds at most).
    void TickUntilDone() {
        // Comparing with true gives a boolean even while `done` is still nil, which std::get<bool>
        // needs.
        ASSERT_TRUE(slidekit::testing::TickUntil([&] { dispatcher.OnUpdate(); },
                                                 [&] { return std::get<bool>(Run("return done == true")[0]); }));
    }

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

// The first search has an owner, so the callback gets that owner and then the steps. The expected
// text reads in order: the block at 4,2 moves to 4,4, then the one at 1,3 moves to 5,3.
TEST_F(SolversScriptTest, FindCallsBackWithTheOwnerAndTheStepTable) {
    Run(SHOW_STEPS);
    Run(R"lua(
        level = {name = "level 2"}
        function level.onFind(self, steps) result = self.name .. ": " .. show(steps); done = true end
        AISystem.GetInstance():Find({3670276, 723, 2204}, 2, 7, level, level.onFind)
    )lua");
    TickUntilDone();
    EXPECT_EQ(RunText("return result"), "level 2: 4,2>4,4;1,3>5,3");

    // `done` is still true from the first search and must be cleared, or the wait would end at
    // once. The keys are written in reverse to show that the key, not the writing order, places an
    // entry. With a nil owner the callback gets the steps as its first argument.
    Run(R"lua(
        done = false
        AISystem.GetInstance():Find({[2] = 723, [1] = 260}, 2, 100, nil, function(steps) result = show(steps); done = true end)
    )lua");
    TickUntilDone();
    EXPECT_EQ(RunText("return result"), "1,3>5,3");
    // A script may also make its own solver.
    EXPECT_TRUE(std::get<bool>(Run("local own = AISystem.New(); own:Reset(); return own ~= AISystem.GetInstance()")[0]));
}

// A rejected board must still call back, with zero steps, so a script waiting for its result can
// go on.
TEST_F(SolversScriptTest, BadBoardTablesGiveTheEmptyTableAndAnErrorLine) {
    Run(SHOW_STEPS);
    struct Case {
        const char* board;
        const char* reason;
    };
    // The first three tables fail on the type of a value or a key. The last holds integers only,
    // but 260 goes with the single block 723, as in the test above, so adding 2204 makes the board
    // disagree with its first entry.
    for (const Case& c : {Case{"{260, 723.5}", "key 2 is not an integer (number)"},
                          Case{"{260, '723'}", "key 2 is not an integer (string)"},
                          Case{"{260, x = 723}", "a key of the table is not an integer"},
                          Case{"{260, 723, 2204}", "does not match"}}) {
        // The log keeps the lines of earlier cases, so each case counts from here and must add
        // exactly one error.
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
    // A wrong argument type raises a Lua error instead of calling back. The colon call passes the
    // solver as argument 1, which makes the target argument 3.
    EXPECT_NE(ErrorOf("AISystem.GetInstance():Find({260, 723}, 'right', 100, nil, nil)").find("argument 3 (outLocation)"),
              std::string::npos);
}

// The same nine tiles are searched with two limits: the node found under 100 has layer 8, so a
// limit of 7 is too low and gives nil.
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
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(std::get<std::int64_t>(values[0]), 4);
    EXPECT_EQ(std::get<std::int64_t>(values[1]), 0);
    EXPECT_EQ(std::get<std::int64_t>(values[2]), 8);
    EXPECT_EQ(std::get<std::int64_t>(values[3]), 3);
    EXPECT_EQ(std::get<std::int64_t>(values[4]), 8);
    EXPECT_EQ(std::get<std::int64_t>(values[5]), 9);
    EXPECT_TRUE(std::get<bool>(values[6]));
    EXPECT_TRUE(std::get<bool>(values[7]));
    EXPECT_TRUE(std::get<bool>(values[8]));
    // Both failed searches returned nil, but only the table holding 'x' counts as an error.
    auto errors = log->Messages(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("数字方块数据无效！！！"), std::string::npos);

    Run("NumberBlockAISystem.Instance:BuildResolvedDataAndFindMinMoves(3)");
    // The list covers the whole test, so a size of one also shows that the calls above wrote no
    // Info line.
    auto lines = log->Messages(platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("数据", 0), 0u);
    EXPECT_NE(lines[0].find(", 找到最小步数"), std::string::npos);
}

}  // namespace
}  // namespace slidekit::solvers
