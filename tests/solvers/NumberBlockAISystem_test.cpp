#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <numeric>
#include <random>
#include <unordered_set>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/TileSearch.h"

namespace slidekit::solvers {
namespace {

using Tiles = std::vector<int>;

// Plain breadth-first minimum with whole layouts as keys, for reference.
int PlainMinMoves(const Tiles& start, int order, int expect) {
    // One char per tile is enough for the boards used here, whose largest tile is 24.
    auto key = [](const Tiles& t) { return std::string(t.begin(), t.end()); };
    std::unordered_set<std::string> seen{key(start)};
    std::deque<std::pair<Tiles, int>> queue{{start, 0}};
    while (!queue.empty()) {
        auto [tiles, moves] = queue.front();
        queue.pop_front();
        if (NumberBlockAISystem::IsComplete(tiles)) return moves;
        // A layout at the limit is still tested for completion above, but its neighbours would be
        // too deep.
        if (moves == expect) continue;
        int e = static_cast<int>(std::find(tiles.begin(), tiles.end(), 0) - tiles.begin());
        int n = static_cast<int>(tiles.size());
        for (int t : {e - order, e + order, e - 1, e + 1}) {
            // A step sideways must stay in its row: at order 3, going from index 3 to 2 leads from
            // row 1 to row 0, so it is refused.
            if (t < 0 || t >= n || ((t == e - 1 || t == e + 1) && t / order != e / order)) continue;
            Tiles next = tiles;
            std::swap(next[e], next[t]);
            // Marking on entry to the queue lets each layout in once, at its smallest move count.
            if (seen.insert(key(next)).second) queue.push_back({next, moves + 1});
        }
    }
    return -1;
}

// A layout reached from the solved one by `moves` random moves of the blank.
Tiles Scramble(int order, int moves, std::mt19937& rng) {
    Tiles tiles(static_cast<std::size_t>(order * order));
    // Index i holds i + 1, and the last cell keeps the 0 it was created with.
    for (std::size_t i = 0; i + 1 < tiles.size(); ++i) tiles[i] = static_cast<int>(i) + 1;
    int e = order * order - 1;
    for (int k = 0; k < moves; ++k) {
        int t;
        // Illegal directions are redrawn, so exactly `moves` moves are made. Some may undo others,
        // which makes `moves` an upper bound on the minimum, not the minimum.
        do {
            int d = std::uniform_int_distribution<int>(0, 3)(rng);
            t = d == 0 ? e - order : d == 1 ? e + order : d == 2 ? e - 1 : e + 1;
        } while (t < 0 || t >= order * order || ((t == e - 1 || t == e + 1) && t / order != e / order));
        std::swap(tiles[e], tiles[t]);
        e = t;
    }
    return tiles;
}

// Searches in these tests may take their time: a sanitizer build on a busy machine is
// many times slower, and a search stopped by the clock would prove nothing.
constexpr std::chrono::minutes UNHURRIED{10};

int MinMoves(const Tiles& tiles, int expect = 100) {
    NumberBlockAISystem ai;
    ai.SetLimits({.maxTime = UNHURRIED});
    auto node = ai.FindPerfectSteps(tiles, expect);
    // Unsolvable, too deep, refused and out of time all come back as -1 here.
    return node ? node->layer : -1;
}

TEST(NumberBlockAISystemTest, WorkedExampleDrawsTablesAndFindsEightMoves) {
    Tiles x{4, 1, 3, 7, 2, 6, 5, 8, 0};
    // The table order takes columns left to right, each from the bottom up: 4, 7, 5 in the first
    // column becomes 5, 7, 4.
    EXPECT_EQ(NumberBlockAISystem::ToTableOrder(x, 3), (Tiles{5, 7, 4, 8, 2, 1, 0, 6, 3}));
    // The blank is left out. This list has 8 pairs out of order, an even number, while 1, 3, 2 has
    // one.
    EXPECT_TRUE(NumberBlockAISystem::HasSolution(Tiles{4, 1, 3, 7, 2, 6, 5, 8}));
    EXPECT_FALSE(NumberBlockAISystem::HasSolution(Tiles{1, 3, 2}));
    EXPECT_EQ(NumberBlockAISystem::BlocksToString(x), "4,1,3,7,2,6,5,8,0,");
    auto node = NumberBlockAISystem().FindPerfectSteps(x, 100);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->layer, 8);
    EXPECT_EQ(node->order, 3);
    EXPECT_EQ(node->data, (Tiles{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(node->emptyIndex, 8);
}

TEST(NumberBlockAISystemTest, OrderTwoEdgeCases) {
    EXPECT_EQ(NumberBlockAISystem::ToTableOrder(Tiles{2, 3, 1, 0}, 2), (Tiles{1, 2, 0, 3}));
    // One full turn of the blank round the board takes four moves and shifts the three tiles by
    // one place.
    EXPECT_EQ(MinMoves({2, 3, 1, 0}), 4);
    EXPECT_EQ(NumberBlockAISystem::GetReverseNumber(Tiles{2, 3, 1}, 1), 2);
    NumberBlockAISystem ai;
    ai.SetSeed(7);
    for (int i = 0; i < 50; ++i) {
        Tiles table = ai.BuildResolvedData(2);
        ASSERT_EQ(table.size(), 4u);
        // Index 2 is the bottom of the right-hand column, the blank's home.
        EXPECT_EQ(table[2], 0);
        std::sort(table.begin(), table.end());
        EXPECT_EQ(table, (Tiles{0, 1, 2, 3}));
    }
}

// Every layout of an order up to 3 that the blank's moves reach from the solved one,
// packed four bits a tile.
std::unordered_set<std::uint64_t> ReachableLayouts(int order) {
    const int n = order * order;
    auto pack = [n](const Tiles& t) {
        std::uint64_t key = 0;
        // Nine tiles at four bits use 36 bits, so the key cannot overflow.
        for (int i = 0; i < n; ++i) key = key << 4 | static_cast<std::uint64_t>(t[i]);
        return key;
    };
    Tiles solved(static_cast<std::size_t>(n));
    for (int i = 0; i + 1 < n; ++i) solved[i] = i + 1;
    std::unordered_set<std::uint64_t> seen{pack(solved)};
    std::deque<Tiles> queue{solved};
    while (!queue.empty()) {
        Tiles tiles = std::move(queue.front());
        queue.pop_front();
        int e = static_cast<int>(std::find(tiles.begin(), tiles.end(), 0) - tiles.begin());
        for (int t : {e - order, e + order, e - 1, e + 1}) {
            if (t < 0 || t >= n || ((t == e - 1 || t == e + 1) && t / order != e / order)) continue;
            std::swap(tiles[e], tiles[t]);
            if (seen.insert(pack(tiles)).second) queue.push_back(tiles);
            // Undoes the swap so that the next direction starts from the same layout.
            std::swap(tiles[e], tiles[t]);
        }
    }
    return seen;
}

TEST(NumberBlockAISystemTest, HasSolutionAcceptsExactlyTheReachableLayouts) {
    // Every order-2 list, and drawn order-3 lists, blank last, against real reachability.
    NumberBlockAISystem ai;
    ai.SetSeed(21);
    for (int order : {2, 3}) {
        auto reachable = ReachableLayouts(order);
        std::vector<Tiles> lists;
        if (order == 2) {
            // next_permutation runs through all six orders because it starts from the sorted one.
            Tiles tiles{1, 2, 3};
            do lists.push_back(tiles);
            while (std::next_permutation(tiles.begin(), tiles.end()));
        } else {
            for (int i = 0; i < 40; ++i) lists.push_back(ai.GetRandomNumbers(3));
        }
        int accepted = 0;
        for (const Tiles& tiles : lists) {
            std::uint64_t key = 0;
            for (int t : tiles) key = key << 4 | static_cast<std::uint64_t>(t);
            // Shifting in the blank matches pack's key: 1, 2, 3 gives 0x123 and then 0x1230.
            bool expected = reachable.count(key << 4) > 0;  // the blank, 0, last
            EXPECT_EQ(NumberBlockAISystem::HasSolution(tiles), expected) << NumberBlockAISystem::BlocksToString(tiles);
            accepted += expected;
        }
        // Both answers occur, or the comparison proves little.
        EXPECT_GT(accepted, 0) << order;
        EXPECT_LT(accepted, static_cast<int>(lists.size())) << order;
    }
}

TEST(NumberBlockAISystemTest, DrawingBelowOrderTwoGivesNoTiles) {
    NumberBlockAISystem ai;
    for (int order : {1, 0}) {
        EXPECT_TRUE(ai.GetRandomNumbers(order).empty()) << order;
        // The blank is still present, so the caller gets one cell rather than an empty list.
        EXPECT_EQ(ai.DrawLayout(order), (Tiles{0})) << order;
    }
}

TEST(NumberBlockAISystemTest, SearchLimitsAndTheStartLayout) {
    // The limit is inclusive, and 0 still accepts a layout already solved.
    EXPECT_EQ(MinMoves({1, 2, 3, 4, 5, 6, 7, 8, 0}, 0), 0);
    // Eight moves are needed: 7 is too few and 8 just enough.
    EXPECT_EQ(MinMoves({4, 1, 3, 7, 2, 6, 5, 8, 0}, 7), -1);
    EXPECT_EQ(MinMoves({4, 1, 3, 7, 2, 6, 5, 8, 0}, 8), 8);
    // One move would solve this, but a negative limit admits no answer at all.
    EXPECT_EQ(MinMoves({1, 2, 3, 4, 5, 6, 7, 0, 8}, -1), -1);
    // Unsolvable layouts have no minimum at any limit.
    EXPECT_EQ(MinMoves({2, 1, 3, 4, 5, 6, 7, 8, 0}), -1);
    EXPECT_EQ(MinMoves({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 0}), -1);
}

TEST(NumberBlockAISystemTest, BlankAnywhereIsLocated) {
    // One move from solved, the blank first or in the middle.
    EXPECT_EQ(MinMoves({0, 1, 2, 3}), -1);  // unsolvable: 1,2,3 shifted needs the blank to come round
    EXPECT_EQ(MinMoves({1, 2, 0, 3}), 1);
    // The blank moves right past 5, then down past 6.
    EXPECT_EQ(MinMoves({1, 2, 3, 4, 0, 5, 7, 8, 6}), 2);
    EXPECT_EQ(MinMoves({0, 1, 3, 4, 2, 5, 7, 8, 6}), PlainMinMoves({0, 1, 3, 4, 2, 5, 7, 8, 6}, 3, 100));
}

TEST(NumberBlockAISystemTest, MinimumsMatchPlainBreadthFirstSearch) {
    std::mt19937 rng(42);
    NumberBlockAISystem ai;
    ai.SetSeed(3);
    for (int i = 0; i < 12; ++i) {
        // An order-3 board has 181440 reachable layouts, few enough for the plain search to take
        // one drawn at random.
        Tiles layout = ai.DrawLayout(3);
        ASSERT_EQ(MinMoves(layout), PlainMinMoves(layout, 3, 100)) << NumberBlockAISystem::BlocksToString(layout);
    }
    for (int i = 0; i < 20; ++i) {
        // Larger boards are scrambled instead: 14 moves cap the depth the plain search must cover,
        // and 10 do so at order 5.
        Tiles layout = Scramble(4, 14, rng);
        ASSERT_EQ(MinMoves(layout), PlainMinMoves(layout, 4, 100)) << NumberBlockAISystem::BlocksToString(layout);
    }
    for (int i = 0; i < 6; ++i) {
        Tiles layout = Scramble(5, 10, rng);
        ASSERT_EQ(MinMoves(layout), PlainMinMoves(layout, 5, 100)) << NumberBlockAISystem::BlocksToString(layout);
    }
}

// The search without a table against the table of every layout's distance, on
// random layouts with the blank anywhere (the table is the reference: it is one
// breadth-first search over all of them), and the moves each answer comes with
// must be legal slides that end on the solved layout in exactly that many moves.
TEST(NumberBlockAISystemTest, SmallOrdersWithoutTheTableMatchItAndGiveTheirMoves) {
    std::mt19937 rng(17);
    for (int order : {2, 3}) {
        Tiles layout(static_cast<std::size_t>(order * order));
        std::iota(layout.begin(), layout.end(), 0);
        for (int i = 0; i < (order == 2 ? 60 : 1500); ++i) {
            std::shuffle(layout.begin(), layout.end(), rng);
            if (!TileSearch::Solvable(layout, order)) std::swap(layout[layout[0] == 0 ? 1 : 0], layout[layout[2] == 0 ? 3 : 2]);
            ASSERT_TRUE(TileSearch::Solvable(layout, order));
            for (bool table : {false, true}) {
                auto result = TileSearch::MinMoves(layout, order, 100, {.distanceTables = table});
                const std::string what = NumberBlockAISystem::BlocksToString(layout) + (table ? " table" : " search");
                ASSERT_EQ(result.outcome, TileSearch::Outcome::Solved) << what;
                if (!table) {
                    auto reference = TileSearch::MinMoves(layout, order, 100, {.distanceTables = true});
                    ASSERT_EQ(result.moves, reference.moves) << what;
                    EXPECT_LE(TileSearch::Estimate(layout, order), result.moves) << what;
                }
                ASSERT_EQ(static_cast<int>(result.path.size()), result.moves) << what;
                Tiles board = layout;
                int blank = static_cast<int>(std::find(board.begin(), board.end(), 0) - board.begin());
                for (int cell : result.path) {
                    const int step = std::abs(cell - blank);
                    ASSERT_TRUE(step == order || (step == 1 && cell / order == blank / order)) << what;
                    std::swap(board[blank], board[cell]);
                    blank = cell;
                }
                ASSERT_TRUE(NumberBlockAISystem::IsComplete(board)) << what;
            }
        }
    }
}

// Every order answers with its moves; the scripts' step list names the sliding
// tile and its two cells.
TEST(NumberBlockAISystemTest, AnswersCarryOneShortestSolution) {
    std::mt19937 rng(23);
    NumberBlockAISystem ai;
    ai.SetLimits({.maxTime = UNHURRIED});
    for (auto [order, scramble] : {std::pair{3, 40}, std::pair{4, 14}, std::pair{5, 10}}) {
        for (int i = 0; i < 4; ++i) {
            Tiles layout = Scramble(order, scramble, rng);
            auto answer = ai.Search(layout, 100);
            ASSERT_TRUE(answer.node);
            ASSERT_EQ(static_cast<int>(answer.steps.size()), answer.node->layer);
            EXPECT_EQ(answer.node->layer, PlainMinMoves(layout, order, 100)) << NumberBlockAISystem::BlocksToString(layout);
            Tiles board = layout;
            for (const auto& step : answer.steps) {
                ASSERT_EQ(board[step.to], 0);
                ASSERT_EQ(board[step.from], step.tile);
                std::swap(board[step.to], board[step.from]);
            }
            EXPECT_TRUE(NumberBlockAISystem::IsComplete(board)) << NumberBlockAISystem::BlocksToString(layout);
        }
    }
    EXPECT_TRUE(ai.Search(Tiles{1, 2, 3, 0}, 100).steps.empty());
}

TEST(NumberBlockAISystemTest, OrderFourDatabasesAgreeWithManhattanSearch) {
    std::mt19937 rng(5);
    TileSearchLimits manhattanOnly;
    // No memory for tables leaves the search with its Manhattan bound; the 40-move scrambles keep
    // the depth at 40 or less.
    manhattanOnly.maxTableBytes = 0;
    manhattanOnly.maxTime = UNHURRIED;
    for (int i = 0; i < 10; ++i) {
        Tiles layout = Scramble(4, 40, rng);
        auto withDatabases = TileSearch::MinMoves(layout, 4, 100, {.maxTime = UNHURRIED});
        auto withManhattan = TileSearch::MinMoves(layout, 4, 100, manhattanOnly);
        ASSERT_EQ(withDatabases.outcome, TileSearch::Outcome::Solved);
        ASSERT_EQ(withDatabases.moves, withManhattan.moves) << NumberBlockAISystem::BlocksToString(layout);
        // A tighter bound may save nodes but must not cost more of them.
        EXPECT_LE(withDatabases.expanded, withManhattan.expanded);
    }
}

TEST(NumberBlockAISystemTest, DeepOrderFourLayoutIsSolved) {
    // 14 13 15 7 / 11 12 9 5 / 6 0 2 1 / 4 8 10 3 with the blank's home first needs 57
    // moves; turned half round and relabelled t -> 16 − t it has the blank's home last.
    Tiles korf{14, 13, 15, 7, 11, 12, 9, 5, 6, 0, 2, 1, 4, 8, 10, 3};
    Tiles layout(16);
    // For i = 0, korf[15] is 3 and becomes 13; korf[9], the blank, lands at index 6 and stays 0.
    for (int i = 0; i < 16; ++i) layout[i] = korf[15 - i] == 0 ? 0 : 16 - korf[15 - i];
    EXPECT_EQ(MinMoves(layout), 57);
    // One move less must fail, which shows that 57 is the minimum and not just the length of some
    // solution.
    EXPECT_EQ(MinMoves(layout, 56), -1);
}

// The 6-6-3 and 5-5-5 database sets are built by the same code but share no entry,
// so a wrong entry in either shows as a different minimum.
TileSearchLimits SmallDatabasesOnly() {
    // The budget equals what building the small set needs, so the larger set does not fit and the
    // small one is used.
    return {.maxTableBytes = TileSearch::SmallPatternDatabaseBuildBytes(), .maxTime = UNHURRIED};
}

TEST(NumberBlockAISystemTest, OrderFourDatabaseSetsGiveTheSameMinimum) {
    NumberBlockAISystem ai;
    ai.SetSeed(2027);
    std::mt19937 rng(11);
    std::vector<Tiles> layouts;
    for (int i = 0; i < 6; ++i) layouts.push_back(ai.DrawLayout(4));
    for (int moves : {20, 30, 40, 50, 60, 80}) layouts.push_back(Scramble(4, moves, rng));
    // Drawn uniformly with the blank anywhere: the blank starts on every kind of cell.
    while (layouts.size() < 18) {
        Tiles layout(16);
        std::iota(layout.begin(), layout.end(), 0);
        std::shuffle(layout.begin(), layout.end(), rng);
        if (TileSearch::Solvable(layout, 4)) layouts.push_back(layout);
    }
    for (const Tiles& layout : layouts) {
        auto large = TileSearch::MinMoves(layout, 4, 100, {.maxTime = UNHURRIED});
        auto small = TileSearch::MinMoves(layout, 4, 100, SmallDatabasesOnly());
        ASSERT_EQ(large.outcome, TileSearch::Outcome::Solved) << NumberBlockAISystem::BlocksToString(layout);
        EXPECT_EQ(large.moves, small.moves) << NumberBlockAISystem::BlocksToString(layout);
        EXPECT_LE(TileSearch::Estimate(layout, 4), large.moves);
        EXPECT_LE(TileSearch::Estimate(layout, 4, SmallDatabasesOnly()), large.moves);
    }
}

TEST(NumberBlockAISystemTest, OrderFourEstimatesAreAdmissible) {
    // Along random walks from the solved board the estimate never exceeds the walk's
    // length (an upper bound on the minimum), for both sets, over moves that take tiles
    // away from home as well as back. (It may change by more than one per move: an
    // entry is its tiles' best over every place of the blank.)
    std::mt19937 rng(12);
    // The first entry is the default limits, the second the reduced budget.
    const TileSearchLimits sets[] = {{}, SmallDatabasesOnly()};
    for (const TileSearchLimits& limits : sets) {
        EXPECT_EQ(TileSearch::Estimate(Scramble(4, 0, rng), 4, limits), 0);
        for (int walk = 0; walk < 40; ++walk) {
            Tiles tiles = Scramble(4, 0, rng);
            int e = 15;
            // After k moves the minimum is at most k, so an estimate above k is proved wrong
            // without solving the layout.
            for (int k = 1; k <= 120; ++k) {
                int t;
                do {
                    int d = std::uniform_int_distribution<int>(0, 3)(rng);
                    t = d == 0 ? e - 4 : d == 1 ? e + 4 : d == 2 ? e - 1 : e + 1;
                } while (t < 0 || t >= 16 || ((t == e - 1 || t == e + 1) && t / 4 != e / 4));
                std::swap(tiles[e], tiles[t]);
                e = t;
                ASSERT_LE(TileSearch::Estimate(tiles, 4, limits), k) << NumberBlockAISystem::BlocksToString(tiles);
            }
        }
    }
}

TEST(NumberBlockAISystemTest, LargerDatabasesNeedFewerNodesOnADeepLayout) {
    Tiles korf{14, 13, 15, 7, 11, 12, 9, 5, 6, 0, 2, 1, 4, 8, 10, 3};
    Tiles layout(16);
    for (int i = 0; i < 16; ++i) layout[i] = korf[15 - i] == 0 ? 0 : 16 - korf[15 - i];
    auto large = TileSearch::MinMoves(layout, 4, 100, {.maxTime = UNHURRIED});
    auto small = TileSearch::MinMoves(layout, 4, 100, SmallDatabasesOnly());
    EXPECT_EQ(large.moves, 57);
    EXPECT_EQ(small.moves, 57);
    // Equal minimums with fewer nodes show that the larger set changes the cost and not the
    // answer.
    EXPECT_LT(large.expanded, small.expanded);
    EXPECT_GE(TileSearch::Estimate(layout, 4), TileSearch::Estimate(layout, 4, SmallDatabasesOnly()));
}

TEST(NumberBlockAISystemTest, SeedReproducesLayouts) {
    NumberBlockAISystem a, b;
    a.SetSeed(99);
    b.SetSeed(99);
    // Both solvers must draw in step across several orders, not just on the first draw after
    // seeding.
    for (int order : {2, 3, 4, 6}) EXPECT_EQ(a.DrawLayout(order), b.DrawLayout(order));
    // Reseeding drops the state left by the four draws above, so the next two layouts differ by
    // seed alone.
    a.SetSeed(99);
    Tiles first = a.DrawLayout(4);
    a.SetSeed(100);
    EXPECT_NE(a.DrawLayout(4), first);
}

TEST(NumberBlockAISystemTest, DrawnLayoutsAreSolvablePermutations) {
    NumberBlockAISystem ai;
    ai.SetSeed(1);
    for (int order : {2, 3, 4, 5, 8}) {
        Tiles layout = ai.DrawLayout(order);
        // CheckTiles returns an empty text for a good list and writes the order it worked out
        // here.
        int checked = 0;
        EXPECT_EQ(NumberBlockAISystem::CheckTiles(layout, checked), "");
        EXPECT_EQ(checked, order);
        EXPECT_EQ(layout.back(), 0);
        EXPECT_TRUE(TileSearch::Solvable(layout, order));
    }
}

TEST(NumberBlockAISystemTest, MinMovesIsLoggedWithTheLayout) {
    slidekit::testing::LogCapture log;
    NumberBlockAISystem ai;
    ai.SetSeed(11);
    ai.BuildResolvedDataAndFindMinMoves(3);
    auto lines = log->Messages(platform::LogLevel::Info);
    ASSERT_EQ(lines.size(), 1u);
    // The same seed again gives the layout that was logged, so the line can be rebuilt from an
    // independent minimum.
    ai.SetSeed(11);
    Tiles layout = ai.DrawLayout(3);
    EXPECT_EQ(lines[0], "数据" + NumberBlockAISystem::BlocksToString(layout) + " 找到最小步数" +
                            std::to_string(PlainMinMoves(layout, 3, 100)));
}

struct BadTiles {
    const char* name;
    Tiles tiles;
    const char* reason;
};

class NumberBlockBadTilesTest : public ::testing::TestWithParam<BadTiles> {};

TEST_P(NumberBlockBadTilesTest, IsLoggedAndNotSearched) {
    const BadTiles& c = GetParam();
    slidekit::testing::LogCapture log;
    EXPECT_FALSE(NumberBlockAISystem().FindPerfectSteps(c.tiles, 100));
    auto errors = log->Messages(platform::LogLevel::Error);
    // A refused list gives exactly one error, holding both the fixed text and the reason.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("数字方块数据无效！！！"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

// A single tile is refused like a list of five, although 1 is a square, so order 2 is the
// smallest. Four tiles allow 0..3, which 4 and -3 miss on either side.
INSTANTIATE_TEST_SUITE_P(Lists, NumberBlockBadTilesTest,
                         ::testing::Values(BadTiles{"Empty", {}, "do not make a square"},
                                           BadTiles{"OneTile", {0}, "do not make a square"},
                                           BadTiles{"NotSquare", {1, 2, 3, 4, 0}, "do not make a square"},
                                           BadTiles{"Repeated", {1, 1, 3, 0}, "appears twice"},
                                           BadTiles{"OutOfRange", {1, 2, 4, 0}, "outside 0..3"},
                                           BadTiles{"Negative", {1, 2, -3, 0}, "outside 0..3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberBlockAISystemTest, OrdersOutsideTheRangeAreRefused) {
    slidekit::testing::LogCapture log;
    NumberBlockAISystem ai;
    EXPECT_TRUE(ai.BuildResolvedData(1).empty());
    EXPECT_TRUE(ai.BuildResolvedData(NumberBlockAISystem::MAX_ORDER + 1).empty());
    ai.BuildResolvedDataAndFindMinMoves(0);
    // One error each for order 1, the order past the maximum, and 0.
    EXPECT_EQ(log->Messages(platform::LogLevel::Error).size(), 3u);
    EXPECT_TRUE(log->Messages(platform::LogLevel::Info).empty());
}

TEST(NumberBlockAISystemTest, TimeLimitGivesNoneAndAWarning) {
    slidekit::testing::LogCapture log;
    NumberBlockAISystem ai;
    ai.SetSeed(4);
    // The zero time limit stays set for the two short searches below, which must still end with
    // their own outcomes.
    ai.SetLimits({.maxTableBytes = 64u << 20, .maxTime = std::chrono::milliseconds(0)});
    // Order 5: the first bound is within the limit, so the search starts and runs out of time.
    EXPECT_FALSE(ai.FindPerfectSteps(ai.DrawLayout(5), 100));
    auto warnings = log->Messages(platform::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("搜索超出上限"), std::string::npos);
    EXPECT_NE(warnings[0].find("within 0 ms"), std::string::npos) << warnings[0];
    EXPECT_EQ(ai.LastOutcome(), TileSearch::Outcome::LimitReached);
    // A search that ends within its limits says so, found or not.
    EXPECT_FALSE(ai.FindPerfectSteps(Tiles{4, 1, 3, 7, 2, 6, 5, 8, 0}, 7));
    EXPECT_EQ(ai.LastOutcome(), TileSearch::Outcome::NotFound);
    EXPECT_TRUE(ai.FindPerfectSteps(Tiles{4, 1, 3, 7, 2, 6, 5, 8, 0}, 8));
    EXPECT_EQ(ai.LastOutcome(), TileSearch::Outcome::Solved);
}

TEST(NumberBlockAISystemTest, BoundsBeyondAnyFeasibleSearchAreRefusedNotRecursed) {
    // A 32x32 layout's Manhattan bound runs to thousands of moves: with a limit that
    // high the search gives up at once instead of recursing thousands deep.
    slidekit::testing::LogCapture log;
    NumberBlockAISystem ai;
    ai.SetSeed(8);
    Tiles layout = ai.DrawLayout(32);
    // The move limit is far above the bound, so the depth cap is what stops the search.
    EXPECT_FALSE(ai.FindPerfectSteps(layout, 1'000'000));
    auto warnings = log->Messages(platform::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // Called directly to read the refused bound, as FindPerfectSteps gave no node.
    auto result = TileSearch::MinMoves(layout, 32, 1'000'000);
    EXPECT_EQ(result.outcome, TileSearch::Outcome::LimitReached);
    EXPECT_EQ(result.expanded, 0u);
    EXPECT_GT(result.refusedBound, TileSearch::MAX_SEARCH_DEPTH);
    // The warning says why: the depth, not the clock.
    EXPECT_NE(warnings[0].find("needs at least " + std::to_string(result.refusedBound) + " moves"), std::string::npos)
        << warnings[0];
}

}  // namespace
}  // namespace slidekit::solvers
