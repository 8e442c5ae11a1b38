#include "solvers/SlidingBlockSearch.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace slidekit::solvers {

namespace {

constexpr std::uint32_t NO_PARENT = 0xFFFFFFFFu;

enum class Emitted { Known, Added, Complete, Full };

inline int CellShift(int x, int y) { return 6 * (x - 1) + (y - 1); }

template <int K>
inline std::uint64_t HashKey(const std::uint64_t* key) {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    for (int i = 0; i < K; ++i) {
        h = (h ^ key[i]) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 31;
    }
    return h;
}

template <int K>
inline bool SameKey(const std::uint64_t* a, const std::uint64_t* b) {
    for (int i = 0; i < K; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

void SlidingBlockSearch::Clear() {
    movers = {};
    keys = {};
    occupancy = {};
    parents = {};
    movedBy = {};
    table = {};
    outcome = Outcome::NotFound;
}

void SlidingBlockSearch::Position(const std::uint64_t* key, const Mover& m, int& x, int& y) const {
    std::uint64_t v = key[m.word] >> m.shift;
    if (m.horizontal && m.vertical) {
        x = static_cast<int>(v & 7) + 1;
        y = static_cast<int>((v >> 3) & 7) + 1;
    } else if (m.horizontal) {
        x = static_cast<int>(v & 7) + 1;
        y = m.fixedY;
    } else {
        x = m.fixedX;
        y = static_cast<int>(v & 7) + 1;
    }
}

std::vector<BlockStep> SlidingBlockSearch::Solve(std::span<const std::int64_t> board, OutDirection out,
                                                 int expect, const SlidingBlockLimits& limits) {
    keys.clear();
    occupancy.clear();
    parents.clear();
    movedBy.clear();
    movers.clear();
    outcome = Outcome::NotFound;
    if (expect < 0 || board.size() < 2) return {};

    // Lay out the key: fields never straddle two words, so a position is one shift.
    std::vector<std::uint64_t> rootKey(1, 0);
    int bitsUsed = 0;
    bool rootComplete = false;
    for (std::size_t i = 1; i < board.size(); ++i) {
        BlockFields f = UncompressBlock(board[i]);
        if (!f.horizontal && !f.vertical) continue;  // never moves, never completes
        Mover m{};
        m.index = static_cast<int>(i);
        m.w = f.Width();
        m.h = f.Height();
        m.horizontal = f.horizontal;
        m.vertical = f.vertical;
        int bits = (f.horizontal && f.vertical) ? 6 : 3;
        if (bitsUsed + bits > 64) {
            rootKey.push_back(0);
            bitsUsed = 0;
        }
        m.word = static_cast<int>(rootKey.size()) - 1;
        m.shift = bitsUsed;
        bitsUsed += bits;
        m.fixedX = f.horizontal ? 0 : f.x;
        m.fixedY = f.vertical ? 0 : f.y;
        m.rect = BlockCells(BlockFields{1, 1, f.unit, f.horizontal, f.vertical, false});
        m.column = (std::uint64_t{1} << m.h) - 1;
        m.row = 0;
        for (int c = 0; c < m.w; ++c) m.row |= std::uint64_t{1} << (6 * c);
        m.goalX = m.goalY = 0;
        if (f.isLead) {
            if (f.horizontal && out == OutDirection::Right) m.goalX = BOARD_SIZE + 1 - f.unit;
            if (f.horizontal && out == OutDirection::Left) m.goalX = 1;
            if (f.vertical && out == OutDirection::Up) m.goalY = BOARD_SIZE + 1 - f.unit;
            if (f.vertical && out == OutDirection::Down) m.goalY = 1;
            if ((m.goalX && f.x == m.goalX) || (m.goalY && f.y == m.goalY)) rootComplete = true;
        }
        std::uint64_t value = f.horizontal && f.vertical ? static_cast<std::uint64_t>((f.x - 1) | ((f.y - 1) << 3))
                              : f.horizontal              ? static_cast<std::uint64_t>(f.x - 1)
                                                          : static_cast<std::uint64_t>(f.y - 1);
        rootKey[m.word] |= value << m.shift;
        movers.push_back(m);
    }
    if (rootComplete) {
        outcome = Outcome::Solved;
        return {};
    }
    if (movers.empty()) return {};
    auto rootOccupancy = static_cast<std::uint64_t>(board[0]);
    std::size_t maxBoards = limits.maxBoards == 0 ? 1 : limits.maxBoards;
    switch (rootKey.size()) {
        case 1: return Run<1>(rootKey, rootOccupancy, expect, maxBoards);
        case 2: return Run<2>(rootKey, rootOccupancy, expect, maxBoards);
        case 3: return Run<3>(rootKey, rootOccupancy, expect, maxBoards);
        case 4: return Run<4>(rootKey, rootOccupancy, expect, maxBoards);
        default: throw std::logic_error("sliding-block key wider than a 6x6 board allows");
    }
}

template <int K>
std::vector<BlockStep> SlidingBlockSearch::Run(const std::vector<std::uint64_t>& rootKey,
                                               std::uint64_t rootOccupancy, int expect,
                                               std::size_t maxBoards) {
    // Room for a typical level's whole cluster up front (fewer when the blocks have
    // fewer places between them); larger searches double it.
    constexpr std::size_t TYPICAL_BOARDS = 4096;
    std::size_t places = 1;
    for (const Mover& m : movers) {
        places *= static_cast<std::size_t>((m.horizontal ? BOARD_SIZE + 1 - m.w : 1) *
                                           (m.vertical ? BOARD_SIZE + 1 - m.h : 1));
        if (places >= TYPICAL_BOARDS) break;
    }
    const std::size_t expected = std::min({maxBoards, TYPICAL_BOARDS, places});
    keys.reserve(expected * K);
    occupancy.reserve(expected);
    parents.reserve(expected);
    movedBy.reserve(expected);
    std::size_t tableSize = 16;
    while (tableSize < 2 * expected) tableSize *= 2;
    table.assign(tableSize, 0);
    std::size_t mask = tableSize - 1;

    auto findSlot = [&](const std::uint64_t* key) -> std::uint32_t& {
        std::size_t slot = HashKey<K>(key) & mask;
        while (table[slot] != 0 && !SameKey<K>(&keys[(table[slot] - 1) * K], key)) slot = (slot + 1) & mask;
        return table[slot];
    };
    auto grow = [&] {
        tableSize *= 2;
        mask = tableSize - 1;
        table.assign(tableSize, 0);
        for (std::size_t n = 0; n < occupancy.size(); ++n) findSlot(&keys[n * K]) = static_cast<std::uint32_t>(n + 1);
    };

    keys.insert(keys.end(), rootKey.begin(), rootKey.end());
    occupancy.push_back(rootOccupancy);
    parents.push_back(NO_PARENT);
    movedBy.push_back(0);
    findSlot(keys.data()) = 1;

    std::size_t genStart = 0;
    std::size_t genEnd = 1;
    for (int layer = 0; layer < expect && genStart < genEnd; ++layer) {
        for (std::size_t n = genStart; n < genEnd; ++n) {
            std::array<std::uint64_t, K> key;
            for (int k = 0; k < K; ++k) key[k] = keys[n * K + k];
            const std::uint64_t occ = occupancy[n];
            for (std::size_t mi = 0; mi < movers.size(); ++mi) {
                const Mover& m = movers[mi];
                int x, y;
                Position(key.data(), m, x, y);
                const std::uint64_t without = occ & ~(m.rect << CellShift(x, y));
                // Adds the board with this mover at (nx, ny), unless it is known already.
                auto emit = [&](int nx, int ny) -> Emitted {
                    std::array<std::uint64_t, K> next = key;
                    std::uint64_t value = m.horizontal && m.vertical
                                              ? static_cast<std::uint64_t>((nx - 1) | ((ny - 1) << 3))
                                          : m.horizontal ? static_cast<std::uint64_t>(nx - 1)
                                                         : static_cast<std::uint64_t>(ny - 1);
                    std::uint64_t fieldMask = (m.horizontal && m.vertical ? 0x3Full : 0x7ull) << m.shift;
                    next[m.word] = (next[m.word] & ~fieldMask) | (value << m.shift);
                    std::uint32_t& slot = findSlot(next.data());
                    if (slot != 0) return Emitted::Known;
                    if (occupancy.size() >= maxBoards) return Emitted::Full;
                    slot = static_cast<std::uint32_t>(occupancy.size() + 1);
                    keys.insert(keys.end(), next.begin(), next.end());
                    occupancy.push_back(without | (m.rect << CellShift(nx, ny)));
                    parents.push_back(static_cast<std::uint32_t>(n));
                    movedBy.push_back(static_cast<std::uint8_t>(mi));
                    if (occupancy.size() * 2 > tableSize) grow();
                    bool complete = (m.goalX && nx == m.goalX) || (m.goalY && ny == m.goalY);
                    return complete ? Emitted::Complete : Emitted::Added;
                };
                // Each direction stops at its first blocked cell; only the cells newly
                // entered need a test, the rest were entered at shorter distances.
                auto slide = [&]() -> Emitted {
                    Emitted e;
                    if (m.horizontal) {
                        for (int nx = x - 1; nx >= 1 && !(occ & (m.column << CellShift(nx, y))); --nx)
                            if ((e = emit(nx, y)) >= Emitted::Complete) return e;
                        for (int c = x + m.w; c <= BOARD_SIZE && !(occ & (m.column << CellShift(c, y))); ++c)
                            if ((e = emit(c - m.w + 1, y)) >= Emitted::Complete) return e;
                    }
                    if (m.vertical) {
                        for (int r = y + m.h; r <= BOARD_SIZE && !(occ & (m.row << CellShift(x, r))); ++r)
                            if ((e = emit(x, r - m.h + 1)) >= Emitted::Complete) return e;
                        for (int ny = y - 1; ny >= 1 && !(occ & (m.row << CellShift(x, ny))); --ny)
                            if ((e = emit(x, ny)) >= Emitted::Complete) return e;
                    }
                    return Emitted::Added;
                };
                switch (slide()) {
                    case Emitted::Full: outcome = Outcome::LimitReached; return {};
                    case Emitted::Complete: outcome = Outcome::Solved; return Path(occupancy.size() - 1, K);
                    default: break;
                }
            }
        }
        genStart = genEnd;
        genEnd = occupancy.size();
    }
    return {};
}

std::vector<BlockStep> SlidingBlockSearch::Path(std::size_t node, int keyWords) const {
    std::size_t length = 0;
    for (std::size_t n = node; parents[n] != NO_PARENT; n = parents[n]) ++length;
    std::vector<BlockStep> steps(length);
    std::size_t k = length;
    for (std::size_t n = node; parents[n] != NO_PARENT; n = parents[n]) {
        const Mover& m = movers[movedBy[n]];
        BlockStep& step = steps[--k];
        Position(&keys[parents[n] * keyWords], m, step.nowX, step.nowY);
        Position(&keys[n * keyWords], m, step.nextX, step.nextY);
    }
    return steps;
}

}  // namespace slidekit::solvers
