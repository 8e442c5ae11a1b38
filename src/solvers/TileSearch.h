#pragma once
// Minimum number of moves of a number-tile layout (tiles 1..n²−1, blank 0, solved
// when the tiles are in order with the blank last), and one shortest way there.
// Orders 2 and 3 are answered by IDA* with the Manhattan distance and linear
// conflicts (or, for many layouts, from a table of every layout's distance, built
// once); order 4 by IDA* over additive pattern databases (groups of 6, 6 and 3
// tiles, or 5, 5 and 5 under a tighter memory limit), built once; larger orders by
// IDA* with the Manhattan distance, within the time limit.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace slidekit::solvers {

struct TileSearchLimits {
    // Memory the tables may take. Below what building the order-4 pattern databases
    // needs (TileSearch::PatternDatabaseBuildBytes) order 4 uses the smaller set
    // (SmallPatternDatabaseBuildBytes), and below that the Manhattan distance.
    std::size_t maxTableBytes = 64u << 20;
    // Wall-clock time one search may take.
    std::chrono::milliseconds maxTime{10'000};
    // Threads that build the order-4 pattern databases (0: one per core, at most 8).
    // The databases are built once per process, with the count of the first caller.
    unsigned buildThreads = 0;
    // Orders 2 and 3 from a table of every layout's distance (order 3: 362 880
    // bytes, built once in a few tens of milliseconds) instead of a search of tens
    // of microseconds: worth it only where thousands of layouts are solved, as for a
    // level pack.
    bool distanceTables = false;
};

class TileSearch {
public:
    enum class Outcome {
        Solved,        // moves holds the minimum
        NotFound,      // no solution within expect moves (or none at all)
        LimitReached,  // stopped by the time limit, or refused as too deep, before an answer
    };
    struct Result {
        Outcome outcome = Outcome::NotFound;
        int moves = -1;
        std::uint64_t expanded = 0;  // search nodes visited
        int refusedBound = 0;        // the move bound refused as too deep to search, when that stopped it
        // When solved: the cells the blank moves to, one per move, from the start
        // layout to the solved one (the tile on each slides into the blank).
        std::vector<int> path;
    };
    // Move bounds above this are refused rather than searched (and recursed) that deep.
    static constexpr int MAX_SEARCH_DEPTH = 1000;

    // The layout must be a permutation of 0..order²−1 (see CheckTiles).
    static Result MinMoves(std::span<const int> layout, int order, int expect, const TileSearchLimits& limits = {});

    // Whether the blank can reach its place with the tiles in order.
    static bool Solvable(std::span<const int> layout, int order);
    // Bytes the order-4 pattern databases keep, and the most they take while built:
    // the default 6-6-3 set and the smaller 5-5-5 one.
    static std::size_t PatternDatabaseBytes();
    static std::size_t PatternDatabaseBuildBytes();
    static std::size_t SmallPatternDatabaseBytes();
    static std::size_t SmallPatternDatabaseBuildBytes();
    // Builds the order-4 pattern databases the limits allow now, instead of at the
    // first order-4 search.
    static void Prepare(const TileSearchLimits& limits = {});
    // Where the order-4 pattern databases are kept between runs: the folder that
    // `folder` names, asked for once, when they are first needed; none (the default)
    // or "" keeps no copy. A copy that is missing, cut short or altered is rebuilt
    // and written again, atomically; one that cannot be written is logged and skipped.
    static void SetCacheFolder(std::function<std::string()> folder);
    // Reads the copy in `folder` of the databases the limits choose, or builds them
    // and writes it when it is not whole. Returns whether the copy was whole. The
    // process's own databases are not touched.
    static bool RefreshCache(const std::string& folder, const TileSearchLimits& limits = {});
    // The search's lower bound on the layout's minimum (builds the databases it uses).
    static int Estimate(std::span<const int> layout, int order, const TileSearchLimits& limits = {});
};

}  // namespace slidekit::solvers
