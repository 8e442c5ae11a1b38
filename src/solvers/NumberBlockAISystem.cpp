/*
 * Draws random solvable tile layouts and finds the fewest moves that solve one. Drawing repeats
 * GetRandomNumbers until HasSolution accepts the tiles; searching goes through SearchAs, which
 * validates the list, runs TileSearch::MinMoves and replays the blank's path as tile moves. The
 * synchronous calls read the instance's limits directly. An asynchronous search takes copies of
 * the layout and limits to a worker and leaves its callback in `deliveries`, so the worker carries
 * only a search number and never touches this object.
 */
#include "solvers/NumberBlockAISystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <fmt/format.h>

#include "core/modules/IThreadManager.h"
#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"

namespace slidekit::solvers {

NumberBlockAISystem& NumberBlockAISystem::Instance() {
    static NumberBlockAISystem instance;
    return instance;
}

// The random_device seed makes layouts differ between runs until SetSeed is called. `deliveries`
// has to be owned by a shared_ptr because Deliver calls shared_from_this.
NumberBlockAISystem::NumberBlockAISystem()
    : random(std::random_device{}()), deliveries(std::make_shared<MainThreadDeliveries<MinMovesAnswer>>()) {}

// Workers hold their own shared_ptr to `deliveries`, so it can outlive this object; a late answer
// then finds no callback under its number and ends there.
NumberBlockAISystem::~NumberBlockAISystem() {
    // Callbacks still waiting go now, on this (the main) thread; their answers are dropped.
    deliveries->Clear();
}

// The pointer is not owned. A running search keeps it to deliver its answer, so the manager must
// outlive the searches started on it.
void NumberBlockAISystem::SetThreadManager(core::IThreadManager* manager) { threadManager = manager; }

void NumberBlockAISystem::SetSeed(std::uint32_t seed) { random.seed(seed); }

// Applies to searches started from now on; one already on a worker keeps the copy it was given.
void NumberBlockAISystem::SetLimits(const TileSearchLimits& newLimits) { limits = newLimits; }

bool NumberBlockAISystem::CheckOrder(int order, const char* caller) {
    if (order >= 2 && order <= MAX_ORDER) return true;
    platform::Log::ErrorFormat("NumberBlockAISystem.{0}: 阶数无效！！！{1} (2 to {2})", {caller, order, MAX_ORDER});
    return false;
}

// Draws with replacement and skips repeats until each of 1..order²−1 has come up once, so the
// amount of generator output used varies from call to call.
std::vector<int> NumberBlockAISystem::GetRandomNumbers(int order) {
    const int m = static_cast<int>(static_cast<float>(order) * static_cast<float>(order));
    std::vector<int> numbers;
    if (m < 2) return numbers;  // no tile to draw, and no range to draw it from
    std::vector<bool> drawn(static_cast<std::size_t>(m), false);
    numbers.reserve(static_cast<std::size_t>(m - 1));
    // Rejection on the raw 32-bit output keeps a seed's layouts the same on every platform.
    const std::uint32_t range = static_cast<std::uint32_t>(m - 1);
    // Keeps only a whole number of ranges, so no tile is favoured. For order 3 the range is 8 and
    // the limit 4294967288: the 8 values from there up are redrawn, and r % 8 + 1 is equally
    // likely to be any of 1..8.
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() - std::numeric_limits<std::uint32_t>::max() % range;
    while (static_cast<int>(numbers.size()) < m - 1) {
        std::uint32_t r;
        do r = static_cast<std::uint32_t>(random());
        while (r >= limit);
        int value = 1 + static_cast<int>(r % range);
        if (!drawn[static_cast<std::size_t>(value)]) {
            drawn[static_cast<std::size_t>(value)] = true;
            numbers.push_back(value);
        }
    }
    return numbers;
}

// Counts the larger values standing before the first `currentNumber`: for 2 in {3, 1, 2} the
// result is 1.
int NumberBlockAISystem::GetReverseNumber(std::span<const int> datas, int currentNumber) {
    int count = 0;
    for (int v : datas) {
        if (v == currentNumber) break;
        if (v > currentNumber) ++count;
    }
    return count;
}

// Expects the tiles without the 0 and takes the blank to be in the last cell. For order 2, {2, 3,
// 1} has 2 inversions and is solvable, while {2, 1, 3} has 1 and is not.
bool NumberBlockAISystem::HasSolution(std::span<const int> datas) {
    long long inversions = 0;
    for (int t : datas) inversions += GetReverseNumber(datas, t);
    const int order = static_cast<int>(std::sqrt(static_cast<double>(datas.size() + 1)));
    // Odd tile count (even order): parity must match the order's; even count: 0. Both mean even.
    if (datas.size() % 2 == 1) return inversions % 2 == order % 2;
    return inversions % 2 == 0;
}

bool NumberBlockAISystem::IsComplete(std::span<const int> data) {
    if (data.empty() || data.back() != 0) return false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] != static_cast<int>(i) + 1) return false;
    return true;
}

std::string NumberBlockAISystem::BlocksToString(std::span<const int> blocks) {
    std::string text;
    for (int v : blocks) fmt::format_to(std::back_inserter(text), "{},", v);
    return text;
}

// Row r of the table is column r of the layout read from the bottom up: {1, 2, 3, 0} of order 2
// becomes {3, 1, 0, 2}. The layout must hold order² entries.
std::vector<int> NumberBlockAISystem::ToTableOrder(std::span<const int> layout, int order) {
    std::vector<int> table(layout.size());
    for (int r = 0; r < order; ++r)
        for (int c = 0; c < order; ++c)
            table[static_cast<std::size_t>(r * order + c)] = layout[static_cast<std::size_t>((order - 1 - c) * order + r)];
    return table;
}

// `order` is written even when the list is refused (8 tiles leave it at 2), so it means something
// only when the returned text is empty.
std::string NumberBlockAISystem::CheckTiles(std::span<const int> tiles, int& order) {
    const auto n = tiles.size();
    // The two loops correct any rounding in the square root, leaving the largest order whose
    // square is at most n.
    order = static_cast<int>(std::sqrt(static_cast<double>(n)));
    while (static_cast<std::size_t>(order) * static_cast<std::size_t>(order) > n) --order;
    while (static_cast<std::size_t>(order + 1) * static_cast<std::size_t>(order + 1) <= n) ++order;
    if (n < 4 || static_cast<std::size_t>(order) * static_cast<std::size_t>(order) != n)
        return fmt::format("{} tiles do not make a square of side 2 or more", n);
    if (order > MAX_ORDER) return fmt::format("order {} is above {}", order, MAX_ORDER);
    // n values, all within 0..n−1 and none repeated, form a permutation, so exactly one 0 is
    // present and the search can rely on finding the blank.
    std::vector<bool> seen(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        int v = tiles[i];
        if (v < 0 || static_cast<std::size_t>(v) >= n)
            return fmt::format("tile {} at index {} is outside 0..{}", v, i, n - 1);
        if (seen[static_cast<std::size_t>(v)]) return fmt::format("tile {} appears twice", v);
        seen[static_cast<std::size_t>(v)] = true;
    }
    return {};
}

// The order is not checked here; BuildResolvedData and BuildResolvedDataAndFindMinMoves do that
// first.
std::vector<int> NumberBlockAISystem::DrawLayout(int order) {
    std::vector<int> tiles;
    // Half of all arrangements are solvable, so this takes about two draws on average. The test
    // must precede the 0 being appended, since HasSolution works out the order from the count of
    // tiles alone.
    do tiles = GetRandomNumbers(order);
    while (!HasSolution(tiles));
    tiles.push_back(0);
    return tiles;
}

// The result is in table order, while the searches read their input row by row, so it cannot be
// handed to them as it is.
std::vector<int> NumberBlockAISystem::BuildResolvedData(int order) {
    if (!CheckOrder(order, "BuildResolvedData")) return {};
    return ToTableOrder(DrawLayout(order), order);
}

// Searches on the calling thread and also updates LastOutcome. The layout is logged only when a
// solution is found.
void NumberBlockAISystem::BuildResolvedDataAndFindMinMoves(int order) {
    if (!CheckOrder(order, "BuildResolvedDataAndFindMinMoves")) return;
    std::vector<int> layout = DrawLayout(order);
    if (auto node = FindPerfectSteps(layout, MAX_GENERATIONS))
        platform::Log::InfoFormat("数据{0} 找到最小步数{1}", {BlocksToString(layout), node->layer});
}

std::optional<NumberBlockAISystem::Node> NumberBlockAISystem::FindPerfectSteps(std::span<const int> root, int expect) {
    Answer answer = Search(root, expect);
    lastOutcome = answer.outcome;
    return std::move(answer.node);
}

NumberBlockAISystem::Answer NumberBlockAISystem::Search(std::span<const int> root, int expect) const {
    return SearchAs("FindPerfectSteps", root, expect, limits);
}

// Static, with the limits passed in, so that a worker can run it without the instance.
NumberBlockAISystem::Answer NumberBlockAISystem::SearchAs(const char* caller, std::span<const int> root, int expect,
                                                          const TileSearchLimits& limits) {
    int order = 0;
    Answer answer;
    std::string problem = CheckTiles(root, order);
    // The outcome stays NotFound here, so only the log line tells an invalid list from one without
    // a solution.
    if (!problem.empty()) {
        platform::Log::ErrorFormat("NumberBlockAISystem.{0}: 数字方块数据无效！！！{1}", {caller, problem});
        return answer;
    }
    TileSearch::Result result = TileSearch::MinMoves(root, order, expect, limits);
    answer.outcome = result.outcome;
    // Has to be tested before the general limit case below, which would report this refusal as a
    // search that ran out of time.
    if (result.outcome == TileSearch::Outcome::LimitReached && result.refusedBound > 0) {
        platform::Log::WarningFormat(
            "NumberBlockAISystem.{0}: 搜索超出上限！！！order {1} needs at least {2} moves, more than "
            "the {3} a search can go through",
            {caller, order, result.refusedBound, TileSearch::MAX_SEARCH_DEPTH});
        return answer;
    }
    if (result.outcome == TileSearch::Outcome::LimitReached) {
        platform::Log::WarningFormat(
            "NumberBlockAISystem.{0}: 搜索超出上限！！！no minimum for order {1} within {2} ms "
            "({3} positions searched)",
            {caller, order, static_cast<long long>(limits.maxTime.count()),
             static_cast<unsigned long long>(result.expanded)});
        return answer;
    }
    if (result.outcome != TileSearch::Outcome::Solved) return answer;
    std::vector<int> board(root.begin(), root.end());
    int blank = static_cast<int>(std::find(board.begin(), board.end(), 0) - board.begin());
    // The path lists the cells the blank moves to. From {1, 2, 0, 3} with path {3}, tile 3 goes
    // from cell 3 to cell 2, leaving {1, 2, 3, 0}. The step is recorded before the swap, after
    // which `target` holds the 0.
    for (int target : result.path) {
        answer.steps.push_back({board[static_cast<std::size_t>(target)], target, blank});
        std::swap(board[static_cast<std::size_t>(blank)], board[static_cast<std::size_t>(target)]);
        blank = target;
    }
    Node node;
    node.order = order;
    node.layer = result.moves;
    node.data.resize(root.size());
    // Writes the solved layout directly; resize has already zeroed the last cell, which is the
    // blank.
    for (std::size_t i = 0; i + 1 < root.size(); ++i) node.data[i] = static_cast<int>(i) + 1;
    node.emptyIndex = static_cast<int>(root.size()) - 1;
    answer.node = std::move(node);
    return answer;
}

// A manager set by SetThreadManager wins; otherwise the registry is asked anew on each call.
core::IThreadManager* NumberBlockAISystem::Dispatcher() const {
    core::IThreadManager* dispatcher = threadManager;
    if (!dispatcher) dispatcher = core::ModuleManager::GetModule<core::IThreadManager>();
    if (!dispatcher)
        platform::Log::Error(
            "NumberBlockAISystem.FindMinMovesAsync: 没有线程管理器！！！the search needs the thread manager module");
    return dispatcher;
}

void NumberBlockAISystem::RefuseMinMovesAsync(const std::string& problem, MinMovesCallback onFind) {
    core::IThreadManager* dispatcher = Dispatcher();
    // With no main-thread queue there is nothing to answer through, so `onFind` is dropped
    // uncalled and `problem` goes unlogged.
    if (!dispatcher) return;
    platform::Log::ErrorFormat("NumberBlockAISystem.FindMinMovesAsync: 数字方块数据无效！！！{0}", {problem});
    // The caller still hears back, as for a layout without a solution.
    deliveries->Deliver(dispatcher, deliveries->Add(std::move(onFind)), {});
}

void NumberBlockAISystem::FindMinMovesAsync(std::vector<int> layout, MinMovesCallback onFind) {
    int order = 0;
    // Checked before any work is queued, so a bad layout never occupies a worker.
    std::string problem = CheckTiles(layout, order);
    if (!problem.empty()) {
        RefuseMinMovesAsync(problem, std::move(onFind));
        return;
    }
    core::IThreadManager* dispatcher = Dispatcher();
    if (!dispatcher) return;
    // The callback must be registered before the work is queued, or a fast worker could deliver to
    // a number that has no callback yet.
    const std::uint64_t search = deliveries->Add(std::move(onFind));
    dispatcher->RunAsync(core::Action::Unique(
        [layout = std::move(layout), searchLimits = limits, deliveries = deliveries, dispatcher, search] {
            MinMovesAnswer answer;
            try {
                Answer found = SearchAs("FindMinMovesAsync", layout, MAX_GENERATIONS, searchLimits);
                if (found.node) answer = {found.node->layer, std::move(found.steps)};
            } catch (const std::exception& e) {
                // Puts the answer back to minMoves −1 with no steps, so a failed search reads as
                // one without a solution.
                answer = {};
                platform::Log::ErrorFormat("NumberBlockAISystem.FindMinMovesAsync: 搜索失败！！！{0}", {e.what()});
            }
            // The script hears back whatever happened, as it does for a layout without a solution.
            deliveries->Deliver(dispatcher, search, std::move(answer));
        }));
}

}  // namespace slidekit::solvers
