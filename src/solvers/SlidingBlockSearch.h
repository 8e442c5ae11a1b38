#pragma once
// Breadth-first search for the shortest solution of a sliding-block board. Each
// board is stored once, as an exact packed key of the movable blocks' positions
// plus its occupancy word, in flat arrays that grow by doubling; the closed set is
// an open-addressing table of board numbers, so no board costs a heap allocation.
#include <array>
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
    std::size_t BoardCount() const { return parents.size(); }
    // Frees the memory of the last search.
    void Clear();

private:
    // A block that moves: where its position sits in the key, and its cells for
    // every value of that field.
    struct Mover {
        int word, shift;         // the key field: x−1 then y−1 for a square, else the moving coordinate
        std::uint64_t fieldMask;
        bool horizontal, vertical;
        int fixedX, fixedY;      // the coordinate that never changes (0 when it does)
        std::size_t cells;       // first entry of this block in `cells`
        std::size_t places;      // where it can stand on an empty board
    };
    // One axis a block slides along: a one-axis block has one, a square two.
    struct Line {
        std::uint8_t mover;
        std::uint8_t word, shift;  // the 3-bit field of the position along the line
        bool alongX;
        std::uint8_t cross;        // one-axis: its row (along x) or column (along y), from 0
        std::uint8_t crossShift;   // square: the field of its coordinate across the line
        std::uint8_t across;       // square: cells across the line; 0 for a one-axis block
        std::uint8_t length;       // cells along the line
        std::uint8_t goal;         // the position that completes the board, or NO_GOAL
        std::uint16_t runs;        // first entry of its kind in the run table
    };

    template <int K>
    std::vector<BlockStep> Run(const std::vector<std::uint64_t>& rootKey, std::uint64_t rootOccupancy,
                               int expect, std::size_t maxBoards);
    // Sizes the closed set to `size` free slots.
    void ClearTable(std::size_t size);
    void Position(const std::uint64_t* key, const Mover& m, int& x, int& y) const;
    std::vector<BlockStep> Path(std::size_t node, int keyWords) const;

    std::vector<Mover> movers;
    std::vector<Line> lines;                // by mover, x before y
    std::vector<std::size_t> firstLine;     // per mover, its first line
    std::vector<std::uint64_t> cells;       // occupancy bits of a mover per field value
    // With at most 64 lines: per set of rows (columns), the one-axis lines along
    // them as bits, and the squares' lines, which cross varying rows and columns.
    std::array<std::uint64_t, 64> linesInRows{};
    std::array<std::uint64_t, 64> linesInColumns{};
    std::uint64_t squareLines = 0;
    std::vector<std::uint64_t> keys;        // keyWords per board
    std::vector<std::uint64_t> occupancy;   // one per board
    std::vector<std::uint32_t> parents;     // index of the board it came from
    std::vector<std::uint8_t> movedBy;      // line along which its parent's block slid
    std::vector<std::uint32_t> table;       // closed set: board numbers by key hash, FREE_SLOT when free
    Outcome outcome = Outcome::NotFound;
};

}  // namespace slidekit::solvers
