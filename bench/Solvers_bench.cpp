// The solvers: sliding-block boards from trivial to 51 moves, the plain search
// against the fast one, and number-tile minimums of orders 3 and 4.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BlockTranscription.h"
#include "solvers/BoardText.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/SlidingBlockSearch.h"
#include "solvers/TileSearch.h"

namespace slidekit::solvers {
namespace {

using Board = std::vector<std::int64_t>;

const char* HARD_LEVEL = "BCDDE.BCF.EGB.FAAGHHHI.G..JIKKLLJMM.";

Board Parse(const char* text) {
    std::string error;
    return *ParseBlockBoard(text, error);
}

// The board after the first `count` moves of its shortest solution: a level that
// needs exactly that many moves fewer.
Board Advance(Board board, int count) {
    SlidingBlockSearch search;
    auto steps = search.Solve(board, OutDirection::Right, 100);
    for (int k = 0; k < count; ++k) {
        for (std::size_t i = 1; i < board.size(); ++i) {
            BlockFields f = UncompressBlock(board[i]);
            if (f.x != steps[k].nowX || f.y != steps[k].nowY || !(f.horizontal || f.vertical)) continue;
            auto occupancy = static_cast<std::uint64_t>(board[0]) & ~BlockCells(f);
            f.x = steps[k].nextX;
            f.y = steps[k].nextY;
            board[0] = static_cast<std::int64_t>(occupancy | BlockCells(f));
            board[i] = CompressBlock(f.x, f.y, f.unit, f.horizontal, f.vertical, f.isLead);
            break;
        }
    }
    return board;
}

// Named boards: the two small examples, and the hard level at 10 to 51 moves from the goal.
struct Level {
    const char* name;
    Board board;
};
const std::vector<Level>& Levels() {
    static const std::vector<Level> levels = [] {
        Board hard = Parse(HARD_LEVEL);
        return std::vector<Level>{
            {"OneBlock", {260, 723}},        {"TwoBlocks", {3670276, 723, 2204}},
            {"Moves10", Advance(hard, 41)},  {"Moves20", Advance(hard, 31)},
            {"Moves30", Advance(hard, 21)},  {"Moves40", Advance(hard, 11)},
            {"Moves51", hard},
        };
    }();
    return levels;
}

void BM_SlidingBlock(benchmark::State& state) {
    const Level& level = Levels()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(level.name);
    SlidingBlockSearch search;
    std::size_t moves = 0;
    for (auto _ : state) {
        moves = search.Solve(level.board, OutDirection::Right, 100).size();
        benchmark::DoNotOptimize(moves);
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["boards"] = static_cast<double>(search.BoardCount());
}
BENCHMARK(BM_SlidingBlock)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_SlidingBlockPlain(benchmark::State& state) {
    const Level& level = Levels()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(level.name);
    transcription::BlockSolver plain;
    for (auto _ : state) benchmark::DoNotOptimize(plain.FindPerfectSteps(level.board, 2, 100).size());
}
BENCHMARK(BM_SlidingBlockPlain)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// Both searches on the same board each iteration; "plainOverFast" is the time ratio.
void BM_SlidingBlockRatio(benchmark::State& state) {
    const Level& level = Levels()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(level.name);
    using Clock = std::chrono::steady_clock;
    SlidingBlockSearch fast;
    transcription::BlockSolver plain;
    Clock::duration fastTime{}, plainTime{};
    for (auto _ : state) {
        auto a = Clock::now();
        benchmark::DoNotOptimize(plain.FindPerfectSteps(level.board, 2, 100).size());
        auto b = Clock::now();
        benchmark::DoNotOptimize(fast.Solve(level.board, OutDirection::Right, 100).size());
        auto c = Clock::now();
        plainTime += b - a;
        fastTime += c - b;
    }
    state.counters["plainOverFast"] =
        std::chrono::duration<double>(plainTime).count() / std::chrono::duration<double>(fastTime).count();
}
BENCHMARK(BM_SlidingBlockRatio)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Random solvable layouts of one order, drawn from a fixed seed; each iteration solves the next.
void SolveTiles(benchmark::State& state, int order) {
    NumberBlockAISystem tiles;
    tiles.SetSeed(2026);
    std::vector<std::vector<int>> layouts;
    for (int i = 0; i < 64; ++i) layouts.push_back(tiles.DrawLayout(order));
    TileSearch::Prepare();
    if (order == 3) TileSearch::MinMoves(layouts[0], 3, 100);  // builds the order-3 table outside the timing
    std::size_t next = 0;
    double moves = 0, expanded = 0;
    for (auto _ : state) {
        auto result = TileSearch::MinMoves(layouts[next++ % layouts.size()], order, 100);
        moves += result.moves;
        expanded += static_cast<double>(result.expanded);
    }
    state.counters["meanMoves"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
    state.counters["meanNodes"] = benchmark::Counter(expanded, benchmark::Counter::kAvgIterations);
}

void BM_TilesOrder3(benchmark::State& state) { SolveTiles(state, 3); }
BENCHMARK(BM_TilesOrder3)->Unit(benchmark::kMicrosecond);

void BM_TilesOrder4(benchmark::State& state) { SolveTiles(state, 4); }
BENCHMARK(BM_TilesOrder4)->Iterations(32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slidekit::solvers
