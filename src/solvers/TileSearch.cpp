#include "solvers/TileSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace slidekit::solvers {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint8_t UNKNOWN = 0xFF;

// Orders 2 and 3: the distance of every layout, by permutation rank.

std::uint32_t Factorial(int n) {
    std::uint32_t f = 1;
    for (int i = 2; i <= n; ++i) f *= static_cast<std::uint32_t>(i);
    return f;
}

std::uint32_t Rank(std::span<const int> p) {
    std::uint32_t rank = 0;
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i) {
        std::uint32_t smaller = 0;
        for (int j = i + 1; j < n; ++j) smaller += p[j] < p[i];
        rank = rank * static_cast<std::uint32_t>(n - i) + smaller;
    }
    return rank;
}

void Unrank(std::uint32_t rank, int n, int* out) {
    std::array<int, 9> digits{};
    for (int i = n - 1; i >= 0; --i) {
        digits[i] = static_cast<int>(rank % static_cast<std::uint32_t>(n - i));
        rank /= static_cast<std::uint32_t>(n - i);
    }
    std::uint32_t used = 0;
    for (int i = 0; i < n; ++i) {
        int d = digits[i];
        for (int v = 0; v < n; ++v) {
            if (used & (1u << v)) continue;
            if (d-- == 0) {
                out[i] = v;
                used |= 1u << v;
                break;
            }
        }
    }
}

std::vector<std::uint8_t> BuildDistanceTable(int order) {
    const int n = order * order;
    std::vector<std::uint8_t> distance(Factorial(n), UNKNOWN);
    std::array<int, 9> p{};
    for (int i = 0; i < n - 1; ++i) p[i] = i + 1;
    p[n - 1] = 0;
    std::vector<std::uint32_t> queue{Rank(std::span<const int>(p.data(), n))};
    distance[queue[0]] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        std::uint8_t d = distance[queue[head]];
        Unrank(queue[head], n, p.data());
        int blank = static_cast<int>(std::find(p.begin(), p.begin() + n, 0) - p.begin());
        int row = blank / order, col = blank % order;
        const int targets[4] = {row > 0 ? blank - order : -1, row < order - 1 ? blank + order : -1,
                                col > 0 ? blank - 1 : -1, col < order - 1 ? blank + 1 : -1};
        for (int t : targets) {
            if (t < 0) continue;
            std::swap(p[blank], p[t]);
            std::uint32_t r = Rank(std::span<const int>(p.data(), n));
            if (distance[r] == UNKNOWN) {
                distance[r] = static_cast<std::uint8_t>(d + 1);
                queue.push_back(r);
            }
            std::swap(p[blank], p[t]);
        }
    }
    return distance;
}

const std::vector<std::uint8_t>& DistanceTable(int order) {
    static std::once_flag once[2];
    static std::vector<std::uint8_t> tables[2];
    int k = order - 2;
    std::call_once(once[k], [&] { tables[k] = BuildDistanceTable(order); });
    return tables[k];
}

// Order 4: three additive pattern databases of five tiles each. An entry is
// the least number of moves of its five tiles that brings them home, wherever the
// other tiles are; moves of other tiles are free, so the three entries add up to
// an admissible estimate.

constexpr int PATTERN_TILES = 5;
constexpr std::size_t PATTERN_ENTRIES = 16 * 15 * 14 * 13 * 12;
constexpr int PATTERNS[3][PATTERN_TILES] = {{1, 2, 5, 6, 9}, {3, 4, 7, 8, 12}, {10, 11, 13, 14, 15}};

// The rank of five distinct cells among the 16·15·14·13·12 ordered choices. Plain
// comparisons: a popcount instruction cannot be assumed on every target.
inline std::uint32_t PatternIndex(const int* positions) {
    std::uint32_t index = 0;
    for (int i = 0; i < PATTERN_TILES; ++i) {
        int a = positions[i];
        for (int j = 0; j < i; ++j) a -= positions[j] < positions[i];
        index = index * static_cast<std::uint32_t>(16 - i) + static_cast<std::uint32_t>(a);
    }
    return index;
}

std::vector<std::uint8_t> BuildPatternDatabase(const int (&tiles)[PATTERN_TILES]) {
    std::vector<std::uint8_t> database(PATTERN_ENTRIES, UNKNOWN);
    // Seen states, by pattern index · 16 + blank cell.
    std::vector<std::uint64_t> seen((PATTERN_ENTRIES * 16 + 63) / 64, 0);
    auto mark = [&](std::uint32_t index, int blank) {
        std::size_t key = static_cast<std::size_t>(index) * 16 + static_cast<std::size_t>(blank);
        std::uint64_t bit = std::uint64_t{1} << (key & 63);
        if (seen[key >> 6] & bit) return false;
        seen[key >> 6] |= bit;
        return true;
    };
    // A state is its pattern index · 16 + the blank cell; the positions are unranked from the index.
    // Neighbouring states mostly share their index (the blank wandered), so the last one is kept.
    std::uint32_t lastIndex = 0xFFFFFFFFu;
    int lastPositions[PATTERN_TILES] = {};
    auto unpack = [&](std::uint32_t s, int* positions, std::uint32_t& index) {
        index = s >> 4;
        if (index == lastIndex) {
            std::copy(lastPositions, lastPositions + PATTERN_TILES, positions);
            return static_cast<int>(s & 15);
        }
        std::uint32_t rest = index;
        int digits[PATTERN_TILES];
        for (int i = PATTERN_TILES - 1; i >= 0; --i) {
            digits[i] = static_cast<int>(rest % static_cast<std::uint32_t>(16 - i));
            rest /= static_cast<std::uint32_t>(16 - i);
        }
        std::uint32_t used = 0;
        for (int i = 0; i < PATTERN_TILES; ++i) {
            // The digits[i]-th free cell.
            std::uint32_t free = ~used & 0xFFFF;
            for (int k = 0; k < digits[i]; ++k) free &= free - 1;
            positions[i] = std::countr_zero(free);
            used |= 1u << positions[i];
        }
        lastIndex = index;
        std::copy(positions, positions + PATTERN_TILES, lastPositions);
        return static_cast<int>(s & 15);
    };
    auto pack = [](std::uint32_t index, int blank) { return index << 4 | static_cast<std::uint32_t>(blank); };
    static constexpr auto NEIGHBOURS = [] {
        std::array<std::array<int, 4>, 16> n{};
        for (int c = 0; c < 16; ++c)
            n[c] = {c / 4 > 0 ? c - 4 : -1, c / 4 < 3 ? c + 4 : -1, c % 4 > 0 ? c - 1 : -1, c % 4 < 3 ? c + 1 : -1};
        return n;
    }();

    int goal[PATTERN_TILES];
    for (int i = 0; i < PATTERN_TILES; ++i) goal[i] = tiles[i] - 1;
    std::uint32_t goalIndex = PatternIndex(goal);
    std::vector<std::uint32_t> frontier{pack(goalIndex, 15)};
    mark(goalIndex, 15);
    std::vector<std::uint32_t> layer, next;
    for (int cost = 0; !frontier.empty(); ++cost) {
        // Everything the blank reaches without moving a pattern tile costs the same.
        layer.clear();
        while (!frontier.empty()) {
            std::uint32_t s = frontier.back();
            frontier.pop_back();
            layer.push_back(s);
            int positions[PATTERN_TILES];
            std::uint32_t index;
            int blank = unpack(s, positions, index);
            std::uint32_t occupied = 0;
            for (int p : positions) occupied |= 1u << p;
            for (int t : NEIGHBOURS[blank])
                if (t >= 0 && !(occupied & (1u << t)) && mark(index, t)) frontier.push_back(pack(index, t));
        }
        // Moving a pattern tile into the blank costs one.
        next.clear();
        for (std::uint32_t s : layer) {
            int positions[PATTERN_TILES];
            std::uint32_t index;
            int blank = unpack(s, positions, index);
            std::uint8_t& entry = database[index];
            if (entry == UNKNOWN) entry = static_cast<std::uint8_t>(cost);
            for (int t : NEIGHBOURS[blank]) {
                if (t < 0) continue;
                int* tile = std::find(positions, positions + PATTERN_TILES, t);
                if (tile == positions + PATTERN_TILES) continue;
                *tile = blank;
                std::uint32_t moved = PatternIndex(positions);
                if (mark(moved, t)) next.push_back(pack(moved, t));
                *tile = t;
            }
        }
        std::swap(frontier, next);
    }
    return database;
}

struct PatternDatabases {
    std::vector<std::uint8_t> tables[3];
    std::array<int, 16> groupOf{};  // tile -> pattern, -1 for the blank
    std::array<int, 16> slotOf{};   // tile -> place within its pattern
};

const PatternDatabases& Databases() {
    static std::once_flag once;
    static PatternDatabases databases;
    std::call_once(once, [] {
        databases.groupOf.fill(-1);
        // The three are independent: build them side by side.
        std::thread helpers[2];
        for (int g = 1; g < 3; ++g)
            helpers[g - 1] = std::thread([g] { databases.tables[g] = BuildPatternDatabase(PATTERNS[g]); });
        databases.tables[0] = BuildPatternDatabase(PATTERNS[0]);
        for (auto& helper : helpers) helper.join();
        for (int g = 0; g < 3; ++g) {
            for (int i = 0; i < PATTERN_TILES; ++i) {
                databases.groupOf[PATTERNS[g][i]] = g;
                databases.slotOf[PATTERNS[g][i]] = i;
            }
        }
    });
    return databases;
}

// IDA*: depth-first with a growing bound on moves + estimate. The estimate is
// updated as each move is made and restored as it is taken back.

// The databases' estimate of one board.
class PatternView {
public:
    explicit PatternView(const PatternDatabases& db) : db(db) {}
    void Place(int tile, int cell) { positions[db.groupOf[tile]][db.slotOf[tile]] = cell; }
    void Index() {
        total = 0;
        for (int g = 0; g < 3; ++g) {
            value[g] = db.tables[g][PatternIndex(positions[g])];
            total += value[g];
        }
    }
    int Value() const { return total; }
    // Only the moved tile's group changes, so one entry is read per move.
    std::uint32_t Move(int tile, int to) {
        int g = db.groupOf[tile];
        std::uint32_t saved = value[g];
        positions[g][db.slotOf[tile]] = to;
        value[g] = db.tables[g][PatternIndex(positions[g])];
        total += static_cast<int>(value[g]) - static_cast<int>(saved);
        return saved;
    }
    void Undo(int tile, int from, std::uint32_t saved) {
        int g = db.groupOf[tile];
        positions[g][db.slotOf[tile]] = from;
        total += static_cast<int>(saved) - static_cast<int>(value[g]);
        value[g] = static_cast<std::uint8_t>(saved);
    }

private:
    const PatternDatabases& db;
    int positions[3][PATTERN_TILES]{};
    std::uint8_t value[3]{};
    int total = 0;
};

// The larger of the estimates of the board and of its mirror image in the main
// diagonal: the solved board is its own mirror image, so both are lower bounds.
class PatternEstimate {
public:
    explicit PatternEstimate(std::span<const int> layout) : direct(Databases()), mirrored(Databases()) {
        for (int cell = 0; cell < 16; ++cell) {
            if (layout[cell] == 0) continue;
            direct.Place(layout[cell], cell);
            mirrored.Place(MirrorTile(layout[cell]), Mirror(cell));
        }
        direct.Index();
        mirrored.Index();
    }
    int Value() const { return std::max(direct.Value(), mirrored.Value()); }
    // Tile moves from cell `from` to cell `to`; returns what Undo needs.
    std::uint64_t Move(int tile, int, int to) {
        std::uint64_t saved = direct.Move(tile, to);
        return saved | static_cast<std::uint64_t>(mirrored.Move(MirrorTile(tile), Mirror(to))) << 32;
    }
    void Undo(int tile, int from, int, std::uint64_t saved) {
        direct.Undo(tile, from, static_cast<std::uint32_t>(saved));
        mirrored.Undo(MirrorTile(tile), Mirror(from), static_cast<std::uint32_t>(saved >> 32));
    }

private:
    static int Mirror(int cell) { return (cell % 4) * 4 + cell / 4; }
    static int MirrorTile(int tile) { return Mirror(tile - 1) + 1; }
    PatternView direct, mirrored;
};

class ManhattanEstimate {
public:
    ManhattanEstimate(std::span<const int> layout, int order) : order(order) {
        for (int cell = 0; cell < static_cast<int>(layout.size()); ++cell)
            if (layout[cell] != 0) value += Distance(layout[cell], cell);
    }
    int Value() const { return value; }
    std::uint64_t Move(int tile, int from, int to) {
        value += Distance(tile, to) - Distance(tile, from);
        return 0;
    }
    void Undo(int tile, int from, int to, std::uint64_t) { value += Distance(tile, from) - Distance(tile, to); }

private:
    int Distance(int tile, int cell) const {
        int home = tile - 1;
        return std::abs(home / order - cell / order) + std::abs(home % order - cell % order);
    }
    int order;
    int value = 0;
};

template <typename Estimate>
class IdaStar {
public:
    IdaStar(std::span<const int> layout, int order, Estimate estimate, Clock::time_point deadline)
        : board(layout.begin(), layout.end()), order(order), estimate(estimate), deadline(deadline) {
        blank = static_cast<int>(std::find(board.begin(), board.end(), 0) - board.begin());
    }

    TileSearch::Result Run(int expect) {
        TileSearch::Result result;
        int bound = estimate.Value();
        while (bound <= expect) {
            // Deeper bounds cannot finish in any reasonable time, and would recurse that deep.
            if (bound > TileSearch::MAX_SEARCH_DEPTH) {
                result.outcome = TileSearch::Outcome::LimitReached;
                result.refusedBound = bound;
                break;
            }
            nextBound = std::numeric_limits<int>::max();
            if (Search(0, bound, -1)) {
                result.outcome = TileSearch::Outcome::Solved;
                result.moves = bound;
                break;
            }
            if (timedOut) {
                result.outcome = TileSearch::Outcome::LimitReached;
                break;
            }
            if (nextBound == std::numeric_limits<int>::max()) break;
            bound = nextBound;
        }
        result.expanded = expanded;
        return result;
    }

private:
    bool Search(int moves, int bound, int previous) {
        int h = estimate.Value();
        if (moves + h > bound) {
            nextBound = std::min(nextBound, moves + h);
            return false;
        }
        if (h == 0) return true;
        if ((++expanded & 0xFFFF) == 0 && Clock::now() >= deadline) timedOut = true;
        if (timedOut) return false;
        const int row = blank / order, col = blank % order;
        const int targets[4] = {row > 0 ? blank - order : -1, row < order - 1 ? blank + order : -1,
                                col > 0 ? blank - 1 : -1, col < order - 1 ? blank + 1 : -1};
        for (int t : targets) {
            if (t < 0 || t == previous) continue;
            const int tile = board[t];
            const int from = blank;
            std::uint64_t saved = estimate.Move(tile, t, from);
            board[from] = tile;
            board[t] = 0;
            blank = t;
            bool found = Search(moves + 1, bound, from);
            blank = from;
            board[t] = tile;
            board[from] = 0;
            estimate.Undo(tile, t, from, saved);
            if (found || timedOut) return found;
        }
        return false;
    }

    std::vector<int> board;
    int order;
    Estimate estimate;
    Clock::time_point deadline;
    int blank = 0;
    int nextBound = 0;
    std::uint64_t expanded = 0;
    bool timedOut = false;
};

}  // namespace

bool TileSearch::Solvable(std::span<const int> layout, int order) {
    long long inversions = 0;
    int blankRow = 0;
    const int n = static_cast<int>(layout.size());
    for (int i = 0; i < n; ++i) {
        if (layout[i] == 0) {
            blankRow = i / order;
            continue;
        }
        for (int j = i + 1; j < n; ++j) inversions += layout[j] != 0 && layout[j] < layout[i];
    }
    // A horizontal move keeps the inversions; a vertical one moves a tile past
    // order − 1 others, which flips their parity exactly when the order is even.
    if (order % 2 == 1) return inversions % 2 == 0;
    return (inversions + blankRow) % 2 == (order - 1) % 2;
}

std::size_t TileSearch::PatternDatabaseBytes() { return 3 * PATTERN_ENTRIES; }

// Measured: the three builds side by side peak at about 36 MB (their seen-sets and
// breadth-first layers), which is 23 times what they keep.
std::size_t TileSearch::PatternDatabaseBuildBytes() { return 24 * PatternDatabaseBytes(); }

void TileSearch::Prepare() { Databases(); }

TileSearch::Result TileSearch::MinMoves(std::span<const int> layout, int order, int expect,
                                        const TileSearchLimits& limits) {
    Result result;
    if (expect < 0 || !Solvable(layout, order)) return result;
    if (order <= 3 && Factorial(order * order) <= limits.maxTableBytes) {
        std::uint8_t d = DistanceTable(order)[Rank(layout)];
        if (d != UNKNOWN && d <= expect) {
            result.outcome = Outcome::Solved;
            result.moves = d;
        }
        return result;
    }
    const auto deadline = Clock::now() + limits.maxTime;
    if (order == 4 && PatternDatabaseBuildBytes() <= limits.maxTableBytes)
        return IdaStar<PatternEstimate>(layout, order, PatternEstimate(layout), deadline).Run(expect);
    return IdaStar<ManhattanEstimate>(layout, order, ManhattanEstimate(layout, order), deadline).Run(expect);
}

}  // namespace slidekit::solvers
