// Find hands the search to a worker and the moves back to the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/modules/ThreadManager.h"
#include "solvers/AISystem.h"
#include "support/LogCapture.h"
#include "support/Ticking.h"

namespace slidekit::solvers {
namespace {

using Steps = std::vector<BlockStep>;

// Ticks the dispatcher on this (the main) thread until `done` holds, for at most ten seconds.
template <typename Done>
bool TickUntil(core::ThreadManager& dispatcher, Done done) {
    return slidekit::testing::TickUntil([&] { dispatcher.OnUpdate(); }, done);
}

// Waits, without ticking, until no worker action is left: a search has ended and
// queued its result.
bool WorkersDone() {
    return slidekit::testing::TickUntil([] {}, [] { return core::ThreadManager::NumThreads() == 0; });
}

TEST(AISystemThreaded, MovesArriveOnTheMainThreadAtATick) {
    core::ThreadManager dispatcher;
    AISystem ai;
    ai.SetThreadManager(&dispatcher);
    const auto mainThread = std::this_thread::get_id();
    std::optional<Steps> received;
    std::thread::id calledOn;
    ai.Find({3670276, 723, 2204}, 2, 0, [&](const Steps& steps) {
        received = steps;
        calledOn = std::this_thread::get_id();
    });
    // The worker has ended and queued the moves, yet nothing is delivered outside a tick.
    ASSERT_TRUE(WorkersDone());
    EXPECT_FALSE(received);
    ASSERT_TRUE(TickUntil(dispatcher, [&] { return received.has_value(); }));
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(*received, (Steps{{4, 2, 4, 4}, {1, 3, 5, 3}}));
    EXPECT_EQ(ai.outDirection(), OutDirection::Right);
}

TEST(AISystemThreaded, BadBoardStillCallsBackWithNoMoves) {
    slidekit::testing::LogCapture log;
    core::ThreadManager dispatcher;
    AISystem ai;
    ai.SetThreadManager(&dispatcher);
    std::optional<Steps> received;
    ai.Find({5, 723}, 2, 100, [&](const Steps& steps) { received = steps; });
    ASSERT_TRUE(TickUntil(dispatcher, [&] { return received.has_value(); }));
    EXPECT_TRUE(received->empty());
    EXPECT_EQ(log->Messages(platform::LogLevel::Error).size(), 1u);
}

TEST(AISystemThreaded, OverlappingSearchesAndResetKeepEachResult) {
    core::ThreadManager dispatcher;
    AISystem ai;
    ai.SetThreadManager(&dispatcher);
    std::vector<Steps> results(3);
    int delivered = 0;
    const std::vector<std::int64_t> level{3670276, 723, 2204};
    for (int i = 0; i < 3; ++i) {
        ai.Find(level, 2, 100, [&, i](const Steps& steps) {
            results[i] = steps;
            ++delivered;
        });
        ai.Reset();
    }
    ai.Find(level, 2, 100, nullptr);  // no callback: searched, nothing delivered
    ASSERT_TRUE(TickUntil(dispatcher, [&] { return delivered == 3; }));
    for (const Steps& steps : results) EXPECT_EQ(steps.size(), 2u);
    ASSERT_TRUE(WorkersDone());
    dispatcher.OnUpdate();  // whatever the last worker queued
    EXPECT_EQ(delivered, 3);
}

TEST(AISystemThreaded, SolverGoneBeforeItsSearchEndsDropsTheCallback) {
    // A script's own solver may be collected while its search runs on a worker.
    core::ThreadManager dispatcher;
    auto called = std::make_shared<bool>(false);
    {
        AISystem ai;
        ai.SetThreadManager(&dispatcher);
        ai.Find({3670276, 723, 2204}, 2, 100, [called](const Steps&) { *called = true; });
    }
    ASSERT_TRUE(WorkersDone());
    dispatcher.OnUpdate();  // whatever the worker queued last
    EXPECT_FALSE(*called);
}

}  // namespace
}  // namespace slidekit::solvers
