#pragma once
// Random valid sliding-block boards for comparing searches: blocks of every
// length and flag combination, placed without overlap; block 1 is a lead block.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "solvers/BlockBoard.h"

namespace slidekit::solvers::boards {

// `minBlocks`..`maxBlocks` blocks are aimed for; `longest` caps the one-axis lengths
// (short blocks let a crowded board hold more than twenty movers); at most
// `mostSquares` squares, as each multiplies the positions.
inline std::vector<std::int64_t> RandomBoard(std::mt19937& rng, int minBlocks = 3, int maxBlocks = 12,
                                             int longest = 7, int mostSquares = 1) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<std::int64_t> board{0};
    std::uint64_t covered = 0;
    int wanted = pick(minBlocks, maxBlocks);
    int squares = 0;
    for (int attempt = 0; attempt < std::max(200, 16 * maxBlocks) && static_cast<int>(board.size()) <= wanted; ++attempt) {
        int kind = pick(0, 9);  // mostly one-axis blocks, some squares and fixed cells
        bool horizontal = kind < 4 || kind == 8;
        bool vertical = (kind >= 4 && kind < 8) || kind == 8;
        if (board.size() == 1 && !horizontal && !vertical) horizontal = true;
        if (horizontal && vertical && ++squares > mostSquares) continue;
        int unit = horizontal && vertical ? pick(1, 3) : (horizontal || vertical) ? pick(1, longest) : pick(0, 7);
        bool lead = board.size() == 1 || pick(0, 15) == 0;
        BlockFields f{pick(1, 6), pick(1, 6), unit, horizontal, vertical, lead};
        std::uint64_t cells = BlockCells(f);
        if (cells == 0 || (cells & covered)) continue;
        covered |= cells;
        board.push_back(CompressBlock(f.x, f.y, f.unit, f.horizontal, f.vertical, f.isLead));
    }
    board[0] = static_cast<std::int64_t>(covered);
    return board;
}

// A classic card: the lead block of two cells on the third row, then ten to
// fourteen one-axis blocks of two or three cells where they fit.
inline std::vector<std::int64_t> RandomCard(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    BlockFields lead{pick(1, 3), 3, 2, true, false, true};
    std::vector<std::int64_t> board{0, CompressBlock(lead.x, lead.y, lead.unit, true, false, true)};
    std::uint64_t covered = BlockCells(lead);
    const int wanted = pick(10, 14);
    for (int attempt = 0; attempt < 400 && static_cast<int>(board.size()) <= wanted; ++attempt) {
        bool horizontal = pick(0, 1) == 0;
        BlockFields f{pick(1, 6), pick(1, 6), pick(2, 3), horizontal, !horizontal, false};
        if (horizontal && f.y == 3) continue;  // a second block in the lead's row only walls it in
        std::uint64_t cells = BlockCells(f);
        if (cells == 0 || (cells & covered)) continue;
        covered |= cells;
        board.push_back(CompressBlock(f.x, f.y, f.unit, f.horizontal, f.vertical, false));
    }
    board[0] = static_cast<std::int64_t>(covered);
    return board;
}

}  // namespace slidekit::solvers::boards
