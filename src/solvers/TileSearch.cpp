#include "solvers/TileSearch.h"

#include <algorithm>
#include <array>
#include <atomic>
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

// Order 4: additive pattern databases. The tiles are split into groups; an entry of
// a group's database is the least number of moves of its tiles that brings them
// home, wherever the other tiles are. Moves of other tiles are free, so the entries
// of the groups add up to an admissible estimate. The default set is two groups of
// six tiles and one of three; a smaller set of three groups of five serves where the
// memory limit does not allow the larger one.

constexpr int MAX_GROUP_TILES = 6;
constexpr int GROUPS = 3;

struct GroupSpec {
    int size;
    int tiles[MAX_GROUP_TILES];
};
using SetSpec = std::array<GroupSpec, GROUPS>;

constexpr SetSpec LARGE_SET = {{{6, {1, 5, 6, 9, 10, 13}}, {6, {7, 8, 11, 12, 14, 15}}, {3, {2, 3, 4}}}};
constexpr SetSpec SMALL_SET = {{{5, {1, 2, 5, 6, 9}}, {5, {3, 4, 7, 8, 12}}, {5, {10, 11, 13, 14, 15}}}};

constexpr std::size_t GroupEntries(int size) {
    std::size_t n = 1;
    for (int i = 0; i < size; ++i) n *= static_cast<std::size_t>(16 - i);
    return n;
}

constexpr std::size_t KeptBytes(const SetSpec& set) {
    std::size_t bytes = 0;
    for (const GroupSpec& g : set) bytes += GroupEntries(g.size);
    return bytes;
}

// The groups are built one after another; the largest needs its entries plus three
// two-byte blank-cell sets per entry (seen, this layer, the next one) while built.
constexpr std::size_t BuildBytes(const SetSpec& set) {
    std::size_t largest = 0;
    for (const GroupSpec& g : set) largest = std::max(largest, GroupEntries(g.size));
    return KeptBytes(set) + 6 * largest;
}

// The rank of `size` distinct cells among the 16·15·… ordered choices. Plain
// comparisons: a popcount instruction cannot be assumed on every target.
inline std::uint32_t PatternIndex(const int* positions, int size) {
    std::uint32_t index = 0;
    for (int i = 0; i < size; ++i) {
        int a = positions[i];
        for (int j = 0; j < i; ++j) a -= positions[j] < positions[i];
        index = index * static_cast<std::uint32_t>(16 - i) + static_cast<std::uint32_t>(a);
    }
    return index;
}

void UnrankPattern(std::uint32_t index, int size, int* positions) {
    int digits[MAX_GROUP_TILES];
    for (int i = size - 1; i >= 0; --i) {
        digits[i] = static_cast<int>(index % static_cast<std::uint32_t>(16 - i));
        index /= static_cast<std::uint32_t>(16 - i);
    }
    std::uint32_t used = 0;
    for (int i = 0; i < size; ++i) {
        // The digits[i]-th free cell.
        std::uint32_t free = ~used & 0xFFFF;
        for (int k = 0; k < digits[i]; ++k) free &= free - 1;
        positions[i] = std::countr_zero(free);
        used |= 1u << positions[i];
    }
}

// Cells next to any of `cells` (bit c = cell c, row by row).
inline std::uint32_t Neighbours(std::uint32_t cells) {
    return ((cells << 4) | (cells >> 4) | ((cells << 1) & ~0x1111u) | ((cells >> 1) & ~0x8888u)) & 0xFFFF;
}

// Breadth-first from the goal over (placement of the group's tiles, blank cell),
// layer by layer. The blank cells of one placement are kept as a 16-bit set, so a
// layer is a pass over the placements; the blank's wandering without moving a group
// tile costs nothing and is one flood fill. Placements are shared out among threads
// in blocks; another placement's sets are only ever or-ed into or read, atomically.
std::vector<std::uint8_t> BuildPatternDatabase(const GroupSpec& group) {
    const int size = group.size;
    const std::size_t entries = GroupEntries(size);
    std::vector<std::uint8_t> database(entries, UNKNOWN);
    std::vector<std::uint16_t> seen(entries, 0), current(entries, 0), next(entries, 0);
    int goal[MAX_GROUP_TILES];
    for (int i = 0; i < size; ++i) goal[i] = group.tiles[i] - 1;
    current[PatternIndex(goal, size)] = 1u << 15;

    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    constexpr std::size_t BLOCK = 4096;
    for (int cost = 0;; ++cost) {
        std::atomic<std::size_t> nextBlock{0};
        std::atomic<bool> grew{false};
        auto work = [&] {
            bool any = false;
            for (std::size_t begin; (begin = nextBlock.fetch_add(BLOCK)) < entries;) {
                const std::size_t end = std::min(entries, begin + BLOCK);
                for (std::size_t i = begin; i < end; ++i) {
                    std::atomic_ref<std::uint16_t> seenHere(seen[i]);
                    std::uint32_t start = current[i] & ~static_cast<std::uint32_t>(seenHere.load(std::memory_order_relaxed));
                    current[i] = 0;
                    if (start == 0) continue;
                    int positions[MAX_GROUP_TILES];
                    UnrankPattern(static_cast<std::uint32_t>(i), size, positions);
                    std::uint32_t occupied = 0;
                    for (int s = 0; s < size; ++s) occupied |= 1u << positions[s];
                    // A region of free cells is seen whole or not at all, so the flood from
                    // unseen cells stays unseen.
                    std::uint32_t reach = start;
                    for (std::uint32_t grown; (grown = (reach | Neighbours(reach)) & ~occupied) != reach;) reach = grown;
                    seenHere.fetch_or(static_cast<std::uint16_t>(reach), std::memory_order_relaxed);
                    if (database[i] == UNKNOWN) database[i] = static_cast<std::uint8_t>(cost);
                    // A group tile next to the blank moves into it; the blank takes its cell.
                    for (int s = 0; s < size; ++s) {
                        const int from = positions[s];
                        std::uint32_t blanks = Neighbours(1u << from) & reach;
                        for (; blanks; blanks &= blanks - 1) {
                            positions[s] = std::countr_zero(blanks);
                            const std::uint32_t j = PatternIndex(positions, size);
                            const auto bit = static_cast<std::uint16_t>(1u << from);
                            if (!(std::atomic_ref<std::uint16_t>(seen[j]).load(std::memory_order_relaxed) & bit)) {
                                std::atomic_ref<std::uint16_t>(next[j]).fetch_or(bit, std::memory_order_relaxed);
                                any = true;
                            }
                        }
                        positions[s] = from;
                    }
                }
            }
            if (any) grew.store(true, std::memory_order_relaxed);
        };
        std::vector<std::thread> helpers;
        for (unsigned t = 1; t < threads && entries > 64 * BLOCK; ++t) helpers.emplace_back(work);
        work();
        for (auto& helper : helpers) helper.join();
        if (!grew.load()) break;
        std::swap(current, next);
    }
    return database;
}

struct PatternDatabases {
    const SetSpec* spec = nullptr;
    std::vector<std::uint8_t> tables[GROUPS];
    std::array<int, 16> groupOf{};  // tile -> group, -1 for the blank
    std::array<int, 16> slotOf{};   // tile -> place within its group
};

PatternDatabases BuildDatabases(const SetSpec& spec) {
    PatternDatabases databases;
    databases.spec = &spec;
    databases.groupOf.fill(-1);
    for (int g = 0; g < GROUPS; ++g) {
        databases.tables[g] = BuildPatternDatabase(spec[g]);
        for (int i = 0; i < spec[g].size; ++i) {
            databases.groupOf[spec[g].tiles[i]] = g;
            databases.slotOf[spec[g].tiles[i]] = i;
        }
    }
    return databases;
}

const PatternDatabases& Databases(bool large) {
    static std::once_flag once[2];
    static PatternDatabases databases[2];
    const int k = large ? 0 : 1;
    std::call_once(once[k], [&] { databases[k] = BuildDatabases(large ? LARGE_SET : SMALL_SET); });
    return databases[k];
}

// IDA*: depth-first with a growing bound on moves + estimate. The estimate is
// updated as each move is made and restored as it is taken back.

// The databases' estimate of one board.
class PatternView {
public:
    explicit PatternView(const PatternDatabases& db) : db(&db) {
        for (int g = 0; g < GROUPS; ++g) {
            size[g] = (*db.spec)[g].size;
            table[g] = db.tables[g].data();
        }
    }
    void Place(int tile, int cell) { positions[db->groupOf[tile]][db->slotOf[tile]] = cell; }
    void Index() {
        total = 0;
        for (int g = 0; g < GROUPS; ++g) {
            value[g] = table[g][PatternIndex(positions[g], size[g])];
            total += value[g];
        }
    }
    int Value() const { return total; }
    // Only the moved tile's group changes, so one entry is read per move.
    std::uint32_t Move(int tile, int to) {
        int g = db->groupOf[tile];
        std::uint32_t saved = value[g];
        positions[g][db->slotOf[tile]] = to;
        value[g] = table[g][PatternIndex(positions[g], size[g])];
        total += static_cast<int>(value[g]) - static_cast<int>(saved);
        return saved;
    }
    void Undo(int tile, int from, std::uint32_t saved) {
        int g = db->groupOf[tile];
        positions[g][db->slotOf[tile]] = from;
        total += static_cast<int>(saved) - static_cast<int>(value[g]);
        value[g] = static_cast<std::uint8_t>(saved);
    }

private:
    const PatternDatabases* db;
    const std::uint8_t* table[GROUPS]{};
    int size[GROUPS]{};
    int positions[GROUPS][MAX_GROUP_TILES]{};
    std::uint8_t value[GROUPS]{};
    int total = 0;
};

// The larger of the estimates of the board and of its mirror image in the main
// diagonal: the solved board is its own mirror image, so both are lower bounds.
class PatternEstimate {
public:
    PatternEstimate(std::span<const int> layout, const PatternDatabases& db) : direct(db), mirrored(db) {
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

std::size_t TileSearch::PatternDatabaseBytes() { return KeptBytes(LARGE_SET); }
std::size_t TileSearch::PatternDatabaseBuildBytes() { return BuildBytes(LARGE_SET); }
std::size_t TileSearch::SmallPatternDatabaseBytes() { return KeptBytes(SMALL_SET); }
std::size_t TileSearch::SmallPatternDatabaseBuildBytes() { return BuildBytes(SMALL_SET); }

void TileSearch::Prepare(const TileSearchLimits& limits) {
    if (PatternDatabaseBuildBytes() <= limits.maxTableBytes)
        Databases(true);
    else if (SmallPatternDatabaseBuildBytes() <= limits.maxTableBytes)
        Databases(false);
}

namespace {
// Which databases an order-4 search may use under the memory limit, if any.
const PatternDatabases* DatabasesWithin(const TileSearchLimits& limits) {
    if (BuildBytes(LARGE_SET) <= limits.maxTableBytes) return &Databases(true);
    if (BuildBytes(SMALL_SET) <= limits.maxTableBytes) return &Databases(false);
    return nullptr;
}
}  // namespace

int TileSearch::Estimate(std::span<const int> layout, int order, const TileSearchLimits& limits) {
    if (order == 4)
        if (const PatternDatabases* db = DatabasesWithin(limits)) return PatternEstimate(layout, *db).Value();
    return ManhattanEstimate(layout, order).Value();
}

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
    if (order == 4)
        if (const PatternDatabases* db = DatabasesWithin(limits))
            return IdaStar<PatternEstimate>(layout, order, PatternEstimate(layout, *db), deadline).Run(expect);
    return IdaStar<ManhattanEstimate>(layout, order, ManhattanEstimate(layout, order), deadline).Run(expect);
}

}  // namespace slidekit::solvers
