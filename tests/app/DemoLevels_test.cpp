// The demo's shipped levels are what the level list promises: every board is
// readable and solvable in exactly the fewest moves stored with it, and each
// kind gets harder (never easier) from level to level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/Sqlite.h"
#include "solvers/AISystem.h"
#include "solvers/BoardText.h"
#include "solvers/NumberBlockAISystem.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// The command every run in this test starts with. SLIDEKIT_EXE has to be defined by the build as
// something a string can be made from, or the test does not compile.
const std::string EXE = SLIDEKIT_EXE;

// One row of the levels table. PackedLevels fills it by position, so the order of the fields must
// stay the order of the columns in its SELECT.
struct Level {
    long long id;
    std::string kind;
    int size;
    std::string board;
    int minMoves;
};

// The levels table of the packed game's seed database, in play order.
std::vector<Level> PackedLevels(const TempDir& tmp) {
    // The path examples/demo is relative, so the test has to be started in the folder that holds
    // examples.
    auto pack = RunProgram(EXE + " pack examples/demo " + ShellQuote((tmp / "out").string()));
    // An ASSERT cannot stand here: it returns without a value, and this function returns a vector.
    EXPECT_EQ(pack.exitCode, 0) << pack.err;
    persistence::SqliteConnection db((tmp / "out" / "StreamingAssets" / "levelsData.db").string());
    db.Open();
    auto reader = db.CreateCommand("SELECT id, kind, size, board, minMoves FROM levels ORDER BY id")->ExecuteReader();
    std::vector<Level> levels;
    while (reader->Read())
        levels.push_back({reader->GetInt64(0), reader->GetString(1), reader->GetInt32(2), reader->GetString(3),
                          reader->GetInt32(4)});
    return levels;
}

TEST(DemoLevels, EveryLevelIsSolvedInItsStoredFewestMovesAndKindsGetHarder) {
    TempDir tmp;
    const auto levels = PackedLevels(tmp);
    int blocks = 0, tiles = 0, lastBlockMoves = 0;
    // Pairs compare by order first and by moves only when the orders are equal, so {3, 20} may be
    // followed by {4, 5} but not by {3, 19}.
    std::pair<int, int> lastTile{0, 0};  // order, then fewest moves
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        SCOPED_TRACE("level " + std::to_string(level.id) + " " + level.board);
        EXPECT_EQ(level.id, static_cast<long long>(i + 1)) << "ids run from 1 without gaps";
        EXPECT_GT(level.minMoves, 0) << "a level solved as given is no puzzle";
        std::string error;
        if (level.kind == "blocks") {
            ++blocks;
            EXPECT_EQ(level.size, 6);
            auto board = solvers::ParseBlockBoard(level.board, error);
            // Fatal, because the next step dereferences the board; the parser's error text says
            // what was wrong.
            ASSERT_TRUE(board) << error;
            auto steps = solvers::AISystem::GetInstance().FindPerfectSteps(*board, 2);
            // One step of the solution counts as one move, so the length of the list must be the
            // stored number.
            EXPECT_EQ(static_cast<int>(steps.size()), level.minMoves);
            // Equal numbers may follow each other: 3 after 3 passes, 2 after 3 fails.
            EXPECT_GE(level.minMoves, lastBlockMoves);
            lastBlockMoves = level.minMoves;
        } else {
            // Any kind other than blocks and tiles ends the test here.
            ASSERT_EQ(level.kind, "tiles");
            ++tiles;
            auto layout = solvers::ParseTiles(level.board, error);
            ASSERT_TRUE(layout) << error;
            // The size is the side of the square, so a level of order 4 needs 16 entries.
            EXPECT_EQ(static_cast<int>(layout->size()), level.size * level.size);
            auto node = solvers::NumberBlockAISystem::Instance().FindPerfectSteps(*layout, 100);
            ASSERT_TRUE(node) << "unsolvable";
            // The solver returns a node rather than a list of steps; its layer is what is compared
            // with the stored moves.
            EXPECT_EQ(node->layer, level.minMoves);
            EXPECT_GE(std::make_pair(level.size, level.minMoves), lastTile);
            lastTile = {level.size, level.minMoves};
        }
    }
    // The lower bounds also catch an empty table, for which the loop above would check nothing and
    // pass.
    EXPECT_GE(blocks, 40);
    EXPECT_GE(tiles, 20);
    // The tile levels never step down in order, so the last one seen has the largest.
    EXPECT_EQ(lastTile.first, 4) << "the hardest tile levels are of order 4";
}

}  // namespace
}  // namespace slidekit::testing
