// slidekit solve blocks|tiles: solves puzzles for level designers, one board or
// a whole file of them.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CliChecks.h"
#include "Commands.h"
#include "platform/LogConsole.h"
#include "platform/headless/LogSinks.h"
#include "solvers/AISystem.h"
#include "solvers/BoardText.h"
#include "solvers/NumberBlockAISystem.h"

namespace slidekit::app {

namespace {

// Turns the options of "solve blocks" and "solve tiles" into boards, searches them and prints one
// answer per board. A parse callback hands the filled SolveArgs to SolveBlocks or SolveTiles,
// which check the entire input before the first search starts, so one bad line means that nothing
// is solved. SearchInOrder then spreads the searches over threads but reports on the calling
// thread in input order, so printing and the exit code need no lock. Answers go to stdout; errors,
// solver logs and the progress counter go to stderr.
struct SolveArgs {
    std::string board;
    std::string file;
    std::string exit = "right";
    bool json = false;
    int randomOrder = 0;
    std::uint32_t seed = 0;
    int timeLimitMs = 10'000;
    std::size_t maxBoards = solvers::SlidingBlockLimits{}.maxBoards;
    // hardware_concurrency() may return 0 when the number of cores is unknown; the max keeps at
    // least one job.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
};

// One board's text, with where it came from for error messages.
struct Input {
    std::string text;
    std::string origin;
};

// The boards to solve: the argument, or the non-empty lines of --file ('#' starts a comment line).
std::optional<std::vector<Input>> ReadInputs(const SolveArgs& args, const char* what) {
    std::vector<Input> inputs;
    // Without --file the argument is taken as it stands, even if empty. The callers check
    // beforehand that exactly one of the two was given.
    if (args.file.empty()) {
        inputs.push_back({args.board, what});
        return inputs;
    }
    // A folder opens as a stream on Linux and reads as empty: it is as unreadable as a missing file.
    std::error_code ec;
    std::ifstream in;
    // The error_code overload does not throw: if the path cannot be examined it returns false, and
    // the open below decides. A skipped or failed open both leave the stream closed, which the
    // next test catches.
    if (!std::filesystem::is_directory(args.file, ec)) in.open(args.file);
    if (!in.is_open()) {
        std::fprintf(stderr, "slidekit solve: cannot read '%s'\n", args.file.c_str());
        return std::nullopt;
    }
    std::string line;
    // n counts skipped lines too, so the origin matches what an editor shows: a comment, a blank
    // line and then a board in pack.txt give "pack.txt:3".
    for (int n = 1; std::getline(in, line); ++n) {
        auto first = line.find_first_not_of(" \t\r");
        // With '\r' among the blanks, an empty line of a file with Windows line ends is skipped as
        // well. A kept line is stored untrimmed. A file of nothing but comments yields an empty
        // list, which differs from nullopt, the sign of an unreadable file.
        if (first == std::string::npos || line[first] == '#') continue;
        inputs.push_back({line, args.file + ":" + std::to_string(n)});
    }
    return inputs;
}

// The grid form has its 'A'; the word form must mark a lead block too, or no search can end solved.
bool HasLeadBlock(const std::vector<std::int64_t>& board) {
    // Word 0 holds the occupancy, not a block, so the scan starts at 1.
    for (std::size_t i = 1; i < board.size(); ++i) {
        solvers::BlockFields f = solvers::UncompressBlock(board[i]);
        if (f.isLead) return true;
    }
    return false;
}

// Shows "k/N" on a terminal while a file is worked through.
class Progress {
public:
    explicit Progress(std::size_t total, bool enabled) : total(total), shown(enabled && total > 1 && isatty(fileno(stderr))) {}
    void Step(std::size_t done) {
        // The carriage return rewrites the same terminal line. The count only grows, so each text
        // covers the one before it.
        if (shown) std::fprintf(stderr, "\r%zu/%zu", done, total), std::fflush(stderr);
    }
    ~Progress() {
        // Goes back to the line start and erases to its end, so no counter is left on the
        // terminal.
        if (shown) std::fputs("\r\033[K", stderr);
    }

private:
    std::size_t total;
    bool shown;
};

// Warnings and errors of the solvers go to stderr, so stdout stays the result.
struct StderrLog {
    StderrLog() {
        auto& console = platform::LogConsole::Instance();
        // Existing sinks are dropped first, so that stderr is the one place solver messages go
        // while this object lives.
        console.ClearSinks();
        console.AddSink(std::make_shared<platform::TerminalSink>(stderr, false, isatty(fileno(stderr)) != 0));
    }
    ~StderrLog() { platform::LogConsole::Instance().ClearSinks(); }
};

// Search threads that take the next job from a shared counter; on the way out
// they are told there is no more work and waited for.
struct Workers {
    Workers(std::atomic<std::size_t>& next, std::size_t end) : next(next), end(end) {}
    ~Workers() {
        // Raising the counter to the end makes each thread's next fetch fail its bound check, so a
        // thread finishes at most the search it is in. The joins are needed on every way out, also
        // when a report throws: destroying a joinable std::thread terminates the process.
        next = end;
        for (auto& thread : threads) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    std::atomic<std::size_t>& next;
    std::size_t end;
    std::vector<std::thread> threads;
};

// Runs search(i, worker) for every i below `count` on up to `jobs` threads
// (worker numbers 0 to jobs−1, so a worker may keep state of its own), and
// report(i, result) on this thread in input order, each as soon as it and all
// before it are done. A failed search ends the run with its error, as a search
// on this thread would. One job runs on this thread.
template <typename Result, typename Search, typename Report>
void SearchInOrder(std::size_t count, unsigned jobs, Search search, Report report) {
    // Never more threads than jobs: 8 allowed threads and 3 boards give 3. With a count of 0 the
    // branch below runs no search and returns.
    const std::size_t threads = std::min<std::size_t>(jobs, count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) report(i, search(i, std::size_t{0}));
        return;
    }
    struct Slot {
        // A slot with neither member set is still pending; the reporting loop waits until one of
        // them is filled.
        std::optional<Result> result;
        std::exception_ptr error;
    };
    std::vector<Slot> slots(count);
    std::mutex slotsLock;  // guards slots
    std::condition_variable answered;
    std::atomic<std::size_t> next{0};
    // Declared after the slots, the mutex, the condition variable and the counter, so it is
    // destroyed before them: the threads are joined while all they refer to still exists. Keep
    // this order.
    Workers workers(next, count);
    for (std::size_t w = 0; w < threads; ++w)
        workers.threads.emplace_back([&, w] {
            // next++ yields the old value atomically, so no two threads get the same index. The
            // counter may run past count by one per thread, which ends their loops.
            for (std::size_t i; (i = next++) < count;) {
                Slot slot;
                try {
                    // The search runs without the lock; only storing its finished slot is guarded,
                    // so searches do not hold each other up.
                    slot.result = search(i, w);
                } catch (...) {
                    // An exception that left the thread function would terminate the process, so
                    // it is carried to the reporting thread instead.
                    slot.error = std::current_exception();
                }
                std::lock_guard lock(slotsLock);
                slots[i] = std::move(slot);
                answered.notify_all();
            }
        });
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        {
            std::unique_lock lock(slotsLock);
            // Suppose job 2 finishes before job 0: the wake-up finds slot 0 still empty and the
            // wait goes on. Once 0 and 1 have been reported, slot 2 is already filled and is taken
            // without sleeping.
            answered.wait(lock, [&] { return slots[i].result || slots[i].error; });
            // Answers before i have already been reported; later ones are dropped. Unwinding
            // releases this lock before Workers joins, otherwise a thread about to store its slot
            // would block for ever.
            if (slots[i].error) std::rethrow_exception(slots[i].error);
            // Moved out under the lock so that report, which may print slowly, runs without it.
            result = std::move(slots[i].result);
        }
        report(i, *result);
    }
}


int SolveBlocks(const SolveArgs& args) {
    auto out = solvers::ParseOutDirection(args.exit);
    if (!out) {
        std::fprintf(stderr, "slidekit solve blocks: --exit must be right, left, up or down, not '%s'\n", args.exit.c_str());
        return EXIT_USAGE;
    }
    auto inputs = ReadInputs(args, "BOARD");
    if (!inputs) return EXIT_USAGE;
    std::vector<std::vector<std::int64_t>> boards;
    // Set instead of returning at once, so that one run names every faulty board.
    bool bad = false;
    for (const Input& input : *inputs) {
        std::string error;
        auto board = solvers::ParseBlockBoard(input.text, error);
        if (board && error.empty()) error = solvers::CheckBoard(*board);
        if (board && error.empty() && !HasLeadBlock(*board)) error = "the board has no lead block (lead bit of a block word)";
        if (!board || !error.empty()) {
            std::fprintf(stderr, "slidekit solve blocks: %s: %s\n", input.origin.c_str(), error.c_str());
            bad = true;
            continue;
        }
        boards.push_back(std::move(*board));
    }
    if (bad) return EXIT_USAGE;

    StderrLog log;
    auto& ai = solvers::AISystem::GetInstance();
    // Set before the search threads start. Limits not named here take their default values.
    ai.SetLimits({.maxBoards = args.maxBoards});
    Progress progress(boards.size(), true);
    struct Answer {
        std::vector<solvers::BlockStep> steps;
        solvers::SlidingBlockSearch::Outcome outcome;
        std::size_t states;
        std::chrono::microseconds micros;
    };
    // Each worker keeps one search, so its later boards reuse the memory of its earlier ones.
    std::vector<solvers::SlidingBlockSearch> searches(std::min<std::size_t>(args.jobs, boards.size()));
    int exitCode = EXIT_OK;
    SearchInOrder<Answer>(
        boards.size(), args.jobs,
        [&](std::size_t i, std::size_t worker) {
            // Worker numbers stay below the smaller of jobs and boards, which is also the size of
            // searches, so the index is in range and no two threads share an entry.
            solvers::SlidingBlockSearch& search = searches[worker];
            auto start = std::chrono::steady_clock::now();
            auto steps = ai.FindPerfectSteps(search, boards[i], static_cast<int>(*out),
                                             solvers::AISystem::MAX_GENERATIONS);
            auto micros =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            // The outcome and board count belong to the worker's search object, so they are copied
            // into the answer before that worker goes on to its next board.
            return Answer{std::move(steps), search.LastOutcome(), search.BoardCount(), micros};
        },
        [&](std::size_t i, const Answer& answer) {
            const auto& steps = answer.steps;
            bool solved = answer.outcome == solvers::SlidingBlockSearch::Outcome::Solved;
            bool stopped = answer.outcome == solvers::SlidingBlockSearch::Outcome::LimitReached;
            // One unsolved board is enough to make the whole run fail, yet the remaining boards
            // are still searched and printed.
            if (!solved) exitCode = EXIT_FAILED;
            if (args.json) {
                // Starts as an explicit array, so a board without steps prints [] rather than
                // null.
                nlohmann::json moves = nlohmann::json::array();
                for (const auto& s : steps)
                    moves.push_back({{"nowX", s.nowX}, {"nowY", s.nowY}, {"nextX", s.nextX}, {"nextY", s.nextY}});
                // How hard the board is: the boards the search stored and its time.
                nlohmann::json result{{"moveCount", steps.size()}, {"moves", moves},
                                      {"solved", solved},           {"states", answer.states},
                                      {"micros", answer.micros.count()}};
                if (stopped) result["stopped"] = "max-boards";
                std::printf("%s\n", result.dump().c_str());
            } else {
                // The same index fits inputs and boards because a rejected input ends the command
                // before any search, so no entry is ever missing from boards.
                if (boards.size() > 1) std::printf("%s\n", (*inputs)[i].text.c_str());
                if (stopped)
                    std::printf("no solution found: the search was stopped by its limits\n");
                else if (!solved)
                    std::printf("no solution: the lead block cannot reach the exit\n");
                else
                    std::printf("%zu moves\n", steps.size());
                for (std::size_t k = 0; k < steps.size(); ++k)
                    std::printf("%zu: (%d,%d) -> (%d,%d)\n", k + 1, steps[k].nowX, steps[k].nowY, steps[k].nextX,
                                steps[k].nextY);
            }
            // Flushed per board, so a program reading through a pipe gets each answer as soon as
            // it is reported.
            std::fflush(stdout);
            progress.Step(i + 1);
        });
    // SearchInOrder has joined its threads by now, so no search is still running here.
    ai.Reset();
    return exitCode;
}

int SolveTiles(const SolveArgs& args, bool randomGiven, bool seedGiven) {
    // The limits are replaced as a whole below, so the current table size limit is read back and
    // passed on. Distance tables are asked for only with --file.
    auto& ai = solvers::NumberBlockAISystem::Instance();
    // A file of layouts (a level pack) pays for the order-3 table once and then looks each one up.
    ai.SetLimits({.maxTableBytes = ai.Limits().maxTableBytes,
                  .maxTime = std::chrono::milliseconds(args.timeLimitMs),
                  .distanceTables = !args.file.empty()});
    std::vector<std::vector<int>> layouts;
    if (randomGiven) {
        if (!args.board.empty() || !args.file.empty()) {
            std::fprintf(stderr, "slidekit solve tiles: --random takes no LAYOUT or --file\n");
            return EXIT_USAGE;
        }
        if (args.randomOrder < 2 || args.randomOrder > solvers::NumberBlockAISystem::MAX_ORDER) {
            std::fprintf(stderr, "slidekit solve tiles: --random needs an order from 2 to %d\n",
                         solvers::NumberBlockAISystem::MAX_ORDER);
            return EXIT_USAGE;
        }
        // The seed must be set before the draw to affect it. Whether it was given is passed
        // separately, so --seed 0 counts as a seed like any other.
        if (seedGiven) ai.SetSeed(args.seed);
        layouts.push_back(ai.DrawLayout(args.randomOrder));
    } else {
        // Equal emptiness covers both wrong cases: neither source given, or both.
        if (args.board.empty() == args.file.empty()) {
            std::fprintf(stderr, "slidekit solve tiles: give a LAYOUT, --file or --random\n");
            return EXIT_USAGE;
        }
        auto inputs = ReadInputs(args, "LAYOUT");
        if (!inputs) return EXIT_USAGE;
        bool bad = false;
        for (const Input& input : *inputs) {
            std::string error;
            auto tiles = solvers::ParseTiles(input.text, error);
            int order = 0;
            if (tiles) error = solvers::NumberBlockAISystem::CheckTiles(*tiles, order);
            if (!tiles || !error.empty()) {
                std::fprintf(stderr, "slidekit solve tiles: %s: %s\n", input.origin.c_str(), error.c_str());
                bad = true;
                continue;
            }
            layouts.push_back(std::move(*tiles));
        }
        if (bad) return EXIT_USAGE;
    }

    StderrLog log;
    Progress progress(layouts.size(), true);
    int exitCode = EXIT_OK;
    // Unlike the block search, all workers share the one ai object and the worker number is
    // ignored, so with more than one job Search runs on it from several threads at once.
    SearchInOrder<solvers::NumberBlockAISystem::Answer>(
        layouts.size(), args.jobs,
        [&](std::size_t i, std::size_t) { return ai.Search(layouts[i], solvers::NumberBlockAISystem::MAX_GENERATIONS); },
        [&](std::size_t i, const solvers::NumberBlockAISystem::Answer& answer) {
            const auto& node = answer.node;
            // A found node wins: the answer counts as stopped only when there is none and the
            // limit was reached.
            bool stopped = !node && answer.outcome == solvers::TileSearch::Outcome::LimitReached;
            if (!node) exitCode = EXIT_FAILED;
            if (args.json) {
                // minMoves starts as null and is replaced only when a node was found, so the key
                // is present in every answer.
                nlohmann::json result{{"layout", layouts[i]}, {"minMoves", nullptr}, {"solved", node.has_value()}};
                if (node) result["minMoves"] = node->layer;
                if (stopped) result["stopped"] = "time-limit";
                std::printf("%s\n", result.dump().c_str());
            } else {
                std::string text;
                // The separator is empty only for the first tile: 4, 1, 3 grow as "4", "4 1", "4 1
                // 3", the form that LAYOUT accepts.
                for (int t : layouts[i]) text += (text.empty() ? "" : " ") + std::to_string(t);
                std::printf("%s\n", text.c_str());
                if (node)
                    std::printf("%d moves\n", node->layer);
                else if (stopped)
                    std::printf("no minimum found: the search was stopped by its limits\n");
                else
                    std::printf("no solution within %d moves\n", solvers::NumberBlockAISystem::MAX_GENERATIONS);
            }
            std::fflush(stdout);
            progress.Step(i + 1);
        });
    return exitCode;
}

}  // namespace

void AddSolveCommand(CLI::App& app, int& exitCode) {
    CLI::App* solve = app.add_subcommand("solve", "Solve sliding-block boards or number-tile layouts");
    solve->require_subcommand(1);

    // The options write into this object and the callback reads it during parsing, after this
    // function has returned. The callback's copy of the shared pointer keeps it alive until then.
    auto blocks = std::make_shared<SolveArgs>();
    CLI::App* b = solve->add_subcommand("blocks", "Shortest solution of a 6x6 sliding-block board");
    b->add_option("BOARD", blocks->board,
                  "36 grid cells row by row from the top ('.', 'A' the lead block, capitals, 'x'), "
                  "or the board words (occupancy first)");
    b->add_option("--exit", blocks->exit, "Side the lead block leaves by: right, left, up or down")
        ->capture_default_str();
    b->add_flag("--json", blocks->json, "Print {\"moveCount\": L, \"moves\": [...], \"solved\": B, \"states\": S, \"micros\": T} per board (\"stopped\" when a limit ended the search)");
    b->add_option("--file", blocks->file, "Solve every board of this file, one per line");
    b->add_option("--max-boards", blocks->maxBoards, "Boards one search may keep before it gives up")
        ->check(AtLeast(1))
        ->capture_default_str();
    // Most block searches take well under a millisecond: more threads pay for
    // their start and their fresh memory before they save anything, except on
    // long files.
    blocks->jobs = 1;
    b->add_option("--jobs", blocks->jobs, "Boards searched at once")->check(AtLeast(1))->capture_default_str();
    b->callback([blocks, &exitCode] {
        // True when both are empty or both are given; either way there is no single source of
        // boards.
        if (blocks->board.empty() == blocks->file.empty()) {
            std::fprintf(stderr, "slidekit solve blocks: give a BOARD or --file\n");
            exitCode = EXIT_USAGE;
            return;
        }
        exitCode = SolveBlocks(*blocks);
    });

    auto tiles = std::make_shared<SolveArgs>();
    CLI::App* t = solve->add_subcommand("tiles", "Minimum number of moves of a number-tile layout");
    t->add_option("LAYOUT", tiles->board, "Tiles row by row from the top, 0 the blank, e.g. \"4 1 3 7 2 6 5 8 0\"");
    CLI::Option* random =
        t->add_option("--random", tiles->randomOrder, "Draw a random solvable layout of this order instead");
    // needs() makes --seed without --random a parse error.
    t->add_option("--seed", tiles->seed, "Seed of --random, for a reproducible layout")->needs(random);
    t->add_option("--time-limit", tiles->timeLimitMs, "Milliseconds one search may take (orders 4 and above)")
        ->check(AtLeast(1))
        ->capture_default_str();
    t->add_flag("--json", tiles->json, "Print {\"layout\": [...], \"minMoves\": N, \"solved\": B} per layout (\"stopped\" when a limit ended the search)");
    t->add_option("--file", tiles->file, "Solve every layout of this file, one per line");
    t->add_option("--jobs", tiles->jobs, "Layouts searched at once (default: one per core)")->check(AtLeast(1));
    // count() tells a given option from its default, which a look at the value could not: --random
    // 0 has to reach the order check and be refused. exitCode is held by reference, so the
    // caller's variable must outlive the parsing.
    t->callback([tiles, t, &exitCode] {
        exitCode = SolveTiles(*tiles, t->count("--random") > 0, t->count("--seed") > 0);
    });
}

}  // namespace slidekit::app
