#pragma once
// Breadth-first search for the shortest solution of a sliding-block board. Each
// board is stored once, as an exact packed key of the movable blocks' positions
// plus its occupancy word, in flat arrays that grow by doubling; the closed set is
// an open-addressing table of the keys themselves, so no board costs a heap allocation.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "solvers/BlockBoard.h"

namespace slidekit::solvers {

// Work limits of one search.
struct SlidingBlockLimits {
    // Boards kept at most (closed set and queue together); about 50 bytes each.
    std::size_t maxBoards = 4'000'000;
};

class SlidingBlockSearch {
public:
    enum class Outcome { Solved, NotFound, LimitReached };

    // The shortest solution within `expect` moves: ties go to block index, then
    // Left, Right, Up, Down, then distance ascending. The board must have passed
    // CheckBoard. Empty when the start board is complete or nothing is found.
    std::vector<BlockStep> Solve(std::span<const std::int64_t> board, OutDirection out, int expect,
                                 const SlidingBlockLimits& limits = {});

    Outcome LastOutcome() const { return outcome; }
    // Boards stored by the last search.
    std::size_t BoardCount() const { return occupancy.size(); }
    // Frees the memory of the last search.
    void Clear();

private:
    struct Mover {
        int index;            // position in the board data
        int w, h;             // size in cells
        bool horizontal, vertical;
        int word, shift;      // where x−1 (and then y−1) sit in the key
        int fixedX, fixedY;   // the coordinate that never changes (0 when it does)
        std::uint64_t rect;   // cells at (1, 1)
        std::uint64_t column; // one column of the block at row 1
        std::uint64_t row;    // one row of the block at column 1
        int goalX, goalY;     // the position that completes the board (0 when none)
    };

    template <int K>
    std::vector<BlockStep> Run(const std::vector<std::uint64_t>& rootKey, std::uint64_t rootOccupancy,
                               int expect, std::size_t maxBoards);
    void Position(const std::uint64_t* key, const Mover& m, int& x, int& y) const;
    std::vector<BlockStep> Path(std::size_t node, int keyWords) const;

    std::vector<Mover> movers;
    std::vector<std::uint64_t> keys;        // keyWords per board
    std::vector<std::uint64_t> occupancy;   // one per board
    std::vector<std::uint32_t> parents;     // index of the board it came from
    std::vector<std::uint8_t> movedBy;      // mover that made the board from its parent
    std::vector<std::uint64_t> table;       // closed set: keyWords per slot, FREE_SLOT first when free
    Outcome outcome = Outcome::NotFound;
};

}  // namespace slidekit::solvers
