#include "solvers/TileSearch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/LogConsole.h"
#include "solvers/TilePatternCache.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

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
constexpr std::uint8_t NO_GROUP = 0xFF;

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

// An entry is kept as half the amount by which it exceeds the Manhattan distance of
// the group's tiles, in four bits: a move of a group tile changes that distance by
// one, so the excess is even, and for these groups it is at most twelve.
constexpr std::size_t PackedBytes(std::size_t entries) { return (entries + 1) / 2; }

// The tables by rank, as built and cached.
constexpr std::size_t RankedBytes(const SetSpec& set) {
    std::size_t bytes = 0;
    for (const GroupSpec& g : set) bytes += PackedBytes(GroupEntries(g.size));
    return bytes;
}

// The tables the search reads, by cells (see CellIndexed), which are what is kept.
constexpr std::size_t CellEntries(int size) { return std::size_t{1} << (4 * size); }

constexpr std::size_t KeptBytes(const SetSpec& set) {
    std::size_t bytes = 0;
    for (const GroupSpec& g : set) bytes += PackedBytes(CellEntries(g.size));
    return bytes;
}

// The groups are built by rank one after another; the largest needs three two-byte
// blank-cell sets per entry (seen, this layer, the next one) and two marks per
// entry (a bit each for this layer and the next) while built. The tables by cells
// are then made from those by rank, which go.
constexpr std::size_t BuildBytes(const SetSpec& set) {
    std::size_t largest = 0;
    for (const GroupSpec& g : set) largest = std::max(largest, GroupEntries(g.size));
    return RankedBytes(set) + std::max(6 * largest + 2 * 8 * ((largest + 63) / 64), KeptBytes(set));
}

// A placement of a group's tiles is ranked among the 16·15·… ordered choices of
// distinct cells: digit i is the cell of tile i counted among the cells the earlier
// tiles left free, and digit i weighs (15 − i)·(14 − i)·… down to the group's size.
using Weights = std::array<std::int32_t, MAX_GROUP_TILES>;

constexpr Weights GroupWeights(int size) {
    Weights w{};
    for (int s = size - 1; s >= 0; --s) w[s] = s == size - 1 ? 1 : w[s + 1] * (16 - (s + 1));
    return w;
}

// Plain comparisons: a popcount instruction cannot be assumed on every target.
inline std::uint32_t PatternIndex(const int* positions, int size) {
    std::uint32_t index = 0;
    for (int i = 0; i < size; ++i) {
        int a = positions[i];
        for (int j = 0; j < i; ++j) a -= positions[j] < positions[i];
        index = index * static_cast<std::uint32_t>(16 - i) + static_cast<std::uint32_t>(a);
    }
    return index;
}

// Per byte: its number of set bits, and the cell of its k-th set bit.
struct ByteBits {
    std::uint8_t count[256];
    std::uint8_t nth[256][8];
};
constexpr ByteBits BYTE_BITS = [] {
    ByteBits bits{};
    for (int b = 0; b < 256; ++b) {
        int k = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) bits.nth[b][k++] = static_cast<std::uint8_t>(i);
        bits.count[b] = static_cast<std::uint8_t>(k);
    }
    return bits;
}();

// The k-th cell of a set of cells.
inline int NthCell(std::uint32_t cells, int k) {
    const std::uint32_t low = cells & 0xFF, high = (cells >> 8) & 0xFF;
    const int inLow = BYTE_BITS.count[low];
    return k < inLow ? BYTE_BITS.nth[low][k] : 8 + BYTE_BITS.nth[high][k - inLow];
}

// Placements from their ranks, for ranks visited in increasing order: the places
// before the last three change only every few thousand ranks, so their cells are
// kept. With the size known when compiled, the divisions become multiplications.
template <int Size>
class Unranker {
public:
    void At(std::uint32_t index, int* positions) {
        const std::uint32_t head = index / TAIL_COUNT;
        std::uint32_t tail = index % TAIL_COUNT;
        if (head != cachedHead) {
            cachedHead = head;
            headFree = 0xFFFF;
            int digits[HEAD + 1];
            std::uint32_t rest = head;
            for (int i = HEAD - 1; i >= 0; --i) {
                digits[i] = static_cast<int>(rest % static_cast<std::uint32_t>(16 - i));
                rest /= static_cast<std::uint32_t>(16 - i);
            }
            for (int i = 0; i < HEAD; ++i) {
                headPositions[i] = NthCell(headFree, digits[i]);
                headFree &= ~(1u << headPositions[i]);
            }
        }
        int digits[Size];
        for (int i = Size - 1; i >= HEAD; --i) {
            digits[i] = static_cast<int>(tail % static_cast<std::uint32_t>(16 - i));
            tail /= static_cast<std::uint32_t>(16 - i);
        }
        std::uint32_t free = headFree;
        for (int i = 0; i < HEAD; ++i) positions[i] = headPositions[i];
        for (int i = HEAD; i < Size; ++i) {
            positions[i] = NthCell(free, digits[i]);
            free &= ~(1u << positions[i]);
        }
    }

private:
    static constexpr int HEAD = Size > 3 ? Size - 3 : 0;
    static constexpr std::uint32_t TAIL_COUNT = [] {
        std::uint32_t n = 1;
        for (int i = HEAD; i < Size; ++i) n *= static_cast<std::uint32_t>(16 - i);
        return n;
    }();
    std::uint32_t cachedHead = ~0u;
    int headPositions[HEAD + 1]{};
    std::uint32_t headFree = 0xFFFF;
};

// How a rank changes when the group's tile in place `slider` slides one cell: a
// step along a row passes no cell, so only its own digit moves, by one; a step along
// a column (four cells on in the cell order) passes three cells, and its digit moves
// by four less the earlier tiles of the group there, while the digit of each later
// tile there moves one the same way. So the change is (1 or 4) · w[slider] plus, per
// group tile passed, Passing(w, slider, passed), all times the slide's sign.
constexpr std::int32_t Passing(const Weights& w, int slider, int passed) {
    return passed == slider ? 0 : passed < slider ? -w[slider] : w[passed];
}

// The Manhattan distance between two cells of the order-4 board.
constexpr std::array<std::array<std::uint8_t, 16>, 16> CELL_DISTANCE = [] {
    std::array<std::array<std::uint8_t, 16>, 16> distance{};
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            distance[a][b] = static_cast<std::uint8_t>((a / 4 > b / 4 ? a / 4 - b / 4 : b / 4 - a / 4) +
                                                       (a % 4 > b % 4 ? a % 4 - b % 4 : b % 4 - a % 4));
    return distance;
}();

inline int Nibble(const std::uint8_t* packed, std::uint32_t index) {
    return (packed[index >> 1] >> ((index & 1) * 4)) & 0xF;
}

// Cells next to any of `cells` (bit c = cell c, row by row).
inline std::uint32_t Neighbours(std::uint32_t cells) {
    return ((cells << 4) | (cells >> 4) | ((cells << 1) & ~0x1111u) | ((cells >> 1) & ~0x8888u)) & 0xFFFF;
}

inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Memory for the large tables, asked for in huge pages where the system offers them:
// their look-ups land anywhere in megabytes, and with small pages nearly every one
// would also miss the address translation cache.
template <typename T>
struct HugePageAllocator {
    using value_type = T;
    static constexpr std::size_t HUGE_PAGE = 2u << 20;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HUGE_PAGE) return std::allocator<T>().allocate(n);
        const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
        void* memory = std::aligned_alloc(HUGE_PAGE, rounded);
        if (!memory) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(memory, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < HUGE_PAGE)
            std::allocator<T>().deallocate(p, n);
        else
            std::free(p);
    }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const { return true; }
};
using Table = std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>>;

// The blank-cell sets of the placements while a group is built, one array per role
// (seen; reached in this layer and in the next one, the two swapping per layer), so
// the children's random writes go to one array of two bytes per placement, small
// enough to stay in the last-level cache. `active` marks, per layer, the placements
// with a set, so a layer's pass skips the untouched ones 64 at a time.
template <typename T>
using BuildArray = std::vector<T, HugePageAllocator<T>>;
struct BuildSets {
    explicit BuildSets(std::size_t count)
        : seen(count, 0), layer{BuildArray<std::uint16_t>(count, 0), BuildArray<std::uint16_t>(count, 0)},
          active{BuildArray<std::uint64_t>((count + 63) / 64, 0), BuildArray<std::uint64_t>((count + 63) / 64, 0)} {}
    std::size_t size() const { return seen.size(); }
    BuildArray<std::uint16_t> seen;
    BuildArray<std::uint16_t> layer[2];
    BuildArray<std::uint64_t> active[2];
};

// Another thread's sets are only read or or-ed into, atomically when threads share a layer.
// The compiler's atomic built-ins are what std::atomic_ref does, and the browser
// toolchain's C++ library has no atomic_ref.
template <bool Shared, typename T>
inline T LoadSet(T& set) {
    if constexpr (Shared) return __atomic_load_n(&set, __ATOMIC_RELAXED);
    return set;
}
template <bool Shared, typename T>
inline void OrSet(T& set, T bits) {
    if constexpr (Shared)
        __atomic_fetch_or(&set, bits, __ATOMIC_RELAXED);
    else
        set |= bits;
}
// A layer's own sets and marks are written only by the previous layer, so its
// thread takes them plainly.
template <typename T>
inline T TakeSet(T& set) {
    const T taken = set;
    set = 0;
    return taken;
}

// One layer of the breadth-first search below, over the placements [begin, end),
// `begin` a multiple of 64. Returns whether any placement had blank cells new in
// this layer. `packed` receives the entries (see PackedBytes); `homes` are the
// group's home cells. `misfit` is set should an entry not fit its four bits.
template <int Size, bool Shared>
bool ExpandLayer(BuildSets& sets, std::uint8_t* packed, const int* homes, int cost, int now, std::size_t begin,
                 std::size_t end, std::atomic<bool>& misfit) {
    constexpr int size = Size;
    constexpr Weights w = GroupWeights(Size);
    constexpr std::uint8_t NONE = MAX_GROUP_TILES;
    // Passing, by the place on a passed cell (NONE: nothing to add).
    constexpr auto PASSING = [&] {
        std::array<std::array<std::int32_t, MAX_GROUP_TILES + 1>, MAX_GROUP_TILES> passing{};
        for (int slider = 0; slider < size; ++slider)
            for (int passed = 0; passed < size; ++passed) passing[slider][passed] = Passing(w, slider, passed);
        return passing;
    }();
    const int next = 1 - now;
    std::uint16_t* const seen = sets.seen.data();
    std::uint16_t* const current = sets.layer[now].data();
    std::uint16_t* const following = sets.layer[next].data();
    std::uint64_t* const marks = sets.active[now].data();
    std::uint64_t* const nextMarks = sets.active[next].data();
    bool any = false;
    Unranker<Size> unranker;
    struct Child {
        std::uint32_t index;
        std::uint16_t bit;
    };
    for (std::size_t word = begin / 64; word * 64 < end; ++word) {
        for (std::uint64_t bits = TakeSet(marks[word]); bits; bits &= bits - 1) {
            const std::size_t i = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const std::uint16_t had = LoadSet<Shared>(seen[i]);
            const std::uint32_t start = TakeSet(current[i]) & ~static_cast<std::uint32_t>(had);
            if (start == 0) continue;
            int positions[MAX_GROUP_TILES];
            unranker.At(static_cast<std::uint32_t>(i), positions);
            // The place of the group's tile on each cell, NONE where there is none, from
            // SLOT_PAD cells before the board to as many after it, so the cells a slide
            // off the board would pass can be read too.
            constexpr int SLOT_PAD = 4;
            std::uint8_t slotAt[16 + 2 * SLOT_PAD];
            std::fill(std::begin(slotAt), std::end(slotAt), NONE);
            std::uint32_t occupied = 0;
            for (int s = 0; s < size; ++s) {
                occupied |= 1u << positions[s];
                slotAt[SLOT_PAD + positions[s]] = static_cast<std::uint8_t>(s);
            }
            // A region of free cells is seen whole or not at all, so the flood from
            // unseen cells stays unseen.
            std::uint32_t reach = start;
            for (std::uint32_t grown; (grown = (reach | Neighbours(reach)) & ~occupied) != reach;) reach = grown;
            // The first layer that reaches a placement gives its entry. Both nibbles of
            // a byte belong to one block, so to one thread.
            if (had == 0) {
                int distance = 0;
                for (int s = 0; s < size; ++s) distance += CELL_DISTANCE[homes[s]][positions[s]];
                const int excess = cost - distance;
                if (excess < 0 || excess % 2 != 0 || excess / 2 > 0xF) misfit.store(true, std::memory_order_relaxed);
                packed[i >> 1] = static_cast<std::uint8_t>(packed[i >> 1] | (excess / 2 & 0xF) << ((i & 1) * 4));
            }
            OrSet<Shared>(seen[i], static_cast<std::uint16_t>(reach));
            // A group tile next to the blank moves into it; the blank takes its cell.
            // All four slides of every tile are ranked and the ones into reached cells
            // kept, without a branch on which they are: which they are is as good as
            // random. The children are fetched before any is written, so their cache
            // misses overlap.
            Child children[MAX_GROUP_TILES * 4];
            int count = 0;
            for (int s = 0; s < size; ++s) {
                const int from = positions[s];
                const auto bit = static_cast<std::uint16_t>(1u << from);
                const std::int32_t down = 4 * w[s] + PASSING[s][slotAt[SLOT_PAD + from + 1]] +
                                          PASSING[s][slotAt[SLOT_PAD + from + 2]] +
                                          PASSING[s][slotAt[SLOT_PAD + from + 3]];
                const std::int32_t up = 4 * w[s] + PASSING[s][slotAt[SLOT_PAD + from - 3]] +
                                        PASSING[s][slotAt[SLOT_PAD + from - 2]] +
                                        PASSING[s][slotAt[SLOT_PAD + from - 1]];
                const auto at = static_cast<std::int64_t>(i);
                children[count] = {static_cast<std::uint32_t>(at + w[s]), bit};
                count += static_cast<int>((reach >> (from + 1)) & ((from & 3) != 3));
                children[count] = {static_cast<std::uint32_t>(at - w[s]), bit};
                count += static_cast<int>(((reach << 1) >> from) & ((from & 3) != 0));
                children[count] = {static_cast<std::uint32_t>(at + down), bit};
                count += static_cast<int>((reach >> (from + 4)) & 1);
                children[count] = {static_cast<std::uint32_t>(at - up), bit};
                count += static_cast<int>(((reach << 4) >> from) & 1);
            }
            for (int k = 0; k < count; ++k) Prefetch(&following[children[k].index]);
            // Blank cells seen already are dropped when the next layer reads them.
            for (int k = 0; k < count; ++k) {
                const std::uint32_t j = children[k].index;
                OrSet<Shared>(following[j], children[k].bit);
                OrSet<Shared>(nextMarks[j / 64], std::uint64_t{1} << (j % 64));
            }
            any = true;
        }
    }
    return any;
}

// Breadth-first from the goal over (placement of the group's tiles, blank cell),
// layer by layer. The blank cells of one placement are kept as a 16-bit set, so a
// layer is a pass over the marked placements; the blank's wandering without moving
// a group tile costs nothing and is one flood fill. With several threads the
// placements are shared out in blocks.
template <int Size>
void BuildLayers(BuildSets& sets, std::uint8_t* packed, const int* homes, unsigned threads,
                 std::atomic<bool>& misfit) {
    const std::size_t count = sets.size();
    constexpr std::size_t BLOCK = 4096;
    if (count <= 64 * BLOCK) threads = 1;
    for (int cost = 0, now = 0;; ++cost, now = 1 - now) {
        bool grew = false;
        if (threads <= 1) {
            grew = ExpandLayer<Size, false>(sets, packed, homes, cost, now, 0, count, misfit);
        } else {
            std::atomic<std::size_t> nextBlock{0};
            std::atomic<bool> anyGrew{false};
            auto work = [&] {
                bool any = false;
                for (std::size_t begin; (begin = nextBlock.fetch_add(BLOCK)) < count;)
                    any |= ExpandLayer<Size, true>(sets, packed, homes, cost, now, begin,
                                                   std::min(count, begin + BLOCK), misfit);
                if (any) anyGrew.store(true, std::memory_order_relaxed);
            };
            std::vector<std::thread> helpers;
            for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
            work();
            for (auto& helper : helpers) helper.join();
            grew = anyGrew.load();
        }
        if (!grew) break;
    }
}

Table BuildPatternDatabase(const GroupSpec& group, unsigned threads) {
    const int size = group.size;
    const std::size_t count = GroupEntries(size);
    Table packed(PackedBytes(count), 0);
    BuildSets sets(count);
    int goal[MAX_GROUP_TILES];
    for (int i = 0; i < size; ++i) goal[i] = group.tiles[i] - 1;
    const std::uint32_t start = PatternIndex(goal, size);
    sets.layer[0][start] = 1u << 15;
    sets.active[0][start / 64] = std::uint64_t{1} << (start % 64);
#ifdef __EMSCRIPTEN__
    threads = 1;  // the browser build has one thread
#else
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
#endif
    std::atomic<bool> misfit{false};
    switch (size) {
    case 3: BuildLayers<3>(sets, packed.data(), goal, threads, misfit); break;
    case 5: BuildLayers<5>(sets, packed.data(), goal, threads, misfit); break;
    case 6: BuildLayers<6>(sets, packed.data(), goal, threads, misfit); break;
    default: std::abort();  // no other group size is defined
    }
    // A property of the fixed groups, so this is a fault in the build, never in the input.
    if (misfit.load())
        throw std::logic_error("tile pattern database: an entry does not fit its four bits");
    return packed;
}

constexpr int MirrorCell(int cell) { return (cell % 4) * 4 + cell / 4; }
constexpr int MirrorTile(int tile) { return MirrorCell(tile - 1) + 1; }

// Ranks run through the placements in the order of their cells, first tile first
// (a digit counts free cells, which keep the cells' order), so the ranked entries
// are read one after another while the cells are chosen in nested loops.
template <int Size, int Depth = 0>
void SpreadByCells(const std::uint8_t* ranked, std::uint8_t* cells, std::uint32_t used, std::uint32_t index,
                   std::size_t& rank) {
    for (std::uint32_t free = ~used & 0xFFFF; free; free &= free - 1) {
        const auto cell = static_cast<std::uint32_t>(std::countr_zero(free));
        const std::uint32_t next = index << 4 | cell;
        if constexpr (Depth + 1 == Size) {
            const int entry = Nibble(ranked, static_cast<std::uint32_t>(rank++));
            cells[next >> 1] = static_cast<std::uint8_t>(cells[next >> 1] | entry << ((next & 1) * 4));
        } else {
            SpreadByCells<Size, Depth + 1>(ranked, cells, used | 1u << cell, next, rank);
        }
    }
}

// The tables the search reads are indexed by the cells themselves: four bits per
// tile of the group, the first tile highest, so a slide changes a child's index by
// one exclusive-or of the two cells and needs no ranking, which saves a fifth of the
// search's time. They are sparse (16^6 entries for six tiles, of which 16·15·…·11
// are placements; 16 MiB for the large set), and made from the tables by rank,
// which the build makes and the cache keeps.
template <int Size>
Table CellIndexed(const Table& ranked) {
    Table cells(PackedBytes(CellEntries(Size)), 0);
    std::size_t rank = 0;
    SpreadByCells<Size>(ranked.data(), cells.data(), 0, 0, rank);
    return cells;
}

Table CellIndexed(const Table& ranked, int size) {
    switch (size) {
    case 3: return CellIndexed<3>(ranked);
    case 5: return CellIndexed<5>(ranked);
    case 6: return CellIndexed<6>(ranked);
    default: std::abort();  // no other group size is defined
    }
}

// The board and its mirror image in the main diagonal are looked up alike: view 0
// is the board, view 1 its mirror image, where tile t on cell c reads as tile
// MirrorTile(t) on cell MirrorCell(c).
struct PatternDatabases {
    const SetSpec* spec = nullptr;
    Table tables[GROUPS];  // by rank: built and cached, released once cellTables are made
    Table cellTables[GROUPS];
    std::uint8_t groupOf[2][16]{};  // per view, tile -> group (NO_GROUP for the blank)
    std::uint8_t shiftOf[2][16]{};  // per view, tile -> the place's bit offset in a cell index
};

// The look-ups of a set, with its tables empty.
PatternDatabases Describe(const SetSpec& spec) {
    PatternDatabases databases;
    databases.spec = &spec;
    for (auto& view : databases.groupOf) std::fill(std::begin(view), std::end(view), NO_GROUP);
    for (int g = 0; g < GROUPS; ++g) {
        for (int i = 0; i < spec[g].size; ++i) {
            const int tile = spec[g].tiles[i];
            const auto shift = static_cast<std::uint8_t>(4 * (spec[g].size - 1 - i));
            for (int v = 0; v < 2; ++v) {
                const int seen = v ? MirrorTile(tile) : tile;
                databases.groupOf[v][seen] = static_cast<std::uint8_t>(g);
                databases.shiftOf[v][seen] = shift;
            }
        }
    }
    return databases;
}

// Where the databases are kept between runs; asked for at the first build.
struct CacheSetting {
    std::mutex mutex;
    std::function<std::string()> folder;
};
CacheSetting& Cache() {
    static CacheSetting setting;
    return setting;
}

std::string CacheFolder() {
    std::function<std::string()> folder;
    {
        std::lock_guard lock(Cache().mutex);
        folder = Cache().folder;
    }
    if (!folder) return {};
    try {
        return folder();
    } catch (const std::exception& e) {
        platform::Log::WarningFormat("TileSearch: no folder for the pattern database cache: {0}", {e.what()});
        return {};
    }
}

std::string CacheFileName(const SetSpec& spec) {
    std::string name = "tile-patterns";
    for (const GroupSpec& g : spec) {
        name += '-';
        name += static_cast<char>('0' + g.size);
    }
    return name + ".bin";
}

// The cache's key: the groups' tiles, in their places.
std::vector<std::uint8_t> CacheKey(const SetSpec& spec) {
    std::vector<std::uint8_t> key;
    for (const GroupSpec& g : spec) {
        key.push_back(static_cast<std::uint8_t>(g.size));
        for (int i = 0; i < g.size; ++i) key.push_back(static_cast<std::uint8_t>(g.tiles[i]));
    }
    return key;
}

// The set's databases from the cache in `folder` when it is whole, else built and
// written back there (a folder of "" keeps no cache). `fromCache` tells which.
PatternDatabases LoadOrBuild(const SetSpec& spec, const std::string& folder, unsigned threads, bool& fromCache) {
    PatternDatabases databases = Describe(spec);
    fromCache = false;
    const std::vector<std::uint8_t> key = CacheKey(spec);
    const std::string path = folder.empty() ? std::string() : (std::filesystem::path(folder) / CacheFileName(spec)).string();
    if (!path.empty()) {
        std::span<std::uint8_t> tables[GROUPS];
        for (int g = 0; g < GROUPS; ++g) {
            databases.tables[g].resize(PackedBytes(GroupEntries(spec[g].size)));
            tables[g] = databases.tables[g];
        }
        fromCache = TilePatternCache::Read(path, key, tables);
        if (fromCache) return databases;
        for (Table& table : databases.tables) Table().swap(table);
    }
    for (int g = 0; g < GROUPS; ++g) databases.tables[g] = BuildPatternDatabase(spec[g], threads);
    if (!path.empty()) {
        std::span<const std::uint8_t> tables[GROUPS];
        for (int g = 0; g < GROUPS; ++g) tables[g] = databases.tables[g];
        try {
            TilePatternCache::Write(path, key, tables);
        } catch (const std::exception& e) {
            // The databases are in memory; only the next run pays again.
            platform::Log::WarningFormat("TileSearch: pattern database cache {0} not written: {1}", {path, e.what()});
        }
    }
    return databases;
}

const PatternDatabases& Databases(bool large, unsigned threads) {
    static std::once_flag once[2];
    static PatternDatabases databases[2];
    const int k = large ? 0 : 1;
    std::call_once(once[k], [&] {
        bool fromCache = false;
        const SetSpec& spec = large ? LARGE_SET : SMALL_SET;
        databases[k] = LoadOrBuild(spec, CacheFolder(), threads, fromCache);
        for (int g = 0; g < GROUPS; ++g) {
            databases[k].cellTables[g] = CellIndexed(databases[k].tables[g], spec[g].size);
            Table().swap(databases[k].tables[g]);
        }
    });
    return databases[k];
}

// A blank step on the order-4 board: the tile on `target` slides onto the blank.
// Per view, the exclusive-or of the two cells in that view, which is what the
// sliding tile's four bits of a cell index change by.
struct Slide {
    std::int8_t direction = 0;  // up, down, left, right; d ^ 1 undoes d
    std::int8_t target = 0;
    std::uint8_t cellChange[2]{};
};
// Per blank cell and the direction that made the board (4: none), the slides to
// try: those on the board, less the one that would undo the last.
struct SlideList {
    int count = 0;
    Slide slides[4]{};
};
constexpr std::array<std::array<SlideList, 5>, 16> SLIDES = [] {
    std::array<std::array<SlideList, 5>, 16> lists{};
    for (int blank = 0; blank < 16; ++blank) {
        const int row = blank / 4, col = blank % 4;
        const int targets[4] = {row > 0 ? blank - 4 : -1, row < 3 ? blank + 4 : -1, col > 0 ? blank - 1 : -1,
                                col < 3 ? blank + 1 : -1};
        for (int last = 0; last <= 4; ++last) {
            SlideList& list = lists[blank][last];
            for (int d = 0; d < 4; ++d) {
                if (targets[d] < 0 || (last < 4 && d == (last ^ 1))) continue;
                Slide& slide = list.slides[list.count++];
                slide.direction = static_cast<std::int8_t>(d);
                slide.target = static_cast<std::int8_t>(targets[d]);
                slide.cellChange[0] = static_cast<std::uint8_t>(targets[d] ^ blank);
                slide.cellChange[1] = static_cast<std::uint8_t>(MirrorCell(targets[d]) ^ MirrorCell(blank));
            }
        }
    }
    return lists;
}();

// Iterative deepening: one depth-first pass per bound on moves + estimate, starting
// from the root's estimate, each next bound the least that the pass cut off.
// `search.Iterate(bound)` runs a pass and tells whether it reached the goal.
template <typename Search>
TileSearch::Result Deepen(Search& search, int bound, int expect) {
    TileSearch::Result result;
    while (bound <= expect) {
        // Deeper bounds cannot finish in any reasonable time, and would recurse that deep.
        if (bound > TileSearch::MAX_SEARCH_DEPTH) {
            result.outcome = TileSearch::Outcome::LimitReached;
            result.refusedBound = bound;
            break;
        }
        if (search.Iterate(bound)) {
            result.outcome = TileSearch::Outcome::Solved;
            result.moves = bound;
            result.path = search.TakePath();
            break;
        }
        if (search.TimedOut()) {
            result.outcome = TileSearch::Outcome::LimitReached;
            break;
        }
        if (search.NextBound() == std::numeric_limits<int>::max()) break;
        bound = search.NextBound();
    }
    result.expanded = search.Expanded();
    return result;
}

// IDA* on order 4 over the pattern databases: depth-first with a growing bound on
// moves + estimate, the estimate being the larger of the two views' sums. Each view
// keeps its groups' cell indices and entries and updates only the moved tile's
// group; a node finds all its children's indices and fetches their entries before
// looking at any, so the cache misses overlap.
class PatternSearch {
public:
    PatternSearch(std::span<const int> layout, const PatternDatabases& db, Clock::time_point deadline)
        : db(db), deadline(deadline) {
        for (int g = 0; g < GROUPS; ++g) table[g] = db.cellTables[g].data();
        for (int cell = 0; cell < 16; ++cell) {
            const int tile = layout[cell];
            board[cell] = static_cast<std::uint8_t>(tile);
            if (tile == 0) {
                blank = cell;
                continue;
            }
            distance += CELL_DISTANCE[tile - 1][cell];
            index[0][db.groupOf[0][tile]] |= static_cast<std::uint32_t>(cell) << db.shiftOf[0][tile];
            index[1][db.groupOf[1][tile]] |= static_cast<std::uint32_t>(MirrorCell(cell)) << db.shiftOf[1][tile];
        }
        for (int v = 0; v < 2; ++v) {
            sum[v] = 0;
            for (int g = 0; g < GROUPS; ++g) {
                value[v][g] = static_cast<std::uint8_t>(Nibble(table[g], index[v][g]));
                sum[v] += value[v][g];
            }
        }
    }

    // The mirror image has the same Manhattan distance, so only the excesses differ.
    int Estimate() const { return distance + 2 * std::max(sum[0], sum[1]); }

    // One pass under `newBound`.
    bool Iterate(int newBound) {
        bound = newBound;
        nextBound = std::numeric_limits<int>::max();
        path.clear();
        if (Estimate() == 0) return true;
        ++expanded;
        return Search(0, 4);
    }
    int NextBound() const { return nextBound; }
    bool TimedOut() const { return timedOut; }
    std::uint64_t Expanded() const { return expanded; }
    // The blank's cells of the solution Iterate found, first move first.
    std::vector<int> TakePath() {
        std::reverse(path.begin(), path.end());
        return std::move(path);
    }

private:
    // Below a node `moves` deep whose estimate passed the bound; `last` is the
    // direction that made it.
    bool Search(int moves, int last) {
        struct Child {
            int direction, target, tile;
            std::uint32_t index[2];
        };
        const SlideList& slides = SLIDES[blank][last];
        const int count = slides.count;
        Child children[4];
        for (int k = 0; k < count; ++k) {
            const Slide& slide = slides.slides[k];
            Child& c = children[k];
            c.direction = slide.direction;
            c.target = slide.target;
            c.tile = board[slide.target];
            for (int v = 0; v < 2; ++v) {
                c.index[v] = index[v][db.groupOf[v][c.tile]] ^
                             static_cast<std::uint32_t>(slide.cellChange[v]) << db.shiftOf[v][c.tile];
                Prefetch(table[db.groupOf[v][c.tile]] + (c.index[v] >> 1));
            }
        }
        for (int k = 0; k < count; ++k) {
            const Child& c = children[k];
            const int g0 = db.groupOf[0][c.tile], g1 = db.groupOf[1][c.tile];
            const int childDistance = distance + CELL_DISTANCE[c.tile - 1][blank] - CELL_DISTANCE[c.tile - 1][c.target];
            const auto v0 = static_cast<std::uint8_t>(Nibble(table[g0], c.index[0]));
            const int direct = childDistance + 2 * (sum[0] - value[0][g0] + v0);
            // A child the direct sum cuts off needs the mirrored one only when it may
            // lower the next bound.
            if (moves + 1 + direct > bound && moves + 1 + direct >= nextBound) continue;
            const auto v1 = static_cast<std::uint8_t>(Nibble(table[g1], c.index[1]));
            const int h = std::max(direct, childDistance + 2 * (sum[1] - value[1][g1] + v1));
            if (moves + 1 + h > bound) {
                nextBound = std::min(nextBound, moves + 1 + h);
                continue;
            }
            if (h == 0) {
                path.push_back(c.target);
                return true;
            }
            if ((++expanded & 0xFFFF) == 0 && Clock::now() >= deadline) timedOut = true;
            if (timedOut) return false;
            const std::uint32_t savedIndex[2] = {index[0][g0], index[1][g1]};
            const std::uint8_t savedValue[2] = {value[0][g0], value[1][g1]};
            Apply(g0, g1, c.index[0], c.index[1], v0, v1);
            const int from = blank;
            const int savedDistance = distance;
            distance = childDistance;
            board[from] = static_cast<std::uint8_t>(c.tile);
            board[c.target] = 0;
            blank = c.target;
            const bool found = Search(moves + 1, c.direction);
            blank = from;
            board[c.target] = static_cast<std::uint8_t>(c.tile);
            board[from] = 0;
            Apply(g0, g1, savedIndex[0], savedIndex[1], savedValue[0], savedValue[1]);
            distance = savedDistance;
            if (found) path.push_back(c.target);
            if (found || timedOut) return found;
        }
        return false;
    }

    void Apply(int g0, int g1, std::uint32_t i0, std::uint32_t i1, std::uint8_t v0, std::uint8_t v1) {
        sum[0] += v0 - value[0][g0];
        sum[1] += v1 - value[1][g1];
        index[0][g0] = i0;
        index[1][g1] = i1;
        value[0][g0] = v0;
        value[1][g1] = v1;
    }

    const PatternDatabases& db;
    const std::uint8_t* table[GROUPS]{};
    Clock::time_point deadline;
    std::uint8_t board[16]{};
    int blank = 0;
    int distance = 0;  // Manhattan distance of the board
    std::uint32_t index[2][GROUPS]{};
    std::uint8_t value[2][GROUPS]{};  // the groups' excesses (see PackedBytes)
    int sum[2]{};
    int bound = 0;
    int nextBound = 0;
    std::uint64_t expanded = 0;
    bool timedOut = false;
    std::vector<int> path;  // built backwards as a found solution unwinds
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

// The Manhattan distance plus two moves for every tile that has to leave its line:
// of the tiles in a row whose home is in that row, all but a longest run in home
// order must step out of the row and back (two vertical moves the distance does not
// count), and the same for columns with horizontal moves. Rows and columns need
// different moves, so the two sums add up and the estimate stays admissible. A
// move changes the lines of only one kind: the moved tile's old and new row (or
// column), which are counted again.
class LinearConflictEstimate {
public:
    LinearConflictEstimate(std::span<const int> layout, int order)
        : order(order), board(layout.begin(), layout.end()), conflicts(static_cast<std::size_t>(2 * order), 0),
          rowOf(layout.size()), columnOf(layout.size()) {
        // Rows and columns by table: a search asks for them millions of times.
        for (int cell = 0; cell < static_cast<int>(layout.size()); ++cell) {
            rowOf[cell] = static_cast<std::uint8_t>(cell / order);
            columnOf[cell] = static_cast<std::uint8_t>(cell % order);
        }
        for (int cell = 0; cell < static_cast<int>(board.size()); ++cell)
            if (board[cell] != 0) manhattan += Distance(board[cell], cell);
        for (int line = 0; line < 2 * order; ++line) {
            conflicts[line] = Conflicts(line);
            conflictSum += conflicts[line];
        }
    }
    int Value() const { return manhattan + 2 * conflictSum; }
    // Returns what Undo needs: the two lines counted again and their old counts.
    std::uint64_t Move(int tile, int from, int to) {
        manhattan += Distance(tile, to) - Distance(tile, from);
        board[to] = tile;
        board[from] = 0;
        const bool vertical = rowOf[from] != rowOf[to];
        const int a = vertical ? rowOf[from] : order + columnOf[from];
        const int b = vertical ? rowOf[to] : order + columnOf[to];
        const std::uint64_t saved = static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(conflicts[a]) << 16 |
                                    static_cast<std::uint64_t>(b) << 32 | static_cast<std::uint64_t>(conflicts[b]) << 48;
        Recount(a);
        Recount(b);
        return saved;
    }
    void Undo(int tile, int from, int to, std::uint64_t saved) {
        manhattan += Distance(tile, from) - Distance(tile, to);
        board[from] = tile;
        board[to] = 0;
        for (int shift : {0, 32}) {
            const int line = static_cast<int>(saved >> shift & 0xFFFF);
            const int count = static_cast<int>(saved >> (shift + 16) & 0xFFFF);
            conflictSum += count - conflicts[line];
            conflicts[line] = count;
        }
    }

private:
    int Distance(int tile, int cell) const {
        const int home = tile - 1;
        return std::abs(rowOf[home] - rowOf[cell]) + std::abs(columnOf[home] - columnOf[cell]);
    }
    void Recount(int line) {
        const int count = Conflicts(line);
        conflictSum += count - conflicts[line];
        conflicts[line] = count;
    }
    // Lines 0..order−1 are rows, order..2·order−1 columns.
    int Conflicts(int line) const {
        const bool row = line < order;
        const int index = row ? line : line - order;
        int homes[MAX_LINE];
        int count = 0;
        for (int k = 0; k < order; ++k) {
            const int tile = board[row ? index * order + k : k * order + index];
            if (tile == 0) continue;
            const int home = tile - 1;
            if ((row ? rowOf[home] : columnOf[home]) == index) homes[count++] = row ? columnOf[home] : rowOf[home];
        }
        // Longest increasing run of home places, by the quadratic method: lines are short.
        int longest = 0;
        int run[MAX_LINE];
        for (int i = 0; i < count; ++i) {
            run[i] = 1;
            for (int j = 0; j < i; ++j)
                if (homes[j] < homes[i]) run[i] = std::max(run[i], run[j] + 1);
            longest = std::max(longest, run[i]);
        }
        return count - longest;
    }

    static constexpr int MAX_LINE = 32;
    int order;
    std::vector<int> board;
    std::vector<int> conflicts;  // per line, the tiles that must leave it
    std::vector<std::uint8_t> rowOf, columnOf;  // of each cell (and of each tile's home, cell tile − 1)
    int manhattan = 0;
    int conflictSum = 0;
};

template <typename Heuristic>
class IdaStar {
public:
    IdaStar(std::span<const int> layout, int order, Heuristic estimate, Clock::time_point deadline)
        : board(layout.begin(), layout.end()), order(order), estimate(estimate), deadline(deadline) {
        blank = static_cast<int>(std::find(board.begin(), board.end(), 0) - board.begin());
    }

    int Estimate() const { return estimate.Value(); }
    bool Iterate(int bound) {
        nextBound = std::numeric_limits<int>::max();
        path.clear();
        return Search(0, bound, -1);
    }
    int NextBound() const { return nextBound; }
    bool TimedOut() const { return timedOut; }
    std::uint64_t Expanded() const { return expanded; }
    std::vector<int> TakePath() {
        std::reverse(path.begin(), path.end());
        return std::move(path);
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
            if (found) path.push_back(t);
            if (found || timedOut) return found;
        }
        return false;
    }

    std::vector<int> board;
    int order;
    Heuristic estimate;
    Clock::time_point deadline;
    int blank = 0;
    int nextBound = 0;
    std::uint64_t expanded = 0;
    bool timedOut = false;
    std::vector<int> path;  // built backwards as a found solution unwinds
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

void TileSearch::SetCacheFolder(std::function<std::string()> folder) {
    std::lock_guard lock(Cache().mutex);
    Cache().folder = std::move(folder);
}

bool TileSearch::RefreshCache(const std::string& folder, const TileSearchLimits& limits) {
    const SetSpec* spec = PatternDatabaseBuildBytes() <= limits.maxTableBytes        ? &LARGE_SET
                          : SmallPatternDatabaseBuildBytes() <= limits.maxTableBytes ? &SMALL_SET
                                                                                     : nullptr;
    if (!spec || folder.empty()) return false;
    bool fromCache = false;
    LoadOrBuild(*spec, folder, limits.buildThreads, fromCache);
    return fromCache;
}

void TileSearch::Prepare(const TileSearchLimits& limits) {
    if (PatternDatabaseBuildBytes() <= limits.maxTableBytes)
        Databases(true, limits.buildThreads);
    else if (SmallPatternDatabaseBuildBytes() <= limits.maxTableBytes)
        Databases(false, limits.buildThreads);
}

namespace {
// Which databases an order-4 search may use under the memory limit, if any.
const PatternDatabases* DatabasesWithin(const TileSearchLimits& limits) {
    if (BuildBytes(LARGE_SET) <= limits.maxTableBytes) return &Databases(true, limits.buildThreads);
    if (BuildBytes(SMALL_SET) <= limits.maxTableBytes) return &Databases(false, limits.buildThreads);
    return nullptr;
}

// One shortest way down the distance table: each move to a neighbour one move nearer.
std::vector<int> TablePath(std::span<const int> layout, int order, const std::vector<std::uint8_t>& distance) {
    std::array<int, 9> p{};
    const int n = order * order;
    std::copy(layout.begin(), layout.end(), p.begin());
    const std::span<const int> board(p.data(), static_cast<std::size_t>(n));
    int blank = static_cast<int>(std::find(p.begin(), p.begin() + n, 0) - p.begin());
    std::vector<int> path;
    for (int d = distance[Rank(board)]; d > 0; --d) {
        const int row = blank / order, col = blank % order;
        for (int t : {row > 0 ? blank - order : -1, row < order - 1 ? blank + order : -1, col > 0 ? blank - 1 : -1,
                      col < order - 1 ? blank + 1 : -1}) {
            if (t < 0) continue;
            std::swap(p[blank], p[t]);
            if (distance[Rank(board)] == d - 1) {
                path.push_back(t);
                blank = t;
                break;
            }
            std::swap(p[blank], p[t]);
        }
    }
    return path;
}
}  // namespace

int TileSearch::Estimate(std::span<const int> layout, int order, const TileSearchLimits& limits) {
    if (order <= 3) return LinearConflictEstimate(layout, order).Value();
    if (order == 4)
        if (const PatternDatabases* db = DatabasesWithin(limits)) return PatternSearch(layout, *db, {}).Estimate();
    return ManhattanEstimate(layout, order).Value();
}

TileSearch::Result TileSearch::MinMoves(std::span<const int> layout, int order, int expect,
                                        const TileSearchLimits& limits) {
    Result result;
    if (expect < 0 || !Solvable(layout, order)) return result;
    if (order <= 3 && limits.distanceTables && Factorial(order * order) <= limits.maxTableBytes) {
        const auto& table = DistanceTable(order);
        std::uint8_t d = table[Rank(layout)];
        if (d != UNKNOWN && d <= expect) {
            result.outcome = Outcome::Solved;
            result.moves = d;
            result.path = TablePath(layout, order, table);
        }
        return result;
    }
    if (order <= 3) {
        // At most 31 moves and a few thousand nodes: no clock to watch.
        IdaStar<LinearConflictEstimate> search(layout, order, LinearConflictEstimate(layout, order),
                                               Clock::time_point::max());
        return Deepen(search, search.Estimate(), expect);
    }
    const auto deadline = Clock::now() + limits.maxTime;
    if (order == 4)
        if (const PatternDatabases* db = DatabasesWithin(limits)) {
            PatternSearch search(layout, *db, deadline);
            return Deepen(search, search.Estimate(), expect);
        }
    IdaStar<ManhattanEstimate> search(layout, order, ManhattanEstimate(layout, order), deadline);
    return Deepen(search, search.Estimate(), expect);
}

}  // namespace slidekit::solvers
