/*
 * Converts between block words and their fields, turns a block into the occupancy bits it covers,
 * and decides whether a board is consistent. CheckBoard ties these together: it unpacks a word,
 * asks BlockCells for its cells and merges them into a running set, which must equal the occupancy
 * word at the end. The functions share no state, so their results depend on the arguments alone.
 */
#include "solvers/BlockBoard.h"

#include <fmt/format.h>

namespace slidekit::solvers {

std::int64_t CompressBlock(int x, int y, int unit, bool horizontal, bool vertical, bool isLead) {
    // A lead block of length 2 lying horizontally at (1,4) gives 2 + 256 + 512 + 16 + 1 = 787. A
    // field that is too large carries into its neighbour: unit 8 adds 64, which reads back as y
    // raised by one.
    std::int64_t word = (horizontal ? 2 : 0) + static_cast<std::int64_t>(y) * 64 +
                        static_cast<std::int64_t>(x) * 512 + static_cast<std::int64_t>(unit) * 8 +
                        (vertical ? 4 : 0);
    return isLead ? (word | 1) : (word & ~std::int64_t{1});
}

void UncompressBlock(std::int64_t blockData, int& x, int& y, int& unit, bool& horizontal, bool& vertical,
                     bool& isLead) {
    isLead = (blockData & 1) != 0;
    horizontal = (blockData & 2) != 0;
    vertical = (blockData & 4) != 0;
    unit = static_cast<int>((blockData >> 3) & 7);
    y = static_cast<int>((blockData >> 6) & 7);
    x = static_cast<int>((blockData >> 9) & 7);
}

BlockFields UncompressBlock(std::int64_t blockData) {
    BlockFields f;
    UncompressBlock(blockData, f.x, f.y, f.unit, f.horizontal, f.vertical, f.isLead);
    return f;
}

bool GetCellHasBlock(std::int64_t cellDatas, int x, int y) {
    // The double modulo keeps the shift count in 0..63 for coordinates off the board; (1,0) comes
    // to -1 and reads bit 63.
    int bit = ((y + 6 * x - 7) % 64 + 64) % 64;
    return ((static_cast<std::uint64_t>(cellDatas) >> bit) & 1) != 0;
}

bool UpdateCell(std::int64_t cellDatas, int x, int y, bool blanking, std::int64_t& result) {
    if (x < 1 || x > BOARD_SIZE || y < 1 || y > BOARD_SIZE) {
        result = cellDatas;
        return false;
    }
    std::int64_t bit = std::int64_t{1} << (6 * (x - 1) + (y - 1));
    // Plain arithmetic, so the cell must be marked before blanking and empty before marking;
    // otherwise a borrow or carry changes other cells.
    result = blanking ? cellDatas - bit : cellDatas + bit;
    return true;
}

std::uint64_t BlockCells(const BlockFields& block) {
    int w = block.Width();
    int h = block.Height();
    // Checked before any shift, which also keeps h at 6 or less below.
    if (w < 1 || h < 1 || block.x < 1 || block.y < 1 || block.x + w - 1 > BOARD_SIZE ||
        block.y + h - 1 > BOARD_SIZE)
        return 0;
    // One column of the block as h consecutive bits, repeated six bits further on per column. A
    // horizontal block of length 2 at (1,4) gives 8 | 512 = 520.
    std::uint64_t column = ((std::uint64_t{1} << h) - 1) << (block.y - 1);
    std::uint64_t cells = 0;
    for (int c = block.x; c < block.x + w; ++c) cells |= column << (6 * (c - 1));
    return cells;
}

std::string CheckBoard(std::span<const std::int64_t> board) {
    if (board.empty()) return {};
    auto occupancy = static_cast<std::uint64_t>(board[0]);
    if (occupancy >> 36)
        return fmt::format("the occupancy word {} marks cells outside the 6x6 board (bits above 35)", board[0]);
    std::uint64_t covered = 0;
    for (std::size_t i = 1; i < board.size(); ++i) {
        std::int64_t word = board[i];
        // The unsigned cast makes negative words fail here too, since their top bits are set.
        if (static_cast<std::uint64_t>(word) >> 12)
            return fmt::format("block {} (word {}) has bits set above bit 11", i, word);
        BlockFields f = UncompressBlock(word);
        if ((f.horizontal || f.vertical) && f.unit == 0)
            return fmt::format("block {} (word {}) has length 0 and covers no cell", i, word);
        std::uint64_t cells = BlockCells(f);
        if (cells == 0)
            return fmt::format("block {} (word {}) at ({},{}) of size {}x{} lies outside the board", i, word, f.x,
                               f.y, f.Width(), f.Height());
        if (cells & covered) {
            // The merged set shows that an overlap exists but not with which block, so the earlier
            // blocks are scanned again to name it.
            for (std::size_t j = 1; j < i; ++j)
                if (BlockCells(UncompressBlock(board[j])) & cells)
                    return fmt::format("block {} (word {}) overlaps block {} (word {})", i, word, j, board[j]);
        }
        covered |= cells;
    }
    if (covered != occupancy)
        return fmt::format("the occupancy word {} does not match the blocks' cells {}", board[0],
                           static_cast<std::int64_t>(covered));
    return {};
}

bool IsOutDirection(int outLocation) { return outLocation >= 1 && outLocation <= 4; }

}  // namespace slidekit::solvers
