#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BlockTranscription.h"
#include "RandomBoards.h"
#include "support/LogCapture.h"
#include "solvers/AISystem.h"
#include "solvers/BlockBoard.h"
#include "solvers/BoardText.h"
#include "solvers/SlidingBlockSearch.h"

namespace slidekit::solvers {
namespace {

using Steps = std::vector<BlockStep>;

TEST(BlockBoardTest, WordsFollowTheBitLayout) {
    // The length sits in bits 3 to 5, y in bits 6 to 8 and x in bits 9 to 11, with the flags
    // below. For 2204 that is 4 * 512 + 2 * 64 + 3 * 8 + 4, where the 4 is the vertical flag.
    EXPECT_EQ(CompressBlock(1, 3, 2, true, false, true), 723);
    EXPECT_EQ(CompressBlock(4, 2, 3, false, true, false), 2204);
    int x, y, unit;
    bool horizontal, vertical, lead;
    UncompressBlock(2204, x, y, unit, horizontal, vertical, lead);
    EXPECT_EQ((std::vector<int>{x, y, unit, horizontal, vertical, lead}), (std::vector<int>{4, 2, 3, 0, 1, 0}));
    // Cell (x, y) is bit (x - 1) * 6 + (y - 1), so (1, 3) is bit 2 and (2, 3) is bit 8: 4 + 256 =
    // 260.
    EXPECT_TRUE(GetCellHasBlock(260, 1, 3));
    EXPECT_TRUE(GetCellHasBlock(260, 2, 3));
    EXPECT_FALSE(GetCellHasBlock(260, 3, 3));
    std::int64_t result = 0;
    // Clearing (2, 3) takes away 256 and leaves 4. Column 7 is off the board, so the next call
    // returns false and hands back the cells unchanged.
    EXPECT_TRUE(UpdateCell(260, 2, 3, true, result));
    EXPECT_EQ(result, 4);
    EXPECT_FALSE(UpdateCell(260, 7, 3, false, result));
    EXPECT_EQ(result, 260);
    EXPECT_EQ(BlockCells(UncompressBlock(723)), 260u);
    // The vertical block covers (4, 2) to (4, 4), bits 19 to 21, which is 3670016; with the lead's
    // 260 that makes 3670276.
    EXPECT_EQ(BlockCells(UncompressBlock(2204)) | 260u, 3670276u);
}

// `out` is the exit side, 1 left, 2 right, 3 up and 4 down, and `expect` limits the number of
// moves. A step is the block's old x and y, then its new x and y.
struct SolveCase {
    const char* name;
    std::vector<std::int64_t> board;
    int out;
    int expect;
    Steps steps;
};

// Square blocks: unit 2 with both flags at (1,1) covers (1,1),(1,2),(2,1),(2,2).
const std::int64_t SQUARE_LEAD = CompressBlock(1, 1, 2, true, true, true);
// Two cells in column 1 and the same two in column 2, six bits further up. Shifting the whole mask
// left by 2 moves the square up two rows, which one case relies on.
const std::int64_t SQUARE_CELLS = 0b11 | (0b11 << 6);

class AISystemSolveTest : public ::testing::TestWithParam<SolveCase> {};

// An empty step list can mean already solved, unsolvable or cut off by `expect`, and the cases
// cover all three. Both solvers must return the same list, and no error may be logged.
TEST_P(AISystemSolveTest, GivesTheShortestMovesInSuccessorOrder) {
    const SolveCase& c = GetParam();
    slidekit::testing::LogCapture log;
    AISystem ai;
    EXPECT_EQ(ai.FindPerfectSteps(c.board, c.out, c.expect), c.steps);
    transcription::BlockSolver plain;
    EXPECT_EQ(plain.FindPerfectSteps(c.board, c.out, c.expect), c.steps);
    EXPECT_TRUE(log->Messages(platform::LogLevel::Error).empty());
}

// In the two-move case the vertical block goes up from y = 2 to y = 4 and then covers rows 4 to 6.
// One row up would still cover (4, 3), in the lead's path. The lead then slides to x = 5, where
// its two cells touch the right edge.
INSTANTIATE_TEST_SUITE_P(
    Boards, AISystemSolveTest,
    ::testing::Values(
        SolveCase{"LeadAloneSlidesToTheRightEdge", {260, 723}, 2, 100, {{1, 3, 5, 3}}},
        SolveCase{"VerticalBlockMovesOutOfTheWayFirst", {3670276, 723, 2204}, 2, 100, {{4, 2, 4, 4}, {1, 3, 5, 3}}},
        SolveCase{"LeadAtTheLeftEdgeWithExitLeftIsSolved", {260, 723}, 1, 100, {}},
        SolveCase{"VerticalLeadTouchingTheTopIsSolved",
                  {static_cast<std::int64_t>(0b111000ull << 12), CompressBlock(3, 4, 3, false, true, true)}, 3, 100, {}},
        SolveCase{"HorizontalLeadCannotLeaveUpwards", {260, 723}, 3, 100, {}},
        SolveCase{"ExpectZeroTestsOnlyTheStart", {260, 723}, 2, 0, {}},
        SolveCase{"NegativeExpectSearchesNothing", {260, 723}, 2, -1, {}},
        // A fixed cell at (2,3) blocks the lead from the start: no moves at all.
        SolveCase{"BlockedAtDistanceOneStopsTheDirection",
                  {static_cast<std::int64_t>(0b100ull | (0b100ull << 6) | (0b100ull << 12)),
                   CompressBlock(1, 3, 2, true, false, true), CompressBlock(3, 3, 1, false, false, false)},
                  2, 100, {}},
        SolveCase{"SquareLeadMovesDownToExitDown",
                  {static_cast<std::int64_t>(SQUARE_CELLS << 2), CompressBlock(1, 3, 2, true, true, true)}, 4, 100,
                  {{1, 3, 1, 1}}},
        SolveCase{"SquareLeadMovesUpAndRight", {SQUARE_CELLS, SQUARE_LEAD}, 2, 100, {{1, 1, 5, 1}}},
        SolveCase{"BoardWithoutBlocksHasNoMoves", {0}, 2, 100, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AISystemTest, SolutionLongerThanTheLimitIsNotFound) {
    // The 2-move example needs two generations.
    AISystem ai;
    // Starts as a value neither call should produce, so a search that forgot to write the outcome
    // would be noticed.
    auto outcome = SlidingBlockSearch::Outcome::LimitReached;
    EXPECT_TRUE(ai.FindPerfectSteps(std::vector<std::int64_t>{3670276, 723, 2204}, 2, 1, &outcome).empty());
    EXPECT_EQ(outcome, SlidingBlockSearch::Outcome::NotFound);
    EXPECT_EQ(ai.FindPerfectSteps(std::vector<std::int64_t>{3670276, 723, 2204}, 2, 2, &outcome).size(), 2u);
    EXPECT_EQ(outcome, SlidingBlockSearch::Outcome::Solved);
}

// Scaled down under sanitizers, where the plain search is many times slower.
int RandomBoardCount() {
    // The variable overrides both defaults below. Text that is not a number reads as 0; then no
    // board is compared and the check for solved boards at the end fails, since 0 is not greater
    // than 0.
    if (const char* env = std::getenv("SLIDEKIT_RANDOM_BOARDS")) return std::atoi(env);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 800;
#else
    return 4000;
#endif
}

TEST(AISystemTest, MatchesThePlainSearchOnRandomBoards) {
    std::mt19937 rng(20261222);
    SlidingBlockSearch fast;
    transcription::BlockSolver plain;
    int solved = 0;
    int compared = 0;
    const int boards = RandomBoardCount();
    while (compared < boards) {
        auto board = boards::RandomBoard(rng);
        ASSERT_EQ(CheckBoard(board), "") << compared;
        int out = std::uniform_int_distribution<int>(1, 4)(rng);
        // Every tenth compared board gets a generous limit of 100; the others draw 0 to 12, so
        // solutions that are just cut off are compared too.
        int expect = compared % 10 == 0 ? 100 : std::uniform_int_distribution<int>(0, 12)(rng);
        // Wide-open boards have hundreds of thousands of positions, too many for the plain search here.
        Steps actual = fast.Solve(board, static_cast<OutDirection>(out), expect, {.maxBoards = 2000});
        // A search stopped by maxBoards has no answer to compare. The board is dropped before the
        // plain search starts and does not count.
        if (fast.LastOutcome() == SlidingBlockSearch::Outcome::LimitReached) continue;
        ++compared;
        Steps expected = plain.FindPerfectSteps(board, out, expect);
        // Only boards that need at least one move count as solved; one whose lead already stands
        // at the exit gives an empty list.
        if (!expected.empty()) ++solved;
        ASSERT_EQ(actual, expected) << "board " << compared << " exit " << out << " expect " << expect;
    }
    // The generator must produce solvable boards, or the comparison proves little.
    EXPECT_GT(solved, boards / 10);
}

int Movers(const std::vector<std::int64_t>& board) {
    int movers = 0;
    // Word 0 is the occupancy, so blocks start at index 1. A block with neither flag is fixed and
    // is not counted, and one with both flags counts once.
    for (std::size_t i = 1; i < board.size(); ++i) {
        BlockFields f = UncompressBlock(board[i]);
        movers += f.horizontal || f.vertical;
    }
    return movers;
}

// Draws boards until `wanted` of them satisfy `keep` (given the fast search's
// answer and its search), comparing each kept one with the plain search; fails when too few turn up.
template <typename Keep>
void CompareOnRandomBoards(std::uint32_t seed, int wanted, Keep keep, int minBlocks, int maxBlocks, int longest,
                           std::size_t maxBoards, int mostSquares = 1) {
    std::mt19937 rng(seed);
    SlidingBlockSearch fast;
    transcription::BlockSolver plain;
    int compared = 0;
    for (int drawn = 0; compared < wanted; ++drawn) {
        ASSERT_LT(drawn, 2000 * wanted) << "the generator gives too few boards of the kind wanted";
        auto board = boards::RandomBoard(rng, minBlocks, maxBlocks, longest, mostSquares);
        ASSERT_EQ(CheckBoard(board), "");
        int out = std::uniform_int_distribution<int>(1, 4)(rng);
        Steps actual = fast.Solve(board, static_cast<OutDirection>(out), 100, {.maxBoards = maxBoards});
        if (fast.LastOutcome() == SlidingBlockSearch::Outcome::LimitReached || !keep(board, fast, actual)) continue;
        ++compared;
        ASSERT_EQ(actual, plain.FindPerfectSteps(board, out, 100)) << "board " << drawn << " exit " << out;
    }
}

TEST(AISystemTest, MatchesThePlainSearchOnCrowdedBoards) {
    // More than 21 one-axis movers do not fit one 64-bit key word.
    CompareOnRandomBoards(
        7, 150, [](const auto& board, const auto&, const Steps& steps) { return Movers(board) > 21 && !steps.empty(); },
        26, 36, 2, 20'000);
}

TEST(AISystemTest, MatchesThePlainSearchWhereTheClosedSetGrows) {
    // Past 16 384 boards the search grows its arrays and rehashes its closed set.
    CompareOnRandomBoards(
        3, 3,
        [](const auto&, const SlidingBlockSearch& fast, const Steps& steps) {
            return fast.BoardCount() > 20'000 && !steps.empty();
        },
        6, 14, 3, 60'000);
}

int Squares(const std::vector<std::int64_t>& board) {
    int squares = 0;
    for (std::size_t i = 1; i < board.size(); ++i) {
        BlockFields f = UncompressBlock(board[i]);
        squares += f.horizontal && f.vertical;
    }
    return squares;
}

TEST(AISystemTest, MatchesThePlainSearchOnBoardsWithSeveralSquares) {
    // A square slides on both axes across a band of rows or columns, so the moves
    // it blocks or frees differ from a one-axis block's.
    CompareOnRandomBoards(
        5, 150,
        [](const auto& board, const auto&, const Steps& steps) { return Squares(board) >= 2 && steps.size() >= 2; },
        4, 12, 4, 20'000, 4);
}

TEST(AISystemTest, MatchesThePlainSearchOnHardClassicCards) {
    // Long solutions through thousands of boards, where most children are known already.
    std::mt19937 rng(11);
    SlidingBlockSearch fast;
    transcription::BlockSolver plain;
    int compared = 0;
    for (int drawn = 0; compared < 12; ++drawn) {
        ASSERT_LT(drawn, 20'000) << "the generator gives too few hard cards";
        auto board = boards::RandomCard(rng);
        ASSERT_EQ(CheckBoard(board), "");
        Steps actual = fast.Solve(board, OutDirection::Right, 100, {.maxBoards = 50'000});
        // Asks for Solved outright, which drops unsolvable cards as well as those cut off at
        // 50,000 boards. Cards with fewer than 15 steps are skipped as too easy.
        if (fast.LastOutcome() != SlidingBlockSearch::Outcome::Solved || actual.size() < 15) continue;
        ++compared;
        ASSERT_EQ(actual, plain.FindPerfectSteps(board, static_cast<int>(OutDirection::Right), 100)) << "card " << drawn;
    }
}

// A horizontal lead block of length 2 at (leadX, leadY), the listed cells empty,
// and a one-cell block that moves every way on each other cell.
std::vector<std::int64_t> BoardOfSquares(int leadX, int leadY, std::vector<std::pair<int, int>> empty) {
    std::vector<std::int64_t> board{0, CompressBlock(leadX, leadY, 2, true, false, true)};
    for (int x = 1; x <= BOARD_SIZE; ++x)
        for (int y = 1; y <= BOARD_SIZE; ++y) {
            bool free = (y == leadY && (x == leadX || x == leadX + 1)) ||
                        std::find(empty.begin(), empty.end(), std::pair{x, y}) != empty.end();
            if (!free) board.push_back(CompressBlock(x, y, 1, true, true, false));
        }
    std::uint64_t cells = 0;
    for (std::size_t i = 1; i < board.size(); ++i) cells |= BlockCells(UncompressBlock(board[i]));
    board[0] = static_cast<std::int64_t>(cells);
    return board;
}

TEST(AISystemTest, BoardsPackedWithMovingSquaresNeedSeveralKeyWords) {
    struct Case {
        int leadX, leadY;
        std::vector<std::pair<int, int>> empty;
        Steps steps;
    };
    for (const Case& c : {
             // 30 squares: the one at (3,1) steps up out of the lead's way.
             Case{1, 1, {{3, 2}, {4, 1}, {5, 1}, {6, 1}}, {{3, 1, 3, 2}, {1, 1, 5, 1}}},
             // 31 squares: the lead's way is clear.
             Case{2, 1, {{4, 1}, {5, 1}, {6, 1}}, {{2, 1, 5, 1}}},
             // 32 squares, two ways each (more than 64 between them), through
             // hundreds of boards: the two free cells climb to the lead's row.
             Case{3, 3, {{6, 5}, {6, 6}}, {{6, 4, 6, 6}, {6, 3, 6, 5}, {5, 3, 6, 3}, {6, 3, 6, 4}, {3, 3, 5, 3}}},
         }) {
        auto board = BoardOfSquares(c.leadX, c.leadY, c.empty);
        ASSERT_EQ(CheckBoard(board), "");
        AISystem ai;
        EXPECT_EQ(ai.FindPerfectSteps(board, 2), c.steps) << board.size() - 2 << " squares";
        EXPECT_EQ(transcription::BlockSolver().FindPerfectSteps(board, 2, 100), c.steps);
    }
}

TEST(BlockTranscriptionTest, FollowsTheWorkedExamplesStepByStep) {
    using Pair = transcription::BlockSolver::Pair;
    using Board = std::vector<std::int64_t>;
    // One lead block: Left fails at once, Right 1 to 4 succeed, Up and Down need the vertical flag.
    auto moves = transcription::BlockSolver::GetBlockNextDatas(723, 260);
    ASSERT_TRUE(moves);
    std::vector<Pair> found;
    for (const auto& pair : *moves)
        if (pair) found.push_back(*pair);
    // Each pair is the new occupancy and the moved block word. One column to the right adds 512 to
    // the word and shifts the cells by six bits: 723 becomes 1235 and 260 becomes 16640. At x = 5
    // the occupancy no longer fits in 32 bits.
    EXPECT_EQ(found, (std::vector<Pair>{{16640, 1235}, {1064960, 1747}, {68157440, 2259}, {4362076160, 2771}}));
    // Five to the right would put the lead at x = 6 with its second cell off the board; one up is
    // refused because the block is horizontal only.
    EXPECT_FALSE(transcription::BlockSolver::MoveBlock(723, 2, 260, 5));
    EXPECT_FALSE(transcription::BlockSolver::MoveBlock(723, 3, 260, 1));

    // Two blocks: the lead's Right 2 would cover (4,3); the vertical block goes Up 1, Up 2, Down 1.
    transcription::BlockSolver plain;
    EXPECT_FALSE(transcription::BlockSolver::MoveBlock(723, 2, 3670276, 2));
    auto next = plain.GetBoardNextDatas({3670276, 723, 2204});
    ASSERT_TRUE(next);
    // Only one block word changes per board. One up adds 64, so 2204 becomes 2268, and one down
    // takes 64 off, giving 2140. The occupancy word changes along with it.
    EXPECT_EQ(*next, (std::vector<Board>{{3686656, 1235, 2204},
                                         {7340292, 723, 2268},
                                         {14680324, 723, 2332},
                                         {1835268, 723, 2140}}));
    // A board without block words yields no list at all rather than an empty one.
    EXPECT_FALSE(plain.GetBoardNextDatas({260}));

    // Keys: the block words' decimal texts, run together, without the occupancy word.
    EXPECT_EQ(plain.NodeToString({0, std::nullopt, {260, 723}}), "723");
    EXPECT_EQ(plain.NodeToString({0, std::nullopt, {0, 1235, 2259}}), "12352259");
}

struct BadBoard {
    const char* name;
    std::vector<std::int64_t> board;
    const char* reason;
};

// Adds nothing to the base class; it gives these cases a suite of their own, apart from the
// solvable boards.
class AISystemBadBoardTest : public ::testing::TestWithParam<BadBoard> {};

TEST_P(AISystemBadBoardTest, IsLoggedAndNotSearched) {
    const BadBoard& c = GetParam();
    slidekit::testing::LogCapture log;
    AISystem ai;
    EXPECT_TRUE(ai.FindPerfectSteps(c.board, 2).empty());
    auto errors = log->Messages(platform::LogLevel::Error);
    // ASSERT stops here when the count is wrong, because errors[0] would be out of range on an
    // empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("棋盘数据无效！！！"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

// Several block cases carry an occupancy of 0, which is wrong as well, yet the block's own fault
// is the reason expected. The overlapping case keeps 260, the true union of both blocks, so the
// occupancy alone would not give it away.
INSTANTIATE_TEST_SUITE_P(
    Boards, AISystemBadBoardTest,
    ::testing::Values(
        BadBoard{"OccupancyMissingACell", {4, 723}, "does not match"},
        BadBoard{"OccupancyWithAnExtraCell", {261, 723}, "does not match"},
        BadBoard{"OccupancyOffTheBoard", {260 | (1ll << 40), 723}, "outside the 6x6 board"},
        BadBoard{"NegativeOccupancy", {-1, 723}, "outside the 6x6 board"},
        BadBoard{"BlockPastTheRightEdge", {0, CompressBlock(6, 3, 2, true, false, true)}, "lies outside"},
        BadBoard{"BlockAtColumnZero", {0, CompressBlock(0, 3, 2, true, false, true)}, "lies outside"},
        BadBoard{"BlockOfLengthSeven", {0, CompressBlock(1, 1, 7, false, true, true)}, "lies outside"},
        BadBoard{"MovingBlockOfLengthZero", {0, CompressBlock(1, 1, 0, true, false, true)}, "length 0"},
        BadBoard{"OverlappingBlocks", {260, 723, CompressBlock(2, 3, 1, false, true, false)}, "overlaps block 1"},
        BadBoard{"BitsAboveEleven", {260, 723 | 4096}, "above bit 11"},
        BadBoard{"NegativeBlockWord", {260, -723}, "above bit 11"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AISystemTest, UnknownExitSideIsLogged) {
    slidekit::testing::LogCapture log;
    AISystem ai;
    // The board itself is valid and only the side is out of range, 5 against 1 to 4, so the single
    // error must come from the exit check.
    EXPECT_TRUE(ai.FindPerfectSteps(std::vector<std::int64_t>{260, 723}, 5).empty());
    auto errors = log->Messages(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("出口方向无效"), std::string::npos);
}

TEST(AISystemTest, SearchesOneAfterAnotherAnswerAsFreshOnes) {
    // FindPerfectSteps takes up the last search's memory again: nothing of the
    // earlier board may show in the next one's moves or count.
    std::string error;
    const std::vector<std::int64_t> hard = *ParseBlockBoard("BCDDE.BCF.EGB.FAAGHHHI.G..JIKKLLJMM.", error);
    // 16 moves through 18 471 boards: its closed set doubles past the room it starts with.
    const std::vector<std::int64_t> large{33747132204, 1235, 2324, 3164, 2834, 2196, 724, 1300, 1618, 914, 2644, 2898};
    const std::vector<std::int64_t> small{3670276, 723, 2204};
    const std::vector<std::int64_t> square{SQUARE_CELLS, SQUARE_LEAD};
    AISystem ai;
    for (const auto* board : {&hard, &small, &large, &hard, &square, &large, &small}) {
        Steps steps = ai.FindPerfectSteps(*board, 2);
        AISystem fresh;
        EXPECT_EQ(steps, fresh.FindPerfectSteps(*board, 2));
        EXPECT_EQ(ai.LastBoardCount(), fresh.LastBoardCount());
    }
    EXPECT_EQ(ai.LastBoardCount(), 11u);  // the small board's, not the hard level's 3 025
    ai.Reset();
    EXPECT_EQ(ai.LastBoardCount(), 0u);
    EXPECT_EQ(ai.FindPerfectSteps(large, 2), transcription::BlockSolver().FindPerfectSteps(large, 2, 100));
}

TEST(AISystemTest, BoardLimitStopsTheSearchWithAWarning) {
    slidekit::testing::LogCapture log;
    AISystem ai;
    ai.SetLimits({.maxBoards = 3});
    // The 2-move example needs more than three boards.
    auto outcome = SlidingBlockSearch::Outcome::Solved;
    // The start board alone has four successors, so a limit of 3 is passed in the first
    // generation. That is reported as a warning, and the empty result is told apart from an
    // unsolvable board by the outcome.
    EXPECT_TRUE(ai.FindPerfectSteps(std::vector<std::int64_t>{3670276, 723, 2204}, 2, 100, &outcome).empty());
    EXPECT_EQ(outcome, SlidingBlockSearch::Outcome::LimitReached);
    auto warnings = log->Messages(platform::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("maxBoards"), std::string::npos);
}

}  // namespace
}  // namespace slidekit::solvers
