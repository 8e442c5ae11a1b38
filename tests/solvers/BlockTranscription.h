/*
 * Searches a sliding-block board one generation of moves at a time and turns the first finished
 * board into a list of moves. FindPerfectSteps clears the shared queue and map, Search runs a
 * generation for each allowed depth, and StepsToTable follows parent keys back from the board
 * found. A board is a word list: the cells at index 0, then one word per block. A board solved at
 * the start and one not solved within the limit both give an empty list.
 */
#pragma once
// A plain, deliberately literal rendering of the breadth-first sliding-block
// search: decimal-text keys, a queue of whole boards with duplicates, a map of
// expanded boards. The tests and benchmarks hold the fast search to its answers.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solvers/BlockBoard.h"

namespace slidekit::solvers::transcription {

struct BoardNode {
    std::uint32_t layer = 0;
    // Key of the board this one was made from, looked up in closeMap; the root has none.
    std::optional<std::string> parent;
    std::vector<std::int64_t> data;
    bool IsEmpty() const { return layer == 0 && !parent && data.empty(); }
};

class BlockSolver {
public:
    std::vector<BlockStep> FindPerfectSteps(const std::vector<std::int64_t>& rootData, int outLocation,
                                            int expect) {
        outDirection = outLocation;
        openList.clear();
        closeMap.clear();
        // Four directions times six distances bounds the moves of one block at 24, so a board of
        // two blocks reserves 48.
        nextBoardMaxNumber = 24 * (static_cast<int>(rootData.size()) - 1);
        BoardNode root{0, std::nullopt, rootData};
        BoardNode found = Search(root, expect);
        return StepsToTable(found);
    }

    // The steps of the search, open so the tests can hold them to worked examples.
    using Pair = std::pair<std::int64_t, std::int64_t>;

    std::string NodeToString(const BoardNode& node) {
        stringBuilder.clear();
        // The cell word is skipped, since the blocks determine it: {3670276, 723, 2204} gives
        // "7232204".
        for (std::size_t i = 1; i < node.data.size(); ++i) stringBuilder += std::to_string(node.data[i]);
        return stringBuilder;
    }

    static std::optional<Pair> MoveBlock(std::int64_t blockData, int direction, std::int64_t cellDatas,
                                         int distance) {
        int x, y, unit;
        bool horizontal, vertical, isLead;
        UncompressBlock(blockData, x, y, unit, horizontal, vertical, isLead);
        if ((direction == 1 || direction == 2) && !horizontal) return std::nullopt;
        if ((direction == 3 || direction == 4) && !vertical) return std::nullopt;
        int dx = direction == 1 ? -1 : direction == 2 ? 1 : 0;
        int dy = direction == 3 ? 1 : direction == 4 ? -1 : 0;
        int w = horizontal ? unit : 1;
        int h = vertical ? unit : 1;
        int nx = x + dx * distance;
        int ny = y + dy * distance;
        // A block of two at x = 1 may slide right by 4, as 5 + 2 - 1 = 6, but not by 5.
        if (ny < 1 || nx < 1 || nx + w - 1 > 6 || ny + h - 1 > 6) return std::nullopt;
        // The block's own cells are emptied first, or a short slide would collide with its old
        // place.
        std::int64_t running = cellDatas;
        for (int cx = x; cx < x + w; ++cx)
            for (int cy = y; cy < y + h; ++cy) UpdateCell(running, cx, cy, true, running);
        for (int cx = nx; cx < nx + w; ++cx)
            for (int cy = ny; cy < ny + h; ++cy) {
                if (GetCellHasBlock(running, cx, cy)) return std::nullopt;
                UpdateCell(running, cx, cy, false, running);
            }
        return Pair{running, CompressBlock(nx, ny, unit, horizontal, vertical, isLead)};
    }

    static std::optional<std::vector<std::optional<Pair>>> GetBlockNextDatas(std::int64_t blockData,
                                                                             std::int64_t cellDatas) {
        std::vector<std::optional<Pair>> list(24);
        int count = 0;
        for (int direction = 1; direction <= 4; ++direction)
            for (int distance = 1; distance <= 6; ++distance) {
                // MoveBlock tests just the landing cells, so trying distances upward and stopping
                // at the first refusal is what keeps a block from jumping over another.
                auto pair = MoveBlock(blockData, direction, cellDatas, distance);
                if (!pair) break;
                list[count++] = pair;
            }
        if (count == 0) return std::nullopt;
        return list;
    }

    std::optional<std::vector<std::vector<std::int64_t>>> GetBoardNextDatas(const std::vector<std::int64_t>& board) {
        if (board.size() < 2) return std::nullopt;
        std::optional<std::vector<std::vector<std::int64_t>>> result;
        for (std::size_t c = 1; c < board.size(); ++c) {
            auto moves = GetBlockNextDatas(board[c], board[0]);
            if (!moves) continue;
            for (auto& pair : *moves) {
                if (!pair) break;
                if (!result) {
                    result.emplace();
                    result->reserve(static_cast<std::size_t>(nextBoardMaxNumber));
                }
                std::vector<std::int64_t> copy = board;
                // One block word changes per move, which lets FindMovedBlock tell the move from
                // the first difference.
                copy[0] = pair->first;
                copy[c] = pair->second;
                result->push_back(std::move(copy));
            }
        }
        return result;
    }

private:
    bool IsComplete(const BoardNode& node) const {
        for (std::size_t i = 1; i < node.data.size(); ++i) {
            int x, y, unit;
            bool horizontal, vertical, isLead;
            UncompressBlock(node.data[i], x, y, unit, horizontal, vertical, isLead);
            if (!isLead) continue;
            // The lead has to lie flush with the exit wall along its own axis: two cells starting
            // at x = 5 finish on the right, since 5 + 2 - 1 = 6.
            if (horizontal && outDirection == 2 && x + unit - 1 == 6) return true;
            if (horizontal && outDirection == 1 && x == 1) return true;
            if (vertical && outDirection == 3 && y + unit - 1 == 6) return true;
            if (vertical && outDirection == 4 && y == 1) return true;
        }
        return false;
    }

    BoardNode FindSameGeneration() {
        // The count is taken before the loop because children join the same queue; without it the
        // generations would run together.
        std::size_t m = openList.size();
        for (std::size_t i = 0; i < m; ++i) {
            BoardNode node = std::move(openList.front());
            openList.pop_front();
            if (IsComplete(node)) return node;
            std::string key = NodeToString(node);
            // Duplicates are dropped here, on leaving the queue, so the first arrival supplies the
            // parent.
            if (closeMap.count(key)) continue;
            if (auto next = GetBoardNextDatas(node.data))
                for (auto& data : *next) openList.push_back(BoardNode{node.layer + 1, key, std::move(data)});
            // Stored after expansion, because the move empties the node whose data the children
            // are built from.
            closeMap.emplace(key, std::move(node));
        }
        return {};
    }

    BoardNode Search(const BoardNode& root, int expect) {
        openList.push_back(root);
        // Generation g tests boards g moves from the root, so a limit of 2 still finds a two-move
        // answer and a negative one tests nothing.
        for (int generation = 0; generation <= expect; ++generation) {
            BoardNode found = FindSameGeneration();
            if (!found.IsEmpty()) return found;
        }
        return {};
    }

    static std::int64_t FindMovedBlock(const BoardNode& now, const BoardNode& next, std::int64_t& nextBlock) {
        for (std::size_t i = 1; i < now.data.size(); ++i)
            if (now.data[i] != next.data[i]) {
                nextBlock = next.data[i];
                return now.data[i];
            }
        nextBlock = 0;
        return 0;
    }

    std::vector<BlockStep> StepsToTable(const BoardNode& found) {
        std::vector<BlockStep> steps;
        if (found.IsEmpty() || found.layer == 0) return steps;
        std::vector<BoardNode> path{found};
        while (path.back().parent) path.push_back(closeMap.at(*path.back().parent));
        // The path runs from the end to the root, so it is read backwards: with layers 2, 1, 0 in
        // it, k = 2 gives the first move and k = 1 the second.
        for (std::size_t k = path.size() - 1; k > 0; --k) {
            std::int64_t nextBlock;
            std::int64_t nowBlock = FindMovedBlock(path[k], path[k - 1], nextBlock);
            BlockFields a = UncompressBlock(nowBlock);
            BlockFields b = UncompressBlock(nextBlock);
            steps.push_back({a.x, a.y, b.x, b.y});
        }
        return steps;
    }

    int outDirection = 2;
    std::deque<BoardNode> openList;
    std::unordered_map<std::string, BoardNode> closeMap;
    std::string stringBuilder;
    int nextBoardMaxNumber = 0;
};

}  // namespace slidekit::solvers::transcription
