/*
 * Runs block searches either on the calling thread or through the thread manager, with the same
 * validation and the same Run behind both. The lock covers only the short exchanges of shared
 * settings and search states; a search itself runs unlocked on a state and a copy of the limits
 * taken beforehand. Find parks its callback in deliveries and gives the worker just a number for
 * it, and the finished moves travel back through the same object.
 */
#include "solvers/AISystem.h"

#include <exception>
#include <utility>

#include "core/modules/IThreadManager.h"
#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"

namespace slidekit::solvers {

AISystem& AISystem::GetInstance() {
    static AISystem instance;
    return instance;
}

// Held by shared pointer because workers keep a copy, which lets one finish its delivery call even
// after this object is gone.
AISystem::AISystem() : deliveries(std::make_shared<Deliveries>()) {}

AISystem::~AISystem() {
    // Callbacks still waiting go now, on this (the main) thread; their results are dropped.
    deliveries->Clear();
}

// Uses no member state, so it is called without the lock. The exit side is checked first, and an
// invalid one leaves the board unexamined.
bool AISystem::Accept(std::span<const std::int64_t> rootData, int outLocation) {
    if (!IsOutDirection(outLocation)) {
        platform::Log::ErrorFormat("AISystem.Find: 出口方向无效！！！{0} (1 left, 2 right, 3 up, 4 down)",
                                   {outLocation});
        return false;
    }
    std::string problem = CheckBoard(rootData);
    if (!problem.empty()) {
        platform::Log::ErrorFormat("AISystem.Find: 棋盘数据无效！！！{0}", {problem});
        return false;
    }
    return true;
}

// Standard exceptions from the search stop here, so they do not escape into the worker; the caller
// then gets empty steps and a cleared search.
void AISystem::Run(SlidingBlockSearch& search, std::span<const std::int64_t> rootData, OutDirection out,
                   int expect, const SlidingBlockLimits& limits, std::vector<BlockStep>& steps) {
    try {
        steps = search.Solve(rootData, out, expect, limits);
    } catch (const std::exception& e) {
        search.Clear();
        steps.clear();
        platform::Log::ErrorFormat("AISystem.Find: 搜索失败！！！{0}", {e.what()});
        return;
    }
    // Reaching the limit is only logged; steps keep whatever Solve returned.
    if (search.LastOutcome() == SlidingBlockSearch::Outcome::LimitReached)
        platform::Log::WarningFormat("AISystem.Find: 搜索超出上限！！！stopped after {0} boards (maxBoards)",
                                     {search.BoardCount()});
}

std::vector<BlockStep> AISystem::FindPerfectSteps(std::span<const std::int64_t> rootData, int outLocation,
                                                  int expect, SlidingBlockSearch::Outcome* outcome) {
    // Set before validation, so a rejected board also reports NotFound.
    if (outcome) *outcome = SlidingBlockSearch::Outcome::NotFound;
    if (!Accept(rootData, outLocation)) return {};
    std::shared_ptr<SlidingBlockSearch> search;
    SlidingBlockLimits searchLimits;
    {
        // Moving idleSearch out leaves it null, which is how a second caller arriving during this
        // search knows to create its own state.
        std::lock_guard lock(stateLock);
        // The last search's memory is taken up again, so a run of boards does
        // not pay for fresh pages on every board; a search running elsewhere
        // meanwhile gets its own.
        search = idleSearch ? std::move(idleSearch) : std::make_shared<SlidingBlockSearch>();
        exitSide = static_cast<OutDirection>(outLocation);
        lastSearch = search;
        searchLimits = limits;
    }
    std::vector<BlockStep> steps;
    Run(*search, rootData, static_cast<OutDirection>(outLocation), expect, searchLimits, steps);
    if (outcome) *outcome = search->LastOutcome();
    std::lock_guard lock(stateLock);
    // The state is kept for reuse only if it is still the latest. After a Reset during the search
    // lastSearch is null, so the memory is released instead of being kept again.
    if (!idleSearch && lastSearch == search) idleSearch = search;
    return steps;
}

// Leaves lastSearch alone, so LastBoardCount does not cover these searches. A rejected board
// clears the caller's state, so it holds no boards of an earlier search.
std::vector<BlockStep> AISystem::FindPerfectSteps(SlidingBlockSearch& search, std::span<const std::int64_t> rootData,
                                                  int outLocation, int expect) {
    if (!Accept(rootData, outLocation)) {
        search.Clear();
        return {};
    }
    SlidingBlockLimits searchLimits;
    {
        std::lock_guard lock(stateLock);
        exitSide = static_cast<OutDirection>(outLocation);
        searchLimits = limits;
    }
    std::vector<BlockStep> steps;
    Run(search, rootData, static_cast<OutDirection>(outLocation), expect, searchLimits, steps);
    return steps;
}

void AISystem::Find(std::vector<std::int64_t> rootData, int outLocation, int, FindCallback onFind) {
    core::IThreadManager* dispatcher;
    {
        std::lock_guard lock(stateLock);
        dispatcher = threadManager;
    }
    if (!dispatcher) dispatcher = core::ModuleManager::GetModule<core::IThreadManager>();
    if (!dispatcher) {
        platform::Log::Error("AISystem.Find: 没有线程管理器！！！the search needs the thread manager module");
        return;
    }
    // Registered before validation, because a rejected board is answered through the same number.
    const std::uint64_t search = deliveries->Add(std::move(onFind));
    if (!Accept(rootData, outLocation)) {
        // The script still hears back, as for a board without a solution.
        deliveries->Deliver(dispatcher, search, {});
        return;
    }
    auto out = static_cast<OutDirection>(outLocation);
    auto searchState = std::make_shared<SlidingBlockSearch>();
    SlidingBlockLimits searchLimits;
    {
        std::lock_guard lock(stateLock);
        exitSide = out;
        lastSearch = searchState;
        searchLimits = limits;
    }
    // Each search owns its boards, so a Find or Reset during a search cannot corrupt it.
    dispatcher->RunAsync(core::Action::Unique(
        [searchState, data = std::move(rootData), out, searchLimits, deliveries = deliveries, dispatcher, search] {
            // Run is static and the lambda captures no this: the worker relies only on its own
            // captures, including the shared deliveries.
            std::vector<BlockStep> steps;
            Run(*searchState, data, out, MAX_GENERATIONS, searchLimits, steps);
            deliveries->Deliver(dispatcher, search, std::move(steps));
        }));
}

// Drops references only. A search still running holds its own, and its boards are freed when it
// ends.
void AISystem::Reset() {
    std::lock_guard lock(stateLock);
    lastSearch.reset();
    idleSearch.reset();
}

std::size_t AISystem::LastBoardCount() const {
    std::lock_guard lock(stateLock);
    return lastSearch ? lastSearch->BoardCount() : 0;
}

// Starts as Right and changes only when a board is accepted, so a rejected call leaves the
// previous side.
OutDirection AISystem::outDirection() const {
    std::lock_guard lock(stateLock);
    return exitSide;
}

// The manager is not owned and workers keep the plain pointer, so it must outlive the searches
// started with it. Null returns Find to the registry's manager.
void AISystem::SetThreadManager(core::IThreadManager* manager) {
    std::lock_guard lock(stateLock);
    threadManager = manager;
}

// Takes effect from the next search; a running one keeps the copy it took at its start.
void AISystem::SetLimits(const SlidingBlockLimits& newLimits) {
    std::lock_guard lock(stateLock);
    limits = newLimits;
}

SlidingBlockLimits AISystem::Limits() const {
    std::lock_guard lock(stateLock);
    return limits;
}

}  // namespace slidekit::solvers
