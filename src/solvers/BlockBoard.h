#pragma once
// The sliding-block board as scripts encode it: one occupancy word whose bit
// 6·(x−1)+(y−1) marks cell (x, y), then one word per block (lead, horizontal and
// vertical flags, unit, y, x in bits 0, 1, 2, 3–5, 6–8, 9–11).
#include <cstdint>
#include <span>
#include <string>

namespace slidekit::solvers {

// The direction of one move. Right adds to x, Up adds to y.
enum class Direction : int { Left = 1, Right = 2, Up = 3, Down = 4 };
// The side the lead block leaves by.
enum class OutDirection : int { Left = 1, Right = 2, Up = 3, Down = 4 };

constexpr int BOARD_SIZE = 6;

// One move of a solution: the moved block's position before and after it.
struct BlockStep {
    int nowX = 0;
    int nowY = 0;
    int nextX = 0;
    int nextY = 0;
    bool operator==(const BlockStep&) const = default;
};

// The fields of one block word.
struct BlockFields {
    int x = 0;
    int y = 0;
    int unit = 0;
    bool horizontal = false;
    bool vertical = false;
    bool isLead = false;

    int Width() const { return horizontal ? unit : 1; }
    int Height() const { return vertical ? unit : 1; }
};

// Fields are added without masking, as scripts build their words.
std::int64_t CompressBlock(int x, int y, int unit, bool horizontal, bool vertical, bool isLead);
void UncompressBlock(std::int64_t blockData, int& x, int& y, int& unit, bool& horizontal, bool& vertical,
                     bool& isLead);
BlockFields UncompressBlock(std::int64_t blockData);
bool GetCellHasBlock(std::int64_t cellDatas, int x, int y);
// Clears (blanking) or marks the cell; false and no change outside the board.
bool UpdateCell(std::int64_t cellDatas, int x, int y, bool blanking, std::int64_t& result);
// The cells a block covers, as occupancy bits (0 when any of them is off the board).
std::uint64_t BlockCells(const BlockFields& block);

// Why a board cannot be searched, or an empty text when it can: every block on
// the board, no two overlapping, no bits above bit 11, and the occupancy word
// marking exactly the blocks' cells. Fewer than two words is a board without blocks.
std::string CheckBoard(std::span<const std::int64_t> board);

// Whether the out side is one of the four sides.
bool IsOutDirection(int outLocation);

}  // namespace slidekit::solvers
