#pragma once
// The number-tile puzzle service scripts reach as NumberBlockAISystem.Instance:
// draws random solvable layouts and finds a layout's minimum number of moves, on
// the calling thread or on a worker with the answer handed back on the main
// thread. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "solvers/MainThreadDeliveries.h"
#include "solvers/TileSearch.h"

namespace slidekit::core {
class IThreadManager;
}

namespace slidekit::solvers {

// The four moves of the blank, in the order they are tried.
enum class TileDirection : int { Up = 1, Bottom = 2, Left = 3, Right = 4 };

class NumberBlockAISystem {
public:
    // Generations searched by BuildResolvedDataAndFindMinMoves.
    static constexpr int MAX_GENERATIONS = 100;
    // Largest order drawn or searched; bigger grids are refused with an error line.
    static constexpr int MAX_ORDER = 32;

    struct Node {
        std::vector<int> data;
        int order = 0;
        int layer = 0;
        int emptyIndex = 0;
    };

    // One move of a solution: the tile on cell `from` slides into the blank on
    // cell `to` (cells row by row from the top-left, 0 first).
    struct TileStep {
        int tile = 0;
        int from = 0;
        int to = 0;
        bool operator==(const TileStep&) const = default;
    };
    // What FindMinMovesAsync hands back: the minimum and one shortest solution;
    // minMoves −1 and no steps when there is no answer (an invalid or unsolvable
    // layout, or a search the limits ended).
    struct MinMovesAnswer {
        int minMoves = -1;
        std::vector<TileStep> steps;
    };
    using MinMovesCallback = std::function<void(const MinMovesAnswer&)>;

    static NumberBlockAISystem& Instance();

    NumberBlockAISystem();
    ~NumberBlockAISystem();
    NumberBlockAISystem(const NumberBlockAISystem&) = delete;
    NumberBlockAISystem& operator=(const NumberBlockAISystem&) = delete;

    // A random solvable layout in the scripts' table order (see docs/solvers.md);
    // empty, with an error line, for an order outside 2..MAX_ORDER.
    std::vector<int> BuildResolvedData(int order);
    // Draws a layout, finds its minimum within MAX_GENERATIONS and logs both.
    void BuildResolvedDataAndFindMinMoves(int order);
    // The solved node reached in the fewest moves from `root` (tiles row by row,
    // 0 the blank anywhere), or none when it takes more than `expect` moves. A list
    // that is not a square permutation of 0..n²−1 is logged and gives none.
    std::optional<Node> FindPerfectSteps(std::span<const int> root, int expect);
    // FindPerfectSteps with how it ended, leaving LastOutcome alone: several
    // threads may call it at once while the limits stay unchanged.
    struct Answer {
        std::optional<Node> node;
        TileSearch::Outcome outcome = TileSearch::Outcome::NotFound;
        std::vector<TileStep> steps;  // one shortest solution, when found
    };
    Answer Search(std::span<const int> root, int expect) const;

    // Searches `layout` (as FindPerfectSteps takes it) within MAX_GENERATIONS on a
    // worker of the thread manager and returns at once; `onFind` runs on the main
    // thread at a later thread-manager tick. An invalid layout is logged and still
    // answered (with no minimum). Searches may overlap; each answer reaches its own
    // callback.
    void FindMinMovesAsync(std::vector<int> layout, MinMovesCallback onFind);
    // What FindMinMovesAsync does with a layout it cannot search: logs `problem`
    // and answers `onFind` with no minimum at the next tick. For callers that could
    // not even read the layout.
    void RefuseMinMovesAsync(const std::string& problem, MinMovesCallback onFind);
    // The dispatcher used by FindMinMovesAsync; the registry's thread manager when unset.
    void SetThreadManager(core::IThreadManager* manager);

    // A random solvable layout row by row from the top, blank last.
    std::vector<int> DrawLayout(int order);
    // Tiles 1..order²−1 in drawing order.
    std::vector<int> GetRandomNumbers(int order);

    // Reseeds the generator so layouts can be reproduced.
    void SetSeed(std::uint32_t seed);
    void SetLimits(const TileSearchLimits& limits);
    const TileSearchLimits& Limits() const { return limits; }
    // How the last FindPerfectSteps ended: LimitReached tells a search cut short by
    // the limits from one that proved no solution within `expect`.
    TileSearch::Outcome LastOutcome() const { return lastOutcome; }

    static bool HasSolution(std::span<const int> datas);
    static int GetReverseNumber(std::span<const int> datas, int currentNumber);
    static bool IsComplete(std::span<const int> data);
    // "1,2,3,0," for the list 1, 2, 3, 0.
    static std::string BlocksToString(std::span<const int> blocks);
    // X row by row from the top → the table entry r·order + c + 1 = X[(order − 1 − c)·order + r].
    static std::vector<int> ToTableOrder(std::span<const int> layout, int order);
    // Why a tile list cannot be searched, or an empty text; sets order when it can.
    static std::string CheckTiles(std::span<const int> tiles, int& order);

private:
    static bool CheckOrder(int order, const char* caller);
    // The search behind Search and FindMinMovesAsync; `caller` names it in log lines.
    static Answer SearchAs(const char* caller, std::span<const int> root, int expect, const TileSearchLimits& limits);
    // The thread manager FindMinMovesAsync hands its work to; null, with an error line, when there is none.
    core::IThreadManager* Dispatcher() const;

    std::mt19937 random;
    TileSearchLimits limits;
    TileSearch::Outcome lastOutcome = TileSearch::Outcome::NotFound;
    core::IThreadManager* threadManager = nullptr;
    std::shared_ptr<MainThreadDeliveries<MinMovesAnswer>> deliveries;
};

}  // namespace slidekit::solvers
