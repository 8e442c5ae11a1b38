// The slidekit program's start-up, as whole processes: `--help`, `solve blocks`
// of one random card, and a headless run of a new game for one frame, beside
// `true` for what any process costs on this machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "RandomBoards.h"

extern char** environ;

namespace slidekit {
namespace {

namespace fs = std::filesystem;

// The processor time the children took (user and system), added up: on a
// machine busy with other work it says more than the wall time, which counts
// the waits for a core.
double childSeconds = 0;

// Runs `argv` with its output thrown away; its exit code.
int Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    childSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The children's processor time per run, in milliseconds, beside the wall time.
void ReportChildTime(benchmark::State& state, double startSeconds) {
    state.counters["child_cpu_ms"] = benchmark::Counter((childSeconds - startSeconds) * 1e3, benchmark::Counter::kAvgIterations);
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
    const double start = childSeconds;
    for (auto _ : state) {
        const int code = Spawn(args);
        if (code != 0) {
            state.SkipWithError((args[0] + " exited " + std::to_string(code)).c_str());
            return;
        }
    }
    ReportChildTime(state, start);
}

void BM_ProcessTrue(benchmark::State& state) { Measure(state, {"/bin/true"}); }
BENCHMARK(BM_ProcessTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessHelp(benchmark::State& state) { Measure(state, {SLIDEKIT_EXE, "--help"}); }
BENCHMARK(BM_ProcessHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new random card each time (some have no solution: exit 1, also a whole search).
void BM_ProcessSolveBlocks(benchmark::State& state) {
    std::mt19937 rng(37);
    const double start = childSeconds;
    for (auto _ : state) {
        state.PauseTiming();
        std::string words;
        for (auto word : solvers::boards::RandomCard(rng)) words += (words.empty() ? "" : ",") + std::to_string(word);
        state.ResumeTiming();
        const int code = Spawn({SLIDEKIT_EXE, "solve", "blocks", words});
        if (code != 0 && code != 1) {
            state.SkipWithError(("solve blocks " + words + " exited " + std::to_string(code)).c_str());
            return;
        }
    }
    ReportChildTime(state, start);
}
BENCHMARK(BM_ProcessSolveBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

// A game made by `slidekit new`, packed once, run headless for its first frame.
void BM_ProcessRunFirstFrame(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / ("slidekit-startup-bench-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string source = (folder / "game").string(), packed = (folder / "packed").string();
    if (Spawn({SLIDEKIT_EXE, "new", source}) != 0 || Spawn({SLIDEKIT_EXE, "pack", source, packed}) != 0) {
        state.SkipWithError("cannot make the game");
        return;
    }
    Measure(state, {SLIDEKIT_EXE, "run", packed, "--frames", "1", "--no-log", "--seed", "1", "--data-dir",
                    (folder / "data").string()});
    fs::remove_all(folder);
}
BENCHMARK(BM_ProcessRunFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace slidekit
