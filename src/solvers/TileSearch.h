#pragma once
// Minimum number of moves of a number-tile layout (tiles 1..n²−1, blank 0, solved
// when the tiles are in order with the blank last). Orders 2 and 3 are answered
// from a table of every layout's distance, built once; order 4 by IDA* over three
// additive five-tile pattern databases, built once; larger orders by IDA* with the
// Manhattan distance, within the time limit.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace slidekit::solvers {

struct TileSearchLimits {
    // Memory the tables may take; order 4 falls back to the Manhattan distance below
    // what building its pattern databases needs (TileSearch::PatternDatabaseBuildBytes).
    std::size_t maxTableBytes = 64u << 20;
    // Wall-clock time one search may take.
    std::chrono::milliseconds maxTime{10'000};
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
    };
    // Move bounds above this are refused rather than searched (and recursed) that deep.
    static constexpr int MAX_SEARCH_DEPTH = 1000;

    // The layout must be a permutation of 0..order²−1 (see CheckTiles).
    static Result MinMoves(std::span<const int> layout, int order, int expect, const TileSearchLimits& limits = {});

    // Whether the blank can reach its place with the tiles in order.
    static bool Solvable(std::span<const int> layout, int order);
    // Bytes the three order-4 pattern databases keep, and the most they take while built.
    static std::size_t PatternDatabaseBytes();
    static std::size_t PatternDatabaseBuildBytes();
    // Builds the order-4 pattern databases now instead of at the first order-4 search.
    static void Prepare();
};

}  // namespace slidekit::solvers
