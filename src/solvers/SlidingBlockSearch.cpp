/*
 * Finds a shortest solution by searching breadth-first over whole boards. Solve packs the changing
 * coordinates of the movable blocks into a key of one to four words and starts Run for that width.
 * Run numbers boards as it finds them and keeps key, occupancy, parent and moved block in parallel
 * arrays, with a hash table to recognise known boards; Path follows the parents back from the
 * solved one. Solve does not validate its input, so the board must already satisfy CheckBoard. The
 * arrays are members, so one object can run one search at a time.
 */
#include "solvers/SlidingBlockSearch.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace slidekit::solvers {

namespace {

// Marks the root in parents; the other entries there are node numbers.
constexpr std::uint32_t NO_PARENT = 0xFFFFFFFFu;
// No key word is all ones: a field holds at most 5 (6 places), and the bits
// above the last field are zero.
constexpr std::uint64_t FREE_SLOT = ~std::uint64_t{0};

// A board one move from the one being expanded.
template <int K>
struct Child {
    std::array<std::uint64_t, K> key;
    std::uint64_t occupancy;
    // The full hash rather than a slot number, because the table may grow between building this
    // child and inserting it.
    std::uint32_t hash;
    // An index into movers. Eight bits are enough, since blocks that do not overlap number at most
    // 36 on this board.
    std::uint8_t mover;
    bool complete;  // the move puts a lead block on its goal
};
// A one-axis block has at most five other places on its line, a square ten.
constexpr std::size_t MOST_CHILDREN_PER_MOVER = 2 * (BOARD_SIZE - 1);

// Also the distance that carries a shape anchored at (1,1) to (x,y): for (3,2) it is 13.
inline int CellShift(int x, int y) { return 6 * (x - 1) + (y - 1); }

template <int K>
inline std::uint32_t HashKey(const std::uint64_t* key) {
    std::uint64_t h = 0x243F6A8885A308D3ull;
    for (int i = 0; i < K; ++i) {
        h = (h ^ key[i]) * 0x9E3779B97F4A7C15ull;
        // Multiplication pushes differences towards the high bits, while the table picks a slot
        // from the low ones, so the high bits are folded back down.
        h ^= h >> 31;
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Equal keys mean equal boards, since coordinates left out of the key cannot change during a
// search.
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

// Fields hold the coordinate minus one. A block moving on both axes keeps x in the low three bits
// and y in the next three; the others take their constant coordinate from the mover.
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
    // outcome is already NotFound here, so these inputs look like an unsuccessful search.
    if (expect < 0 || board.size() < 2) return {};

    // Lay out the key: fields never straddle two words, so a position is one shift.
    std::vector<std::uint64_t> rootKey(1, 0);
    int bitsUsed = 0;
    bool rootComplete = false;
    for (std::size_t i = 1; i < board.size(); ++i) {
        BlockFields f = UncompressBlock(board[i]);
        // Such a block still obstructs the others through the occupancy word. Skipping it makes
        // positions in movers differ from board indexes.
        if (!f.horizontal && !f.vertical) continue;  // never moves, never completes
        Mover m{};
        m.index = static_cast<int>(i);
        m.w = f.Width();
        m.h = f.Height();
        m.horizontal = f.horizontal;
        m.vertical = f.vertical;
        int bits = (f.horizontal && f.vertical) ? 6 : 3;
        // Twenty-one 3-bit fields use 63 bits, so a twenty-second opens a new word.
        if (bitsUsed + bits > 64) {
            rootKey.push_back(0);
            bitsUsed = 0;
        }
        m.word = static_cast<int>(rootKey.size()) - 1;
        m.shift = bitsUsed;
        bitsUsed += bits;
        m.fixedX = f.horizontal ? 0 : f.x;
        m.fixedY = f.vertical ? 0 : f.y;
        // The block's shape anchored at (1,1), shifted into place during the search. A horizontal
        // block of length 2 gives bits 0 and 6, or 65.
        m.rect = BlockCells(BlockFields{1, 1, f.unit, f.horizontal, f.vertical, false});
        // column and row describe one edge of the block: the cells it newly enters with a one-cell
        // step sideways or up and down.
        m.column = (std::uint64_t{1} << m.h) - 1;
        m.row = 0;
        for (int c = 0; c < m.w; ++c) m.row |= std::uint64_t{1} << (6 * c);
        // Coordinates start at 1, so 0 can stand for no goal on that axis.
        m.goalX = m.goalY = 0;
        if (f.isLead) {
            // A block of length 2 has its goal at x = 5, where it covers cells 5 and 6. A lead
            // that cannot move along the exit's axis gets no goal.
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
    // The empty list is the same as for a failed search, so outcome is what tells them apart.
    // Being tested before Run, this holds even when expect is 0.
    if (rootComplete) {
        outcome = Outcome::Solved;
        return {};
    }
    if (movers.empty()) return {};
    auto rootOccupancy = static_cast<std::uint64_t>(board[0]);
    // The root is stored without a limit test, so the smallest meaningful limit is one board.
    std::size_t maxBoards = limits.maxBoards == 0 ? 1 : limits.maxBoards;
    switch (rootKey.size()) {
        case 1: return Run<1>(rootKey, rootOccupancy, expect, maxBoards);
        case 2: return Run<2>(rootKey, rootOccupancy, expect, maxBoards);
        case 3: return Run<3>(rootKey, rootOccupancy, expect, maxBoards);
        case 4: return Run<4>(rootKey, rootOccupancy, expect, maxBoards);
        // The widest case is 36 one-cell blocks moving on both axes: ten 6-bit fields fit in a
        // word, so four words hold them all.
        default: throw std::logic_error("sliding-block key wider than a 6x6 board allows");
    }
}

// The key width is a template parameter, so keys fit in fixed-size arrays and their loops have
// constant bounds.
template <int K>
std::vector<BlockStep> SlidingBlockSearch::Run(const std::vector<std::uint64_t>& rootKey,
                                               std::uint64_t rootOccupancy, int expect,
                                               std::size_t maxBoards) {
    // Room for a typical level's whole cluster up front (fewer when the blocks have
    // fewer places between them); larger searches double it.
    constexpr std::size_t TYPICAL_BOARDS = 4096;
    std::size_t places = 1;
    for (const Mover& m : movers) {
        // Multiplies the places per block while ignoring collisions, which can only overestimate.
        // Lengths 2 and 3 on one axis each give 5 * 4 = 20. Leaving the loop early keeps the
        // product from overflowing.
        places *= static_cast<std::size_t>((m.horizontal ? BOARD_SIZE + 1 - m.w : 1) *
                                           (m.vertical ? BOARD_SIZE + 1 - m.h : 1));
        if (places >= TYPICAL_BOARDS) break;
    }
    const std::size_t expected = std::min({maxBoards, TYPICAL_BOARDS, places});
    keys.reserve(expected * K);
    occupancy.reserve(expected);
    parents.reserve(expected);
    movedBy.reserve(expected);
    // A power of two, so that mask can replace a modulo, and at least twice the expected boards:
    // 20 boards lead to 64 slots.
    std::size_t tableSize = 16;
    while (tableSize < 2 * expected) tableSize *= 2;
    // Also wipes the entries of an earlier search, which Solve does not clear.
    table.assign(tableSize * K, FREE_SLOT);
    std::size_t mask = tableSize - 1;

    // The closed set holds the keys themselves: a probe reads one place, and
    // growing rehashes without touching the key store.
    auto findSlot = [&](const std::uint64_t* key, std::uint32_t hash) -> std::uint64_t* {
        std::size_t slot = hash & mask;
        for (;;) {
            std::uint64_t* entry = &table[slot * K];
            // Testing the first word is enough, as no key word equals FREE_SLOT. The probe ends
            // because the table is kept at most half full. The returned pointer is valid only
            // until the next grow.
            if (entry[0] == FREE_SLOT || SameKey<K>(entry, key)) return entry;
            slot = (slot + 1) & mask;
        }
    };
    auto grow = [&] {
        std::vector<std::uint64_t> old(tableSize * 2 * K, FREE_SLOT);
        old.swap(table);
        // Size and mask must change before the loop, because findSlot places the old keys through
        // them.
        tableSize *= 2;
        mask = tableSize - 1;
        for (std::size_t at = 0; at < old.size(); at += K) {
            if (old[at] == FREE_SLOT) continue;
            std::copy_n(&old[at], K, findSlot(&old[at], HashKey<K>(&old[at])));
        }
    };

    // Sized once for the worst case, so add can write without a bounds check.
    std::vector<Child<K>> children(movers.size() * MOST_CHILDREN_PER_MOVER);

    keys.insert(keys.end(), rootKey.begin(), rootKey.end());
    occupancy.push_back(rootOccupancy);
    parents.push_back(NO_PARENT);
    // A placeholder to keep the arrays aligned; the root's parent is tested before this value is
    // used.
    movedBy.push_back(0);
    std::copy_n(keys.data(), K, findSlot(keys.data(), HashKey<K>(keys.data())));

    std::size_t genStart = 0;
    std::size_t genEnd = 1;
    // genStart to genEnd is one generation, and new boards are appended behind it. The search ends
    // when a generation adds nothing or after expect generations, both leaving NotFound.
    for (int layer = 0; layer < expect && genStart < genEnd; ++layer) {
        for (std::size_t n = genStart; n < genEnd; ++n) {
            std::array<std::uint64_t, K> key;
            for (int k = 0; k < K; ++k) key[k] = keys[n * K + k];
            const std::uint64_t occ = occupancy[n];
            // Every place a one-axis block reaches from here, its parent reached
            // too, with the same cells free: those boards are all known already.
            const std::size_t skipped =
                parents[n] == NO_PARENT || (movers[movedBy[n]].horizontal && movers[movedBy[n]].vertical)
                    ? movers.size()
                    : movedBy[n];
            // First every child in successor order, with its slot fetched ahead, so
            // that the table's cache misses overlap instead of following each other.
            std::size_t count = 0;
            for (std::size_t mi = 0; mi < movers.size(); ++mi) {
                if (mi == skipped) continue;
                const Mover& m = movers[mi];
                int x, y;
                Position(key.data(), m, x, y);
                // The other blocks alone, from which the child's occupancy is built. The
                // blocked-cell tests below can use occ, since the cells they look at lie outside
                // the block itself.
                const std::uint64_t without = occ & ~(m.rect << CellShift(x, y));
                const std::uint64_t fieldMask = (m.horizontal && m.vertical ? 0x3Full : 0x7ull) << m.shift;
                auto add = [&](int nx, int ny) {
                    Child<K>& child = children[count++];
                    std::uint64_t value = m.horizontal && m.vertical
                                              ? static_cast<std::uint64_t>((nx - 1) | ((ny - 1) << 3))
                                          : m.horizontal ? static_cast<std::uint64_t>(nx - 1)
                                                         : static_cast<std::uint64_t>(ny - 1);
                    child.key = key;
                    child.key[m.word] = (key[m.word] & ~fieldMask) | (value << m.shift);
                    child.hash = HashKey<K>(child.key.data());
                    child.occupancy = without | (m.rect << CellShift(nx, ny));
                    child.mover = static_cast<std::uint8_t>(mi);
                    child.complete = (m.goalX && nx == m.goalX) || (m.goalY && ny == m.goalY);
                    __builtin_prefetch(&table[(child.hash & mask) * K]);
                };
                // Each direction stops at its first blocked cell; only the cells newly
                // entered need a test, the rest were entered at shorter distances.
                if (m.horizontal) {
                    for (int nx = x - 1; nx >= 1 && !(occ & (m.column << CellShift(nx, y))); --nx) add(nx, y);
                    // c is the column entered by the right edge, so the block's own x is c - w +
                    // 1: width 2 entering column 3 stands at x = 2.
                    for (int c = x + m.w; c <= BOARD_SIZE && !(occ & (m.column << CellShift(c, y))); ++c)
                        add(c - m.w + 1, y);
                }
                if (m.vertical) {
                    for (int r = y + m.h; r <= BOARD_SIZE && !(occ & (m.row << CellShift(x, r))); ++r)
                        add(x, r - m.h + 1);
                    for (int ny = y - 1; ny >= 1 && !(occ & (m.row << CellShift(x, ny))); --ny) add(x, ny);
                }
            }
            for (std::size_t c = 0; c < count; ++c) {
                const Child<K>& child = children[c];
                std::uint64_t* slot = findSlot(child.key.data(), child.hash);
                // A known board was reached in no more moves than this, so dropping the child
                // cannot lose a shorter path.
                if (slot[0] != FREE_SLOT) continue;
                // Tested only for a new board, so a search whose boards exactly fill the limit can
                // still finish normally.
                if (occupancy.size() >= maxBoards) {
                    outcome = Outcome::LimitReached;
                    return {};
                }
                // The slot must be filled before grow, which replaces the table it points into.
                std::copy_n(child.key.data(), K, slot);
                keys.insert(keys.end(), child.key.begin(), child.key.end());
                occupancy.push_back(child.occupancy);
                parents.push_back(static_cast<std::uint32_t>(n));
                movedBy.push_back(child.mover);
                if (occupancy.size() * 2 > tableSize) grow();
                // Boards are added in order of distance, so the first complete one has the fewest
                // moves and the search can stop at once.
                if (child.complete) {
                    outcome = Outcome::Solved;
                    return Path(occupancy.size() - 1, K);
                }
            }
        }
        // The boards appended during this pass become the next generation.
        genStart = genEnd;
        genEnd = occupancy.size();
    }
    return {};
}

// Walks the parents twice: once to count the moves, then to fill the list from its end, since the
// chain runs from the solution to the root. For nodes 0, 3, 7 the length is 2; steps[1] goes from
// 3 to 7 and steps[0] from 0 to 3. A slide over several cells is a single step.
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
