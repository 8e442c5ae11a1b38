#include "solvers/SlidingBlockSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace slidekit::solvers {

namespace {

constexpr std::uint32_t NO_PARENT = 0xFFFFFFFFu;
constexpr std::uint32_t FREE_SLOT = 0xFFFFFFFFu;
constexpr std::uint8_t NO_GOAL = 0xFF;
// A line of six cells leaves a block at most five other places on it.
constexpr int MOST_PLACES_PER_LINE = BOARD_SIZE - 1;
constexpr std::uint64_t LINE_CELLS = (std::uint64_t{1} << BOARD_SIZE) - 1;
// Bit 0 of every column, that is row 1 read from the occupancy word.
constexpr std::uint64_t ROW_CELLS = 0x41041041;

// The cells lo..hi−1 of a line.
inline std::uint64_t LineSegment(std::uint64_t lo, std::uint64_t hi) {
    return ((std::uint64_t{1} << hi) - 1) & ~((std::uint64_t{1} << lo) - 1);
}
// Row 1's cells (bits 0, 6, …, 30) gathered into bits 0–5: each product term
// lands on its own bit, so nothing carries into the six wanted.
inline std::uint64_t GatherRow(std::uint64_t cells) {
    constexpr std::uint64_t GATHER =
        (1ull << 30) | (1ull << 25) | (1ull << 20) | (1ull << 15) | (1ull << 10) | (1ull << 5);
    return (((cells & ROW_CELLS) * GATHER) >> 30) & LINE_CELLS;
}
// Cells 0–5 of a row, back in the occupancy layout of row 1: bit i becomes bit 6·i.
constexpr std::array<std::uint64_t, 64> SPREAD_ROW = [] {
    std::array<std::uint64_t, 64> spread{};
    for (std::uint64_t row = 0; row < 64; ++row)
        for (int i = 0; i < BOARD_SIZE; ++i) spread[row] |= (row >> i & 1) << (6 * i);
    return spread;
}();

// The cells a block covers sliding along a line from one place to another, in
// the occupancy layout, and the rows and columns of those it leaves free.
struct SweptCells {
    std::uint64_t cells, freedRows, freedColumns;
};
template <typename Line>
inline SweptCells Sweep(const Line& line, const std::uint64_t* key, std::uint64_t from, std::uint64_t to) {
    const std::uint64_t segment = LineSegment(std::min(from, to), std::max(from, to) + line.length);
    const std::uint64_t freed = from < to ? LineSegment(from, to) : LineSegment(to + line.length, from + line.length);
    const std::uint64_t cross = line.across ? (key[line.word] >> line.crossShift) & 7 : line.cross;
    const std::uint64_t band = ((std::uint64_t{1} << (line.across ? line.across : 1)) - 1) << cross;
    if (line.alongX) return {SPREAD_ROW[segment] * band, band, freed};
    return {segment * SPREAD_ROW[band], freed, band};
}

// Where a block can slide along its line, for every block length, place and
// pattern of occupied cells on the line (its own cells included): bits 0–2 the
// number of places, bits 3–5 how many of them lie in the first direction, then
// per place, 3 bits each, its position xor the current one, in the order the
// moves are tried (towards lower positions first for a move along x, towards
// higher ones first along y).
constexpr std::uint16_t RunsOf(bool higherFirst, int length) {
    return static_cast<std::uint16_t>(((higherFirst ? BOARD_SIZE : 0) + length - 1) * BOARD_SIZE * 64);
}
constexpr auto RUNS = [] {
    std::array<std::uint32_t, 2 * BOARD_SIZE * BOARD_SIZE * 64> runs{};
    for (int higherFirst = 0; higherFirst < 2; ++higherFirst)
        for (int length = 1; length <= BOARD_SIZE; ++length)
            for (int p = 0; p + length <= BOARD_SIZE; ++p)
                for (unsigned pattern = 0; pattern < 64; ++pattern) {
                    std::uint32_t entry = 0;
                    int count = 0;
                    auto add = [&](int to) { entry |= static_cast<std::uint32_t>(to ^ p) << (6 + 3 * count++); };
                    auto lower = [&] {
                        for (int to = p - 1; to >= 0 && !(pattern >> to & 1); --to) add(to);
                    };
                    auto higher = [&] {
                        for (int to = p + 1; to + length <= BOARD_SIZE && !(pattern >> (to + length - 1) & 1); ++to)
                            add(to);
                    };
                    higherFirst ? higher() : lower();
                    const int first = count;
                    higherFirst ? lower() : higher();
                    runs[RunsOf(higherFirst, length) + p * 64 + pattern] =
                        entry | static_cast<std::uint32_t>(count) | static_cast<std::uint32_t>(first) << 3;
                }
    return runs;
}();
inline std::uint32_t RunAt(std::uint16_t runs, std::uint64_t position, std::uint64_t pattern) {
    return RUNS[runs + position * 64 + pattern];
}

// A board one move from the one being expanded, and the line of that move.
template <int K>
struct Child {
    std::array<std::uint64_t, K> key;
    std::uint32_t line;
};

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
    lines = {};
    firstLine = {};
    cells = {};
    keys = {};
    occupancy = {};
    parents = {};
    movedBy = {};
    table = {};
    outcome = Outcome::NotFound;
}

void SlidingBlockSearch::ClearTable(std::size_t size) {
    // Within the capacity reserved the table is resized in place, and every
    // byte of a free slot is 0xFF, so one memset clears it.
    static_assert(FREE_SLOT == 0xFFFFFFFFu);
    table.resize(size);
    std::memset(table.data(), 0xFF, size * sizeof(table[0]));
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
    lines.clear();
    firstLine.clear();
    cells.clear();
    outcome = Outcome::NotFound;
    if (expect < 0 || board.size() < 2) return {};

    // Lay out the key: fields never straddle two words, so a position is one shift.
    std::vector<std::uint64_t> rootKey(1, 0);
    int bitsUsed = 0;
    bool rootComplete = false;
    for (std::size_t i = 1; i < board.size(); ++i) {
        BlockFields f = UncompressBlock(board[i]);
        if (!f.horizontal && !f.vertical) continue;  // never moves, never completes
        const bool square = f.horizontal && f.vertical;
        Mover m{};
        m.horizontal = f.horizontal;
        m.vertical = f.vertical;
        int bits = square ? 6 : 3;
        if (bitsUsed + bits > 64) {
            rootKey.push_back(0);
            bitsUsed = 0;
        }
        m.word = static_cast<int>(rootKey.size()) - 1;
        m.shift = bitsUsed;
        bitsUsed += bits;
        m.fixedX = f.horizontal ? 0 : f.x;
        m.fixedY = f.vertical ? 0 : f.y;
        m.places = static_cast<std::size_t>((f.horizontal ? BOARD_SIZE + 1 - f.Width() : 1) *
                                            (f.vertical ? BOARD_SIZE + 1 - f.Height() : 1));
        m.fieldMask = (std::uint64_t{1} << bits) - 1;
        m.cells = cells.size();
        for (std::uint64_t v = 0; v <= m.fieldMask; ++v) {
            BlockFields at = f;
            if (square) {
                at.x = static_cast<int>(v & 7) + 1;
                at.y = static_cast<int>(v >> 3) + 1;
            } else if (f.horizontal) {
                at.x = static_cast<int>(v) + 1;
            } else {
                at.y = static_cast<int>(v) + 1;
            }
            cells.push_back(BlockCells(at));
        }
        int goalX = 0, goalY = 0;
        if (f.isLead) {
            if (f.horizontal && out == OutDirection::Right) goalX = BOARD_SIZE + 1 - f.unit;
            if (f.horizontal && out == OutDirection::Left) goalX = 1;
            if (f.vertical && out == OutDirection::Up) goalY = BOARD_SIZE + 1 - f.unit;
            if (f.vertical && out == OutDirection::Down) goalY = 1;
            if ((goalX && f.x == goalX) || (goalY && f.y == goalY)) rootComplete = true;
        }
        std::uint64_t value = square         ? static_cast<std::uint64_t>((f.x - 1) | ((f.y - 1) << 3))
                              : f.horizontal ? static_cast<std::uint64_t>(f.x - 1)
                                             : static_cast<std::uint64_t>(f.y - 1);
        rootKey[m.word] |= value << m.shift;
        const auto mover = static_cast<std::uint8_t>(movers.size());
        firstLine.push_back(lines.size());
        // Along x a line is a row: its cells sit one bit apart across the columns'
        // words; along y it is a column, six bits in a row.
        auto addLine = [&](bool alongX, int shift, int length, int cross, int crossShift, int goal) {
            Line line{};
            line.mover = mover;
            line.word = static_cast<std::uint8_t>(m.word);
            line.shift = static_cast<std::uint8_t>(shift);
            line.alongX = alongX;
            line.cross = static_cast<std::uint8_t>(cross);
            line.crossShift = static_cast<std::uint8_t>(crossShift);
            line.length = static_cast<std::uint8_t>(length);
            line.across = square ? static_cast<std::uint8_t>(f.unit) : 0;
            line.goal = goal ? static_cast<std::uint8_t>(goal - 1) : NO_GOAL;
            line.runs = RunsOf(!alongX, length);
            lines.push_back(line);
        };
        if (f.horizontal) addLine(true, m.shift, f.Width(), f.y - 1, m.shift + 3, goalX);
        if (f.vertical) addLine(false, square ? m.shift + 3 : m.shift, f.Height(), f.x - 1, m.shift, goalY);
        movers.push_back(m);
    }
    if (rootComplete) {
        outcome = Outcome::Solved;
        return {};
    }
    if (movers.empty()) return {};
    squareLines = 0;
    if (lines.size() <= 64) {
        // The lines on each row and column, then those of every set of rows or of
        // columns from the set less its lowest member.
        std::array<std::uint64_t, BOARD_SIZE> onRow{}, onColumn{};
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            if (line.across)
                squareLines |= std::uint64_t{1} << li;
            else
                (line.alongX ? onRow : onColumn)[line.cross] |= std::uint64_t{1} << li;
        }
        linesInRows[0] = linesInColumns[0] = 0;
        for (std::size_t tracks = 1; tracks < linesInRows.size(); ++tracks) {
            const int lowest = std::countr_zero(tracks);
            linesInRows[tracks] = linesInRows[tracks & (tracks - 1)] | onRow[lowest];
            linesInColumns[tracks] = linesInColumns[tracks & (tracks - 1)] | onColumn[lowest];
        }
    }
    auto rootOccupancy = static_cast<std::uint64_t>(board[0]);
    // Board numbers are 32 bits, the highest kept for "none".
    const std::size_t maxBoards = std::clamp<std::size_t>(limits.maxBoards, 1, NO_PARENT - 1);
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
                                               std::uint64_t rootOccupancy, int expect, std::size_t maxBoards) {
    // Room is reserved, not written: a page costs only when first written, so
    // a search grows without copying its boards, and the next search reuses the
    // pages this one wrote. The closed set starts small and doubles in place.
    constexpr std::size_t RESERVED_BOARDS = std::size_t{1} << 18;
    constexpr std::size_t FIRST_TABLE_BOARDS = 16384;
    std::size_t places = 1;
    for (const Mover& m : movers) {
        places *= m.places;
        if (places >= RESERVED_BOARDS) break;
    }
    const std::size_t reserved = std::min({maxBoards, RESERVED_BOARDS, places});
    keys.reserve(reserved * K);
    occupancy.reserve(reserved);
    parents.reserve(reserved);
    movedBy.reserve(reserved);
    // The closed set holds board numbers, at most a quarter full: most look-ups
    // are of new boards, which end at the first free slot, and growing rehashes
    // from the key store, where every key is already distinct.
    auto tableFor = [](std::size_t boards) {
        std::size_t size = 16;
        while (size < 4 * boards) size *= 2;
        return size;
    };
    table.reserve(tableFor(reserved));
    std::size_t tableSize = tableFor(std::min(reserved, FIRST_TABLE_BOARDS));
    ClearTable(tableSize);
    std::size_t mask = tableSize - 1;

    auto findSlot = [&](const std::uint64_t* key, std::uint32_t hash) -> std::uint32_t* {
        std::size_t slot = hash & mask;
        for (;;) {
            std::uint32_t* entry = &table[slot];
            if (*entry == FREE_SLOT || SameKey<K>(&keys[std::size_t{*entry} * K], key)) return entry;
            slot = (slot + 1) & mask;
        }
    };
    auto grow = [&] {
        tableSize *= 2;
        mask = tableSize - 1;
        ClearTable(tableSize);
        const std::uint64_t* key = keys.data();
        for (std::uint32_t board = 0; board < parents.size(); ++board, key += K) {
            std::size_t slot = HashKey<K>(key) & mask;
            while (table[slot] != FREE_SLOT) slot = (slot + 1) & mask;
            table[slot] = board;
        }
    };

    // The occupied cells of a line as bits 0–5, the cells of a square's band of
    // lines folded into one.
    auto linePattern = [](const Line& line, const std::uint64_t* key, std::uint64_t occupied) {
        if (!line.across) {
            return line.alongX ? GatherRow(occupied >> line.cross) : (occupied >> (6 * line.cross)) & LINE_CELLS;
        }
        const std::uint64_t cross = (key[line.word] >> line.crossShift) & 7;
        const int step = line.alongX ? 1 : 6;
        std::uint64_t band = 0;
        for (int c = 0; c < line.across; ++c) band |= occupied >> (step * (cross + c));
        return line.alongX ? GatherRow(band) : band & LINE_CELLS;
    };

    std::vector<Child<K>> children((lines.size() + 1) * MOST_PLACES_PER_LINE);

    keys.insert(keys.end(), rootKey.begin(), rootKey.end());
    occupancy.push_back(rootOccupancy);
    parents.push_back(NO_PARENT);
    movedBy.push_back(0);
    *findSlot(keys.data(), HashKey<K>(keys.data())) = 0;

    std::size_t genStart = 0;
    std::size_t genEnd = 1;
    // The boards the parent of the board being expanded added end here.
    std::size_t siblingsParent = NO_PARENT, siblingsEnd = 0;
    for (int layer = 0; layer < expect && genStart < genEnd; ++layer) {
        for (std::size_t n = genStart; n < genEnd; ++n) {
            std::array<std::uint64_t, K> key;
            for (int k = 0; k < K; ++k) key[k] = keys[n * K + k];
            const std::uint64_t occupied = occupancy[n];
            std::size_t count = 0;
            // Writes place j of a line's run as child `at`.
            auto emit = [&children, &key](std::uint32_t li, int word, int shift, std::uint32_t run, std::uint32_t j,
                                          std::size_t at) {
                Child<K>& child = children[at];
                child.key = key;
                child.key[word] ^= static_cast<std::uint64_t>((run >> (6 + 3 * j)) & 7) << shift;
                child.line = li;
            };
            // Every place of the line, in successor order.
            auto emitAll = [&](std::size_t li) {
                const Line& line = lines[li];
                const int word = line.word, shift = line.shift;
                const std::uint32_t run =
                    RunAt(line.runs, (key[word] >> shift) & 7, linePattern(line, key.data(), occupied));
                // The first two places are written always, and only the real ones counted.
                const std::uint32_t places = run & 7;
                emit(static_cast<std::uint32_t>(li), word, shift, run, 0, count);
                emit(static_cast<std::uint32_t>(li), word, shift, run, 1, count + 1);
                for (std::uint32_t j = 2; j < places; ++j)
                    emit(static_cast<std::uint32_t>(li), word, shift, run, j, count + j);
                count += places;
            };
            if (parents[n] == NO_PARENT) {
                for (std::size_t li = 0; li < lines.size(); ++li) emitAll(li);
            } else {
                // The parent made this board by sliding block `mover` along line
                // `last` over the cells `swept` (where it stood, where it stands, and
                // between). Every place that block reaches along that line, the
                // parent reached too, with the same cells free: all known already.
                // A move of another block that keeps clear of `swept` was open to
                // the parent as well, and gave the board `sibling`; this child is
                // `sibling` with the last move made there. When `sibling` was
                // known before the parent was expanded, it was expanded before this
                // board and made this child then; so is it when the move comes
                // before the last one in successor order, as `sibling` was then
                // generated first. Only a move of a later block whose `sibling`
                // the parent added, which are the boards added right after this
                // one, and the moves into `swept`, can give new boards.
                const std::size_t parent = parents[n];
                const std::uint64_t* parentKey = &keys[parent * K];
                const std::size_t last = movedBy[n];
                const Line& moved = lines[last];
                const std::size_t mover = moved.mover;
                const std::uint64_t from = (parentKey[moved.word] >> moved.shift) & 7;
                const std::uint64_t to = (key[moved.word] >> moved.shift) & 7;
                const SweptCells swept = Sweep(moved, key.data(), from, to);
                std::size_t sibling = n + 1;
                if (parent != siblingsParent) {
                    siblingsParent = parent;
                    siblingsEnd = sibling;
                    while (siblingsEnd < genEnd && parents[siblingsEnd] == parent) ++siblingsEnd;
                }
                auto visit = [&](std::size_t li) __attribute__((always_inline)) {
                    const Line& line = lines[li];
                    if (line.mover == mover) {  // a square's other axis
                        emitAll(li);
                        return;
                    }
                    const int word = line.word, shift = line.shift;
                    const std::uint64_t position = (key[word] >> shift) & 7;
                    const std::uint64_t blocked = linePattern(line, key.data(), swept.cells);
                    std::uint32_t run = 0, places = 0, first = 0, knownFirst = 0, knownSecond = 0;
                    if (blocked) {
                        const std::uint64_t pattern = linePattern(line, key.data(), occupied);
                        run = RunAt(line.runs, position, pattern);
                        const std::uint32_t known = RunAt(line.runs, position, pattern | blocked);
                        places = run & 7;
                        first = (run >> 3) & 7;
                        knownFirst = (known >> 3) & 7;
                        knownSecond = (known & 7) - knownFirst;
                    }
                    auto emitRange = [&](std::uint32_t begin, std::uint32_t end) {
                        for (std::uint32_t j = begin; j < end; ++j)
                            emit(static_cast<std::uint32_t>(li), word, shift, run, j, count++);
                    };
                    while (sibling < siblingsEnd && movedBy[sibling] < li) ++sibling;
                    bool firstDone = false;
                    if (line.mover > mover) {
                        for (; sibling < siblingsEnd && movedBy[sibling] == li; ++sibling) {
                            const std::uint64_t* siblingKey = &keys[sibling * K];
                            const std::uint64_t target = (siblingKey[word] >> shift) & 7;
                            if (!firstDone && (line.alongX ? target > position : target < position)) {
                                emitRange(knownFirst, first);
                                firstDone = true;
                            }
                            if (Sweep(line, key.data(), position, target).cells & swept.cells) continue;
                            Child<K>& child = children[count++];
                            for (int k = 0; k < K; ++k) child.key[k] = key[k] ^ parentKey[k] ^ siblingKey[k];
                            child.line = static_cast<std::uint32_t>(li);
                        }
                    }
                    if (!firstDone) emitRange(knownFirst, first);
                    emitRange(first + knownSecond, places);
                };
                if (lines.size() <= 64) {
                    // Lines that cross a row or column of the freed cells (the only
                    // swept ones a move can enter), squares', and the later blocks'
                    // the parent slid to add the boards after this one.
                    std::uint64_t lineSet =
                        linesInRows[swept.freedRows] | linesInColumns[swept.freedColumns] | squareLines;
                    for (std::size_t at = sibling; at < siblingsEnd; ++at) lineSet |= std::uint64_t{1} << movedBy[at];
                    lineSet &= ~(std::uint64_t{1} << last);
                    for (; lineSet; lineSet &= lineSet - 1) visit(static_cast<std::size_t>(__builtin_ctzll(lineSet)));
                } else {
                    for (std::size_t li = 0; li < lines.size(); ++li)
                        if (li != last) visit(li);
                }
            }
            for (std::size_t c = 0; c < count; ++c) {
                const std::uint64_t* child = children[c].key.data();
                std::uint32_t* slot = findSlot(child, HashKey<K>(child));
                if (*slot != FREE_SLOT) continue;
                if (parents.size() >= maxBoards) {
                    outcome = Outcome::LimitReached;
                    return {};
                }
                const Line& line = lines[children[c].line];
                const Mover& m = movers[line.mover];
                *slot = static_cast<std::uint32_t>(parents.size());
                for (int k = 0; k < K; ++k) keys.push_back(child[k]);
                occupancy.push_back(occupied ^ cells[m.cells + ((key[m.word] >> m.shift) & m.fieldMask)] ^
                                    cells[m.cells + ((child[m.word] >> m.shift) & m.fieldMask)]);
                parents.push_back(static_cast<std::uint32_t>(n));
                movedBy.push_back(static_cast<std::uint8_t>(children[c].line));
                if (parents.size() * 4 > tableSize) grow();
                if (line.goal != NO_GOAL && ((child[line.word] >> line.shift) & 7) == line.goal) {
                    outcome = Outcome::Solved;
                    return Path(parents.size() - 1, K);
                }
            }
        }
        genStart = genEnd;
        genEnd = parents.size();
    }
    return {};
}

std::vector<BlockStep> SlidingBlockSearch::Path(std::size_t node, int keyWords) const {
    std::size_t length = 0;
    for (std::size_t n = node; parents[n] != NO_PARENT; n = parents[n]) ++length;
    std::vector<BlockStep> steps(length);
    std::size_t k = length;
    for (std::size_t n = node; parents[n] != NO_PARENT; n = parents[n]) {
        const Mover& m = movers[lines[movedBy[n]].mover];
        BlockStep& step = steps[--k];
        Position(&keys[parents[n] * keyWords], m, step.nowX, step.nowY);
        Position(&keys[n * keyWords], m, step.nextX, step.nextY);
    }
    return steps;
}

}  // namespace slidekit::solvers
