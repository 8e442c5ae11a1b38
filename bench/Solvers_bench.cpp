// The solvers: sliding-block boards from trivial to 51 moves, the plain search
// against the fast one, number-tile minimums of orders 3 and 4, what the
// asynchronous tile search costs the main thread, and the frames of games whose
// solvers are at work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "BlockTranscription.h"
#include "RandomBoards.h"
#include "solvers/BoardText.h"
#include "solvers/NumberBlockAISystem.h"
#include "solvers/SlidingBlockSearch.h"
#include "solvers/TileSearch.h"
#include "core/modules/ThreadManager.h"
#include "runtime/GameRunner.h"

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

// Forty hard cards from a fixed seed: the 51-move level, then random cards with a
// solution of at least 15 moves, as they are drawn. Four of them reach more than
// 20 000 boards (see HardSetReachable).
const std::vector<Board>& HardSet() {
    static const std::vector<Board> set = [] {
        std::mt19937 rng(40);
        SlidingBlockSearch search;
        std::vector<Board> set{Parse(HARD_LEVEL)};
        for (int drawn = 0; drawn < 200'000 && set.size() < 40; ++drawn) {
            Board board = boards::RandomCard(rng);
            auto steps = search.Solve(board, OutDirection::Right, 100, {.maxBoards = 200'000});
            if (search.LastOutcome() == SlidingBlockSearch::Outcome::Solved && steps.size() >= 15)
                set.push_back(std::move(board));
        }
        return set;
    }();
    return set;
}

// Boards reachable from each card within the search's limit of 100 moves: the
// cluster its search stores with an exit its horizontal lead block never takes.
const std::vector<std::size_t>& HardSetReachable() {
    static const std::vector<std::size_t> reachable = [] {
        SlidingBlockSearch search;
        std::vector<std::size_t> counts;
        for (const Board& board : HardSet()) {
            search.Solve(board, OutDirection::Up, 100);
            counts.push_back(search.BoardCount());
        }
        return counts;
    }();
    return reachable;
}

// The whole hard set per iteration: total and worst time per board, and the cost
// per stored board by search size, which stays flat when nothing grows with it.
void BM_SlidingBlockHardSet(benchmark::State& state) {
    const auto& set = HardSet();
    using Clock = std::chrono::steady_clock;
    SlidingBlockSearch search;
    std::vector<double> bestMicros(set.size(), 1e30);
    std::vector<std::size_t> stored(set.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < set.size(); ++i) {
            auto start = Clock::now();
            benchmark::DoNotOptimize(search.Solve(set[i], OutDirection::Right, 100).size());
            double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            bestMicros[i] = std::min(bestMicros[i], micros);
            stored[i] = search.BoardCount();
        }
    }
    // Per board its fastest run, so the load of a shared machine weighs less.
    const std::pair<std::size_t, const char*> bands[] = {
        {1'000, "nsPerBoard<1k"}, {5'000, "nsPerBoard1k-5k"}, {20'000, "nsPerBoard5k-20k"},
        {SIZE_MAX, "nsPerBoard>20k"}};
    double total = 0, worst = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        total += bestMicros[i];
        worst = std::max(worst, bestMicros[i]);
    }
    std::size_t low = 0;
    for (const auto& [high, name] : bands) {
        double micros = 0, boards = 0;
        for (std::size_t i = 0; i < set.size(); ++i)
            if (stored[i] >= low && stored[i] < high) micros += bestMicros[i], boards += static_cast<double>(stored[i]);
        if (boards > 0) state.counters[name] = micros * 1000 / boards;
        low = high;
    }
    state.counters["totalMs"] = total / 1000;
    state.counters["worstMs"] = worst / 1000;
    state.counters["boards"] = static_cast<double>(set.size());
    const auto& reachable = HardSetReachable();
    state.counters["cardsOver20kReachable"] =
        static_cast<double>(std::count_if(reachable.begin(), reachable.end(), [](std::size_t n) { return n > 20'000; }));
    state.counters["mostReachable"] = static_cast<double>(*std::max_element(reachable.begin(), reachable.end()));
}
BENCHMARK(BM_SlidingBlockHardSet)->Unit(benchmark::kMillisecond);

// Runs the program with `arguments`, its output to `output`; the wall time in ms.
double RunProgram(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    std::string program = SLIDEKIT_EXE;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool ran = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
                     waitpid(pid, &status, 0) == pid;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// `slidekit solve blocks --json --file` of the hard set as a whole process (range:
// its --jobs), against the same program
// solving one small board, its start-up cost. The fastest run of each counts,
// so the load of a shared machine weighs less; searchMs and worstCardMs are the
// searches' own times ("micros") in that run.
void BM_SlidingBlockHardSetProcess(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("slidekit-blocks-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string cards = (folder / "cards.txt").string(), output = (folder / "out.json").string();
    {
        std::ofstream out(cards);
        for (const Board& board : HardSet()) {
            for (std::size_t i = 0; i < board.size(); ++i) out << (i ? "," : "") << board[i];
            out << "\n";
        }
    }
    const std::vector<std::string> arguments{"solve", "blocks", "--json", "--jobs", std::to_string(state.range(0)),
                                             "--file", cards};
    double best = 1e30, bestOne = 1e30, searchMs = 0, worstCardMs = 0;
    for (auto _ : state) {
        const double one = RunProgram({"solve", "blocks", "--json", "3670276,723,2204"}, output);
        const double ms = RunProgram(arguments, output);
        if (ms < 0 || one < 0) {
            state.SkipWithError("slidekit solve blocks failed");
            break;
        }
        bestOne = std::min(bestOne, one);
        if (ms >= best) continue;
        best = ms;
        std::ifstream in(output);
        double sum = 0, worst = 0;
        std::size_t answered = 0;
        for (std::string line; std::getline(in, line); ++answered) {
            const auto at = line.find("\"micros\":");
            const double micros = at == std::string::npos ? 0 : std::stod(line.substr(at + 9));
            sum += micros;
            worst = std::max(worst, micros);
        }
        if (answered != HardSet().size()) {
            state.SkipWithError("slidekit solve blocks answered too few cards");
            break;
        }
        searchMs = sum / 1000;
        worstCardMs = worst / 1000;
    }
    std::filesystem::remove_all(folder);
    state.counters["wallMs"] = best;
    state.counters["oneBoardWallMs"] = bestOne;
    state.counters["searchMs"] = searchMs;
    state.counters["worstCardMs"] = worstCardMs;
}
BENCHMARK(BM_SlidingBlockHardSetProcess)->Arg(1)->Arg(4)->Iterations(30)->Unit(benchmark::kMillisecond);

// A fixed set of order-4 layouts from one seed: 40 drawn at random, then 10 hard ones
// (drawn until their Manhattan distance is at least 44, which builds no database).
const std::vector<std::vector<int>>& OrderFourSet() {
    static const std::vector<std::vector<int>> set = [] {
        NumberBlockAISystem tiles;
        tiles.SetSeed(100);
        std::vector<std::vector<int>> set;
        for (int i = 0; i < 40; ++i) set.push_back(tiles.DrawLayout(4));
        for (int hard = 0; hard < 10;) {
            auto layout = tiles.DrawLayout(4);
            if (TileSearch::Estimate(layout, 4, {.maxTableBytes = 0}) >= 44) set.push_back(layout), ++hard;
        }
        return set;
    }();
    return set;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// The whole set once, the databases' build included: range 0 with the 5-5-5 set,
// range 1 with the 6-6-3 set. Run in that order in one process, so each build is
// timed and the process's peak after each shows what that set adds.
void BM_TilesOrder4Set(benchmark::State& state) {
    const auto& set = OrderFourSet();
    const bool large = state.range(0) == 1;
    const TileSearchLimits limits{.maxTableBytes = large ? TileSearch::PatternDatabaseBuildBytes()
                                                         : TileSearch::SmallPatternDatabaseBuildBytes()};
    state.SetLabel(large ? "6-6-3" : "5-5-5");
    using Clock = std::chrono::steady_clock;
    double nodes = 0, worstMs = 0, buildMs = 0, hard = 0, moves = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        TileSearch::Prepare(limits);
        buildMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        for (const auto& layout : set) {
            auto begin = Clock::now();
            auto result = TileSearch::MinMoves(layout, 4, 100, limits);
            worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            nodes += static_cast<double>(result.expanded);
            moves += result.moves;
            hard += result.moves >= 55;
        }
    }
    state.counters["buildMs"] = buildMs;
    state.counters["worstMs"] = worstMs;
    state.counters["Mnodes"] = nodes / 1e6;
    state.counters["sumMoves"] = moves;
    state.counters["hard55"] = hard;
    state.counters["layouts"] = static_cast<double>(set.size());
    state.counters["peakMiB"] = PeakMiB();
    state.counters["keptMiB"] = static_cast<double>(large ? TileSearch::PatternDatabaseBytes()
                                                          : TileSearch::SmallPatternDatabaseBytes()) / (1 << 20);
}
// One iteration: the first includes the build, which a later one would not.
BENCHMARK(BM_TilesOrder4Set)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// 100 order-4 layouts drawn uniformly from the solvable ones (blank anywhere) with a
// fixed seed: a stand-in for the usual published set of 100 random instances, which
// is not at hand here.
const std::vector<std::vector<int>>& RandomOrderFourSet() {
    static const std::vector<std::vector<int>> set = [] {
        std::mt19937 rng(15);
        std::vector<std::vector<int>> set;
        while (set.size() < 100) {
            std::vector<int> layout(16);
            for (int i = 0; i < 16; ++i) layout[i] = i;
            std::shuffle(layout.begin(), layout.end(), rng);
            if (TileSearch::Solvable(layout, 4)) set.push_back(std::move(layout));
        }
        return set;
    }();
    return set;
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The 100 layouts in one process on one core. Cold: the 6-6-3 databases built on
// one thread and written to a fresh cache folder; warm: the start-up of a later run
// of a game, the databases read back from that cache, checked and arranged for the
// search. Then one search after another on this thread. The cold total counts the
// build and the warm start-up, so it is a few milliseconds more than a first run
// takes. Times are this process's CPU time, so the figures are those of one core
// even on a busy machine. The peak is the process's, so run it alone
// (--benchmark_filter=Random100) for the figure of this work.
void BM_TilesOrder4Random100(benchmark::State& state) {
    const auto& set = RandomOrderFourSet();
    const TileSearchLimits limits{.maxTime = std::chrono::minutes(10), .buildThreads = 1};
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("slidekit-tiles-bench-" + std::to_string(getpid()));
    double buildMs = 0, warmMs = 0, searchMs = 0, nodes = 0, worstMs = 0, worstMoves = 0, moves = 0, optimal = 0;
    bool cacheRead = false;
    for (auto _ : state) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        double start = CpuMs();
        TileSearch::RefreshCache(folder.string(), limits);
        buildMs = CpuMs() - start;
        cacheRead = TileSearch::RefreshCache(folder.string(), limits);
        TileSearch::SetCacheFolder([folder] { return folder.string(); });
        start = CpuMs();
        TileSearch::Prepare(limits);
        warmMs = CpuMs() - start;
        for (const auto& layout : set) {
            double begin = CpuMs();
            auto result = TileSearch::MinMoves(layout, 4, 100, limits);
            double ms = CpuMs() - begin;
            searchMs += ms;
            if (ms > worstMs) worstMs = ms, worstMoves = result.moves;
            nodes += static_cast<double>(result.expanded);
            moves += result.moves;
            optimal += result.outcome == TileSearch::Outcome::Solved;
        }
    }
    TileSearch::SetCacheFolder(nullptr);
    fs::remove_all(folder);
    if (!cacheRead) state.SkipWithError("the cache just written was not read back");
    state.counters["coldTotalMs"] = buildMs + warmMs + searchMs;
    state.counters["warmTotalMs"] = warmMs + searchMs;
    state.counters["buildMs"] = buildMs;
    state.counters["warmStartMs"] = warmMs;
    state.counters["searchMs"] = searchMs;
    state.counters["Mnodes"] = nodes / 1e6;
    state.counters["nsPerNode"] = searchMs * 1e6 / nodes;
    state.counters["worstMs"] = worstMs;
    state.counters["worstMoves"] = worstMoves;
    state.counters["meanMoves"] = moves / static_cast<double>(set.size());
    state.counters["solved"] = optimal;
    state.counters["peakMiB"] = PeakMiB();
}
BENCHMARK(BM_TilesOrder4Random100)->Iterations(1)->Unit(benchmark::kMillisecond);

// Random solvable layouts of one order, drawn from a fixed seed; each iteration solves the next.
void SolveTiles(benchmark::State& state, int order, const TileSearchLimits& limits) {
    NumberBlockAISystem tiles;
    tiles.SetSeed(2026);
    std::vector<std::vector<int>> layouts;
    for (int i = 0; i < 64; ++i) layouts.push_back(tiles.DrawLayout(order));
    TileSearch::Prepare();
    TileSearch::MinMoves(layouts[0], order, 100, limits);  // builds any table outside the timing
    std::size_t next = 0;
    double moves = 0, expanded = 0;
    for (auto _ : state) {
        auto result = TileSearch::MinMoves(layouts[next++ % layouts.size()], order, 100, limits);
        moves += result.moves;
        expanded += static_cast<double>(result.expanded);
    }
    state.counters["meanMoves"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
    state.counters["meanNodes"] = benchmark::Counter(expanded, benchmark::Counter::kAvgIterations);
}

// Order 3: range 0 searched (IDA* with linear conflicts, no table), range 1 looked
// up in the table of every layout's distance (what solve tiles --file uses).
void BM_TilesOrder3(benchmark::State& state) { SolveTiles(state, 3, {.distanceTables = state.range(0) == 1}); }
BENCHMARK(BM_TilesOrder3)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TilesOrder4(benchmark::State& state) { SolveTiles(state, 4, {}); }
BENCHMARK(BM_TilesOrder4)->Iterations(32)->Unit(benchmark::kMillisecond);

// Every order-3 layout's search time, on 2 000 layouts drawn uniformly (blank
// anywhere) and the two layouts 31 moves from the goal, the farthest there are:
// the mean, the slowest and how far it was, in this thread's CPU time so that a
// busy machine does not count its other work. The table's one-off build, paid only
// where a whole pack is solved, is timed first (run the benchmark alone, in a
// fresh process, for that figure).
double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_TilesOrder3Spread(benchmark::State& state) {
    std::mt19937 rng(31);
    std::vector<std::vector<int>> layouts{{8, 6, 7, 2, 5, 4, 3, 0, 1}, {6, 4, 7, 8, 5, 0, 3, 2, 1}};
    while (layouts.size() < 2002) {
        std::vector<int> layout(9);
        for (int i = 0; i < 9; ++i) layout[i] = i;
        std::shuffle(layout.begin(), layout.end(), rng);
        if (TileSearch::Solvable(layout, 3)) layouts.push_back(std::move(layout));
    }
    double start = ThreadCpuUs();
    TileSearch::MinMoves(layouts[0], 3, 100, {.distanceTables = true});
    const double tableMs = (ThreadCpuUs() - start) / 1000;
    double totalUs = 0, worstUs = 0, worstMoves = 0, worstNodes = 0, nodes = 0, farthestUs = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            start = ThreadCpuUs();
            auto result = TileSearch::MinMoves(layouts[i], 3, 100);
            double us = ThreadCpuUs() - start;
            totalUs += us;
            nodes += static_cast<double>(result.expanded);
            if (i < 2) farthestUs = std::max(farthestUs, us);
            if (us > worstUs) worstUs = us, worstMoves = result.moves, worstNodes = static_cast<double>(result.expanded);
        }
    }
    const double searches = static_cast<double>(layouts.size() * state.iterations());
    state.counters["meanCpuUs"] = totalUs / searches;
    state.counters["meanNodes"] = nodes / searches;
    state.counters["worstCpuUs"] = worstUs;
    state.counters["worstMoves"] = worstMoves;
    state.counters["worstNodes"] = worstNodes;
    state.counters["farthest31CpuUs"] = farthestUs;
    state.counters["tableBuildCpuMs"] = tableMs;
}
BENCHMARK(BM_TilesOrder3Spread)->Iterations(3)->Unit(benchmark::kMillisecond);

// What FindMinMovesAsync costs the main thread: the call and the thread manager's
// ticks while the worker searches, one layout after another (order-4 databases
// already built). mainMaxCpuUs is the most main-thread CPU time one call or tick
// took (CPU time, so that a busy machine's other work is not counted);
// workerMeanMs the wall time from the call to the answer.
void BM_TilesAsyncMainThread(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    NumberBlockAISystem tiles;
    tiles.SetSeed(77);
    std::vector<std::vector<int>> layouts;
    for (int i = 0; i < 16; ++i) layouts.push_back(tiles.DrawLayout(order));
    TileSearch::Prepare();
    core::ThreadManager dispatcher;
    tiles.SetThreadManager(&dispatcher);
    double mainMaxUs = 0, mainUs = 0, workerMs = 0, ticks = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        bool answered = false;
        const auto asked = std::chrono::steady_clock::now();
        double start = ThreadCpuUs();
        tiles.FindMinMovesAsync(layouts[next++ % layouts.size()],
                                [&](const NumberBlockAISystem::MinMovesAnswer&) { answered = true; });
        double us = ThreadCpuUs() - start;
        mainUs += us;
        mainMaxUs = std::max(mainMaxUs, us);
        while (!answered) {
            start = ThreadCpuUs();
            dispatcher.OnUpdate();
            us = ThreadCpuUs() - start;
            mainUs += us;
            mainMaxUs = std::max(mainMaxUs, us);
            ++ticks;
            if (!answered) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        workerMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    }
    state.counters["mainMaxCpuUs"] = mainMaxUs;
    state.counters["mainCpuUsPerSearch"] = mainUs / static_cast<double>(state.iterations());
    state.counters["workerMeanMs"] = workerMs / static_cast<double>(state.iterations());
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_TilesAsyncMainThread)->Arg(3)->Arg(4)->Iterations(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// Frames of a game while its solvers work, paced by the wall clock as a player
// sees them: --stats' engine time of the slowest frame and its number (wall
// time, so a busy machine inflates it), and the main thread's CPU time of frame
// 25 (Main:Init) and of the slowest frame after it. Range 0: the demo (a sliding-block game, its start-up frames around
// frame 25 included); range 1: a game whose Main:Init logs an order-3 minimum
// on the main thread (BuildResolvedDataAndFindMinMoves(3)) and then keeps an
// order-3 and an order-4 FindMinMovesAsync chain and a sliding-block chain going,
// the order-4 databases built or read on a worker meanwhile.
void BM_SolverFrames(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("slidekit-solver-frames-" + std::to_string(getpid()));
    fs::remove_all(folder);
    runtime::RunOptions options;
    options.pacing = platform::PacingMode::RealTime;
    options.stats = true;
    options.seed = 3;
    options.dataDir = (folder / "data").string();
    if (state.range(0) == 0) {
        options.gameDir = "examples/demo";
        options.frames = 90;
    } else {
        fs::create_directories(folder / "game" / "scripts");
        fs::create_directories(folder / "game" / "streaming");
        std::ofstream(folder / "game" / "game.json") << R"({"screen": [400, 400]})";
        std::ofstream(folder / "game" / "streaming" / "userData.db");
        std::ofstream(folder / "game" / "streaming" / "levelsData.db");
        std::ofstream(folder / "game" / "scripts" / "Main.lua") << R"(Main = {}
answers = 0
local tiles = NumberBlockAISystem.Instance
local function chain(order)
  tiles:FindMinMovesAsync(tiles:BuildResolvedData(order), function(minMoves) answers = answers + 1; chain(order) end)
end
local function blocks()
  AISystem.GetInstance():Find({3670276, 723, 2204}, 2, 100, nil, function() answers = answers + 1; blocks() end)
end
function Main:Init()
  tiles:SetSeed(9)
  tiles:BuildResolvedDataAndFindMinMoves(3)
  chain(3); chain(4); blocks()
end
)";
        options.gameDir = (folder / "game").string();
        options.frames = 240;
    }
    options.logEnabled = false;
    // The main thread's CPU time per frame, read before each frame: what the engine
    // spent, without the pacing waits and without the time a busy machine gave others.
    std::vector<double> frameCpuUs;
    double lastCpuUs = 0;
    options.beforeFrame = [&](platform::EngineHost&) {
        const double now = ThreadCpuUs();
        if (lastCpuUs > 0) frameCpuUs.push_back(now - lastCpuUs);
        lastCpuUs = now;
    };
    double slowestMs = 0, slowestFrame = 0, meanMs = 0;
    for (auto _ : state) {
        fs::remove_all(folder / "data");
        runtime::RunResult result = runtime::RunGame(options);
        if (result.exitCode != 0) state.SkipWithError(result.error.c_str());
        const auto& stats = result.statistics;
        if (!stats.slowest.empty()) {
            slowestMs = static_cast<double>(stats.slowest.front().nanoseconds) / 1e6;
            slowestFrame = static_cast<double>(stats.slowest.front().frame);
        }
        meanMs = static_cast<double>(stats.totalNanoseconds) / 1e6 / static_cast<double>(std::max<std::uint64_t>(stats.frames, 1));
    }
    fs::remove_all(folder);
    // frameCpuUs[k] is frame k + 1.
    double initCpuMs = frameCpuUs.size() >= 25 ? frameCpuUs[24] / 1000 : 0, laterMaxCpuMs = 0, laterMaxFrame = 0;
    for (std::size_t k = 25; k < frameCpuUs.size(); ++k)
        if (frameCpuUs[k] / 1000 > laterMaxCpuMs) laterMaxCpuMs = frameCpuUs[k] / 1000, laterMaxFrame = static_cast<double>(k + 1);
    state.counters["frame25CpuMs"] = initCpuMs;
    state.counters["afterInitMaxCpuMs"] = laterMaxCpuMs;
    state.counters["afterInitMaxFrame"] = laterMaxFrame;
    state.counters["slowestFrameMs"] = slowestMs;
    state.counters["slowestFrame"] = slowestFrame;
    state.counters["meanFrameMs"] = meanMs;
}
BENCHMARK(BM_SolverFrames)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slidekit::solvers
