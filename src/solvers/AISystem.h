#pragma once
// The sliding-block solver scripts reach as AISystem.GetInstance(): validates a
// board, searches it breadth-first on a worker and hands the moves back on the
// main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "solvers/BlockBoard.h"
#include "solvers/MainThreadDeliveries.h"
#include "solvers/SlidingBlockSearch.h"

namespace slidekit::core {
class IThreadManager;
}

namespace slidekit::solvers {

class AISystem {
public:
    // Generations searched by Find whatever the caller expects.
    static constexpr int MAX_GENERATIONS = 100;

    using FindCallback = std::function<void(const std::vector<BlockStep>& steps)>;

    static AISystem& GetInstance();

    AISystem();
    ~AISystem();
    AISystem(const AISystem&) = delete;
    AISystem& operator=(const AISystem&) = delete;

    // Starts the search of `rootData` (occupancy word, then the block words) and
    // returns at once; `onFind` runs on the main thread with the moves (empty when
    // none is found, the board is already solved, or the board is invalid).
    // `expect` is accepted for scripts and has no effect.
    void Find(std::vector<std::int64_t> rootData, int outLocation, int expect, FindCallback onFind);
    // Frees the boards of the last search and the memory kept for the next.
    void Reset();
    // Boards stored by the last search started (0 after Reset); what a board
    // costs to solve.
    std::size_t LastBoardCount() const;

    // The same search on the calling thread, with its generation limit; an invalid
    // board or exit side is logged and gives no moves. `outcome`, when given, tells
    // a search stopped by the limits from one that found no solution.
    std::vector<BlockStep> FindPerfectSteps(std::span<const std::int64_t> rootData, int outLocation,
                                            int expect = MAX_GENERATIONS,
                                            SlidingBlockSearch::Outcome* outcome = nullptr);

    // The same on a search state the caller keeps, one per thread, so a run of
    // boards reuses its memory; read the outcome and the boards stored from it.
    std::vector<BlockStep> FindPerfectSteps(SlidingBlockSearch& search, std::span<const std::int64_t> rootData,
                                            int outLocation, int expect = MAX_GENERATIONS);

    OutDirection outDirection() const;
    // The dispatcher used by Find; the registry's thread manager when unset.
    void SetThreadManager(core::IThreadManager* manager);
    void SetLimits(const SlidingBlockLimits& limits);
    SlidingBlockLimits Limits() const;

private:
    // Logs why a board or exit side cannot be searched; true when it can.
    static bool Accept(std::span<const std::int64_t> rootData, int outLocation);
    using Deliveries = MainThreadDeliveries<std::vector<BlockStep>>;
    static void Run(SlidingBlockSearch& search, std::span<const std::int64_t> rootData, OutDirection out,
                    int expect, const SlidingBlockLimits& limits, std::vector<BlockStep>& steps);

    mutable std::mutex stateLock;  // guards the fields below; Find and the workers share them
    std::shared_ptr<SlidingBlockSearch> lastSearch;
    std::shared_ptr<SlidingBlockSearch> idleSearch;  // FindPerfectSteps' last, free to reuse
    OutDirection exitSide = OutDirection::Right;
    SlidingBlockLimits limits;
    core::IThreadManager* threadManager = nullptr;
    std::shared_ptr<Deliveries> deliveries;
};

}  // namespace slidekit::solvers
