/*
 * Runs a thread manager with real worker threads, then its main-thread queue on a clock set by
 * hand. RunAsync starts an action on a worker and holds its caller back while the cap is reached;
 * QueueOnMainThread stores an action until OnUpdate, the tick, runs it on the thread that calls
 * it. The cap, the thread count and the flag that makes ticks await workers are static, so they
 * outlive each test's own manager and must be put back. Latches, semaphores and atomics force the
 * thread orders under test, and the queue tests work through exact game times instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/modules/ThreadManager.h"
#include "platform/EngineHost.h"

namespace slidekit::core {
namespace {

using namespace std::chrono_literals;

class ThreadManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The slot is freed as the worker's very last step and nothing signals it,
        // so the next test waits here until the pool is idle.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (ThreadManager::NumThreads() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // Only the cap is restored here. A test that sets awaitWorkersAtTick has to clear it
        // itself.
        ThreadManager::maxThreads = 8;
    }

    // A failsafe so a broken cap fails the test instead of hanging it.
    static bool FinishesInTime(std::future<void>& done) { return done.wait_for(20s) == std::future_status::ready; }

    ThreadManager manager;
};

TEST_F(ThreadManagerTest, NinthRunAsyncWaitsUntilOneOfTheFirstEightEnds) {
    // Held by shared_ptr and captured by value, so a worker still parked at the gate keeps these
    // objects alive if the test body returns first.
    struct Shared {
        std::latch started{8};
        std::counting_semaphore<16> gate{0};
        std::atomic<int> finished{0};
    };
    auto shared = std::make_shared<Shared>();
    std::atomic<bool> ninthReturned{false};
    std::atomic<int> finishedWhenNinthReturned{-1};

    // The calls come from a second thread because the ninth one blocks, and the test's own thread
    // must stay free to open the gate.
    auto caller = std::async(std::launch::async, [&, shared] {
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(manager.RunAsync(Action::Unique([shared] {
                          shared->started.count_down();
                          shared->gate.acquire();
                          shared->finished.fetch_add(1);
                      })),
                      nullptr);
        }
        finishedWhenNinthReturned = shared->finished.load();
        ninthReturned = true;
    });

    shared->started.wait();
    // On its own this is weak evidence, since the caller may not have reached its ninth call yet.
    // The count taken when that call returned settles it at the end.
    EXPECT_FALSE(ninthReturned.load());
    EXPECT_EQ(ThreadManager::NumThreads(), 8);
    // One permit lets exactly one worker finish and give up its slot, which is all the ninth call
    // needs to return.
    shared->gate.release(1);
    const bool callerEnded = FinishesInTime(caller);
    // Eight more permits cover the seven workers still held and the ninth. They are released
    // before the assertion so that a failure leaves no worker blocked.
    shared->gate.release(8);
    ASSERT_TRUE(callerEnded);
    // A worker counts itself finished before its slot is freed, so a ninth call that truly waited
    // sees at least 1. A value of 0 means it got through while all eight were still running.
    EXPECT_GE(finishedWhenNinthReturned.load(), 1);
}

TEST_F(ThreadManagerTest, FailingWorkerActionFreesItsSlot) {
    // With a single slot, the second RunAsync can go ahead only if the throwing worker gave its
    // slot back.
    ThreadManager::maxThreads = 1;
    std::promise<void> secondRan;
    auto secondRanFuture = secondRan.get_future();
    auto caller = std::async(std::launch::async, [&] {
        manager.RunAsync(Action::Unique([] { throw std::runtime_error("worker failure"); }));
        manager.RunAsync(Action::Unique([&secondRan] { secondRan.set_value(); }));
    });
    ASSERT_TRUE(FinishesInTime(caller));
    EXPECT_EQ(secondRanFuture.wait_for(20s), std::future_status::ready);
}

TEST_F(ThreadManagerTest, CapOfOneRunsWorkerActionsOneAfterAnother) {
    ThreadManager::maxThreads = 1;
    struct Shared {
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        std::mutex orderLock;
        std::vector<int> order;
        std::latch done{6};
    };
    auto shared = std::make_shared<Shared>();
    // Each call blocks until the worker before it has freed the only slot, so the workers start in
    // the order of i.
    for (int i = 0; i < 6; ++i) {
        manager.RunAsync(Action::Unique([shared, i] {
            int now = shared->running.fetch_add(1) + 1;
            int seen = shared->mostAtOnce.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // once this count is stored or another thread has stored one at least as large: with
            // now 2 and seen 1 it stores 2, but if a 3 got in first, seen becomes 3 and nothing is
            // written.
            while (now > seen && !shared->mostAtOnce.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(2ms);  // long enough for an overlap to show
            {
                std::lock_guard lock(shared->orderLock);
                shared->order.push_back(i);
            }
            shared->running.fetch_sub(1);
            shared->done.count_down();
        }));
    }
    shared->done.wait();
    EXPECT_EQ(shared->mostAtOnce.load(), 1);
    std::lock_guard lock(shared->orderLock);
    EXPECT_EQ(shared->order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ThreadManagerTest, ActionsQueuedFromWorkersRunOnTheMainThreadAtTheNextTick) {
    constexpr int WORKERS = 6;
    constexpr int PER_WORKER = 50;
    const auto mainThread = std::this_thread::get_id();
    // Needs no lock although workers are running: seen and allOnMain are touched only inside
    // queued actions, which the tick runs on one thread.
    std::vector<std::vector<int>> seen(WORKERS);
    bool allOnMain = true;
    std::latch queued{WORKERS};

    for (int w = 0; w < WORKERS; ++w) {
        manager.RunAsync(Action::Unique([&, w] {
            for (int i = 0; i < PER_WORKER; ++i)
                manager.QueueOnMainThread(Action::Unique([&, w, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    seen[w].push_back(i);
                }));
            queued.count_down();
        }));
    }
    queued.wait();
    // All 300 actions are queued by now, and none may have run before the tick.
    for (const auto& s : seen) EXPECT_TRUE(s.empty());
    manager.OnUpdate();
    EXPECT_TRUE(allOnMain);
    std::vector<int> inOrder(PER_WORKER);
    for (int i = 0; i < PER_WORKER; ++i) inOrder[i] = i;
    for (const auto& s : seen) EXPECT_EQ(s, inOrder);
}

TEST_F(ThreadManagerTest, TicksWhileWorkersQueueLoseNothingAndKeepEachWorkersOrder) {
    constexpr int WORKERS = 4;
    constexpr int PER_WORKER = 500;
    std::vector<std::vector<int>> seen(WORKERS);
    std::latch queued{WORKERS};
    for (int w = 0; w < WORKERS; ++w) {
        manager.RunAsync(Action::Unique([&, w] {
            for (int i = 0; i < PER_WORKER; ++i) {
                manager.QueueOnMainThread(Action::Unique([&, w, i] { seen[w].push_back(i); }));
                if (i % 50 == 0) std::this_thread::yield();
            }
            queued.count_down();
        }));
    }
    // Tick on the main thread all the while the workers append.
    int ticks = 0;
    // The tick limit ends the loop even if a worker gets stuck. try_wait may also report false
    // once the count is zero, which costs just one more tick.
    while (!queued.try_wait() && ticks < 2'000'000) {
        manager.OnUpdate();
        ++ticks;
    }
    queued.wait();
    // Picks up what was queued between the loop's last tick and the final count_down.
    manager.OnUpdate();
    std::vector<int> inOrder(PER_WORKER);
    for (int i = 0; i < PER_WORKER; ++i) inOrder[i] = i;
    for (const auto& s : seen) EXPECT_EQ(s, inOrder);
}

// A tick that awaits workers runs what a slow worker queues at that very tick, and
// one that does not leaves it for later; a manager going away first waits for its
// workers, which may still queue onto it.
TEST_F(ThreadManagerTest, TicksAwaitingWorkersRunWhatSlowWorkersQueue) {
    struct Case {
        bool await;
        bool ranAtTheTick;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        ThreadManager::awaitWorkersAtTick = c.await;
        // Makes sure the worker is running before the tick, so the tick really has a worker to
        // await or to leave behind.
        std::binary_semaphore started{0};
        std::atomic<bool> release{false};
        bool ran = false;
        manager.RunAsync(Action::Unique([&] {
            started.release();
            // Slow work: held until it is let go.
            while (!release.load()) std::this_thread::sleep_for(1ms);
            manager.QueueOnMainThread(Action::Unique([&] { ran = true; }));
        }));
        started.acquire();
        // A tick that waits is let go by another thread; one that does not, after it.
        std::thread releaser;
        if (c.await)
            releaser = std::thread([&] {
                std::this_thread::sleep_for(20ms);
                release = true;
            });
        // Without awaiting, release is still false here, so the worker cannot have queued anything
        // and the result does not depend on timing.
        manager.OnUpdate();
        EXPECT_EQ(ran, c.ranAtTheTick) << c.await;
        release = true;
        if (releaser.joinable()) releaser.join();
        // Called directly for its wait: an idle pool means the action has been queued, so the next
        // tick must run it, and the worker no longer uses this iteration's locals.
        TearDown();  // the worker's slot is free
        manager.OnUpdate();
        EXPECT_TRUE(ran) << c.await;
    }
    ThreadManager::awaitWorkersAtTick = false;

    std::atomic<bool> queued{false};
    {
        // The worker sleeps past the end of this scope, so queued can be true right afterwards
        // only if the destructor waited for it.
        ThreadManager leaving;
        leaving.RunAsync(Action::Unique([&] {
            std::this_thread::sleep_for(30ms);
            leaving.QueueOnMainThread(Action::Unique([] {}));
            queued = true;
        }));
    }
    EXPECT_TRUE(queued.load());
}

// A tick runs its actions in the order they were asked for, whichever worker
// finished first: by when the main thread queued an action or started the worker
// that queued it, then in each worker's own order.
TEST_F(ThreadManagerTest, ATickRunsActionsInTheOrderTheirWorkWasStarted) {
    ThreadManager::awaitWorkersAtTick = true;
    std::vector<std::string> ran;
    // Makes the workers finish in the reverse of their starting order. By time of queueing the
    // result would be main 1, main 2, fast, slow a, slow b.
    std::atomic<bool> lastDone{false};
    manager.QueueOnMainThread(Action::Unique([&] { ran.push_back("main 1"); }));
    // The first worker waits until the last one has queued its actions.
    manager.RunAsync(Action::Unique([&] {
        while (!lastDone.load()) std::this_thread::sleep_for(1ms);
        manager.QueueOnMainThread(Action::Unique([&] { ran.push_back("slow a"); }));
        manager.QueueOnMainThread(Action::Unique([&] { ran.push_back("slow b"); }));
    }));
    manager.QueueOnMainThread(Action::Unique([&] { ran.push_back("main 2"); }));
    manager.RunAsync(Action::Unique([&] {
        manager.QueueOnMainThread(Action::Unique([&] { ran.push_back("fast"); }));
        lastDone = true;
    }));
    manager.OnUpdate();
    ThreadManager::awaitWorkersAtTick = false;
    EXPECT_EQ(ran, (std::vector<std::string>{"main 1", "slow a", "slow b", "main 2", "fast"}));
}

// Main-thread queue behaviour against a hand-set game clock.
class ThreadManagerQueueTest : public ThreadManagerTest {
protected:
    Action Record(std::string name) {
        return Action::Unique([this, name] { log.push_back(name); });
    }
    void TickAt(float gameTime) {
        // The time is set before the tick because OnUpdate takes no time argument.
        host.Clock().time = gameTime;
        manager.OnUpdate();
    }

    platform::EngineHost host;
    std::vector<std::string> log;
};

TEST_F(ThreadManagerQueueTest, DelayedActionRunsAtTheFirstTickAtOrPastItsDueTime) {
    struct Case {
        float delay;
        std::vector<float> ticks;  // game times of the ticks after queueing at 10.0
        int runsAtTick;            // index into ticks, -1 for never
    };
    // The first case is due at 10.5: the tick at 10.49 is too early and the one at exactly 10.5,
    // index 3, runs it. A delay of -1 is due at 9.0, already past, so the first tick runs it. The
    // last is due at 12.0, which 11.9 does not reach.
    const Case cases[] = {
        {0.5f, {10.0f, 10.25f, 10.49f, 10.5f, 11.0f}, 3},
        {0.5f, {10.0f, 10.75f}, 1},
        {-1.0f, {10.0f}, 0},
        {2.0f, {10.0f, 11.0f, 11.9f}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        log.clear();
        host.Clock().time = 10.0f;
        manager.QueueOnMainThread(Record("a"), c.delay);
        int ranAt = -1;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            TickAt(c.ticks[i]);
            if (!log.empty() && ranAt < 0) ranAt = static_cast<int>(i);
        }
        EXPECT_EQ(ranAt, c.runsAtTick);
        EXPECT_LE(log.size(), 1u);
        // The manager is shared by all cases, so a leftover action would otherwise show up in the
        // next case's log.
        TickAt(100.0f);  // drains a case that never ran
    }
}

// A negative delay still counts as delayed, while 0 counts as immediate. The delayed ones fall due
// at 0.0, 1.25 and 0.5, so the expected d1, d2, d3 is queue order and not order of due time.
TEST_F(ThreadManagerQueueTest, ImmediateActionsRunBeforeDueDelayedOnesEachInQueueOrder) {
    host.Clock().time = 1.0f;
    manager.QueueOnMainThread(Record("d1"), -1.0f);
    manager.QueueOnMainThread(Record("i1"));
    manager.QueueOnMainThread(Record("d2"), 0.25f);
    manager.QueueOnMainThread(Record("i2"), 0.0f);
    manager.QueueOnMainThread(Record("d3"), -0.5f);
    TickAt(1.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"i1", "i2", "d1", "d2", "d3"}));
}

TEST_F(ThreadManagerQueueTest, ActionQueueingItselfAgainRunsOncePerTick) {
    int runs = 0;
    Action again;
    again = Action::Unique([&] {
        ++runs;
        // Queued while the tick is running, so it has to wait for the next one; if the same tick
        // took it up, that tick would never end.
        manager.QueueOnMainThread(again);
    });
    manager.QueueOnMainThread(again);
    TickAt(0.0f);
    EXPECT_EQ(runs, 1);
    TickAt(0.0f);
    EXPECT_EQ(runs, 2);
    again = Action::Unique([] {});  // breaks the self-reference; the queued copy runs harmlessly
    TickAt(0.0f);
}

// Equal entries must neither be merged nor removed together by a match on action and time: both
// run at 4.0, the tick at 4.5 finds neither, and the one due at 8.0 stays untouched.
TEST_F(ThreadManagerQueueTest, SameActionQueuedTwiceForTheSameTimeRunsTwiceThenIsGone) {
    host.Clock().time = 3.0f;
    Action a = Record("a");
    manager.QueueOnMainThread(a, 1.0f);
    manager.QueueOnMainThread(a, 1.0f);
    manager.QueueOnMainThread(Record("later"), 5.0f);
    TickAt(4.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
    TickAt(4.5f);
    EXPECT_EQ(log.size(), 2u);
    TickAt(8.0f);
    EXPECT_EQ(log.back(), "later");
}

TEST_F(ThreadManagerQueueTest, PositiveDelayQueuedDuringATickNeverRunsInThatTick) {
    host.Clock().time = 2.0f;
    // As a float, 2.0 + 1e-6 is still greater than 2.0. From 32.0 the sum would round back to
    // 32.0, so the starting time has to stay small.
    manager.QueueOnMainThread(Action::Unique([&] { manager.QueueOnMainThread(Record("tiny"), 1e-6f); }));
    TickAt(2.0f);
    EXPECT_TRUE(log.empty());
    TickAt(2.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"tiny"}));
}

TEST_F(ThreadManagerQueueTest, ErrorInTheBatchLosesItsRestAndLeavesDelayedItemsForTheNextTick) {
    host.Clock().time = 1.0f;
    manager.QueueOnMainThread(Record("first"));
    manager.QueueOnMainThread(Action::Unique([] { throw std::runtime_error("boom"); }));
    manager.QueueOnMainThread(Record("lost"));
    manager.QueueOnMainThread(Record("delayed"), -1.0f);
    // The error passes out of the tick to its caller. The delayed action was already due at 0.0,
    // but the tick ended before reaching it.
    EXPECT_THROW(TickAt(1.0f), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    manager.QueueOnMainThread(Record("next"));
    TickAt(1.0f);
    // "lost" is missing because its batch had already left the queue when the error came. "next"
    // precedes the older "delayed" because immediate actions run first.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "next", "delayed"}));
}

}  // namespace
}  // namespace slidekit::core
