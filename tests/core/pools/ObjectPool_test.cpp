/*
 * Tests object pools that hand out stored objects and make new ones when they run empty, first
 * with a synchronous New and then with a NewAsync that takes some frames. Small subclasses count
 * what they create and choose the cap, so a test can tell a reused object from a fresh one. The
 * host supplies the real time behind LastUseTime and the frames that move the asynchronous tasks
 * on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/pools/AsyncObjectPool.h"
#include "core/pools/ObjectPool.h"
#include "core/async/AsyncScheduler.h"
#include "core/async/TaskCompletionSource.h"
#include "core/async/Waits.h"
#include "platform/EngineHost.h"

namespace slidekit::core {
namespace {

struct Item {
    int serial;
};
using ItemPtr = std::shared_ptr<Item>;

class CountingPool : public ObjectPool<ItemPtr> {
public:
    // Serials start at 1 and follow creation order, so created is also the serial of the newest
    // object.
    ItemPtr New() override { return std::make_shared<Item>(Item{++created}); }
    int created = 0;
};

class CappedPool : public CountingPool {
public:
    // Overriding Size fixes the cap, so a value stored by SetSize has no effect on this pool.
    std::int32_t Size() const override { return 10; }
};

class PoolTest : public ::testing::Test {
protected:
    void AtRealTime(double t) { host.Clock().realtimeSinceStartup = t; }
    platform::EngineHost host;
};

// Pushing a, b, b gives back b, b, a without creating anything. Only the pop after those finds the
// pool empty and makes the second object.
TEST_F(PoolTest, PopIsLastInFirstOutAndCreatesOnlyWhenEmpty) {
    CountingPool pool;
    EXPECT_EQ(pool.Size(), 2147483647);
    ItemPtr fresh = pool.Pop();
    EXPECT_EQ(pool.created, 1);
    EXPECT_EQ(pool.Count(), 0);
    auto a = std::make_shared<Item>(Item{100});
    auto b = std::make_shared<Item>(Item{200});
    EXPECT_TRUE(pool.Push(a));
    EXPECT_TRUE(pool.Push(b));
    EXPECT_TRUE(pool.Push(b));  // no duplicate check: stored twice
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.Pop(), b);
    EXPECT_EQ(pool.Pop(), b);
    EXPECT_EQ(pool.Pop(), a);
    EXPECT_EQ(pool.created, 1);
    pool.Pop();
    EXPECT_EQ(pool.created, 2);
}

TEST_F(PoolTest, CapDecidesWhatIsKept) {
    struct Case {
        const char* name;
        std::unique_ptr<CountingPool> pool;
        int setSize;  // -1: leave the stored cap alone
        int kept;
    };
    Case cases[] = {
        {"constant 10", std::make_unique<CappedPool>(), -1, 10},
        {"constant 10 ignores SetSize(3)", std::make_unique<CappedPool>(), 3, 10},
        {"base with SetSize(3)", std::make_unique<CountingPool>(), 3, 3},
        {"base with SetSize(0)", std::make_unique<CountingPool>(), 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setSize >= 0) c.pool->SetSize(c.setSize);
        auto last = std::make_shared<Item>(Item{-1});
        for (int i = 0; i < 11; ++i) {
            // The eleventh push offers last, and since the largest cap here is 10, every case must
            // refuse it.
            auto item = i == 10 ? last : std::make_shared<Item>(Item{i});
            EXPECT_EQ(c.pool->Push(item), i < c.kept);
        }
        EXPECT_EQ(c.pool->Count(), c.kept);
        // The loop's own copy is gone by now, so a count of 1 proves that the pool kept no
        // reference.
        EXPECT_EQ(last.use_count(), 1);  // the surplus object stayed with the caller only
        c.pool->Dispose();
        EXPECT_EQ(c.pool->Count(), 0);
        // Dispose empties the pool but leaves its cap in force, so a pool with cap 0 still refuses
        // the object.
        EXPECT_EQ(c.pool->Push(last), c.kept > 0);  // usable again after Dispose
    }
}

TEST_F(PoolTest, EveryPushAndPopRefreshesTheUnscaledUseTime) {
    CappedPool pool;
    EXPECT_EQ(pool.LastUseTime(), 0.0f);
    // Stops scaled time, so the use times below can only advance if the pool reads the real-time
    // clock.
    host.Clock().timeScale = 0.0f;
    AtRealTime(1.5);
    pool.Pop();  // empty
    EXPECT_EQ(pool.LastUseTime(), 1.5f);
    for (int i = 0; i < 10; ++i) pool.Push(std::make_shared<Item>(Item{i}));
    AtRealTime(4.25);
    EXPECT_FALSE(pool.Push(std::make_shared<Item>(Item{99})));  // dropped, still counts as use
    EXPECT_EQ(pool.LastUseTime(), 4.25f);
    AtRealTime(7.0);
    pool.Pop();
    EXPECT_EQ(pool.LastUseTime(), 7.0f);
}

// Makes each object after `frames` frames, or fails when asked to.
class LoadingPool : public AsyncObjectPool<ItemPtr> {
public:
    Task<ItemPtr> NewAsync() override { return Make(this); }
    int created = 0;
    int frames = 2;
    bool fail = false;

private:
    // Waits first and checks fail afterwards, so a failing load also takes its full number of
    // frames. With frames at 0 the loop never suspends and the task is complete as soon as it is
    // returned. The pool is reached through a plain pointer and must outlive the task.
    static Task<ItemPtr> Make(LoadingPool* self) {
        for (int i = 0; i < self->frames; ++i) co_await NextFrame();
        if (self->fail) throw std::runtime_error("prefab 'Block' failed to load");
        co_return std::make_shared<Item>(Item{++self->created});
    }
};

class KeepingLoadingPool : public LoadingPool {
public:
    // Gives the pool room; with the default size of 0, Push would refuse the object and nothing
    // could be reused.
    std::int32_t Size() const override { return 10; }
};

TEST_F(PoolTest, AsyncPopCompletesAtOnceFromTheStackElseWaitsForNew) {
    AsyncScheduler scheduler(host);
    KeepingLoadingPool pool;
    Task<ItemPtr> made = pool.PopAsync();
    EXPECT_FALSE(made.IsCompleted());
    host.RunFrame();
    EXPECT_FALSE(made.IsCompleted());
    host.RunFrame();
    ASSERT_TRUE(made.IsSucceeded());
    EXPECT_EQ(made.Result()->serial, 1);

    EXPECT_TRUE(pool.Push(made.Result()));
    Task<ItemPtr> reused = pool.PopAsync();
    ASSERT_TRUE(reused.IsSucceeded());
    EXPECT_EQ(reused.Result(), made.Result());
    EXPECT_EQ(pool.created, 1);

    // The reused pop took the only stored object, so the next PopAsync has to go through NewAsync
    // and meets the failure.
    pool.fail = true;
    Task<ItemPtr> failed = pool.PopAsync();
    host.RunFrame();
    host.RunFrame();
    ASSERT_TRUE(failed.IsFailed());
    EXPECT_THROW(failed.Result(), std::runtime_error);
}

TEST_F(PoolTest, AsyncPoolWithoutASizeKeepsNothingAndHasNoSynchronousPop) {
    AsyncScheduler scheduler(host);
    LoadingPool pool;
    pool.frames = 0;
    EXPECT_EQ(pool.Size(), 0);
    EXPECT_FALSE(pool.Push(std::make_shared<Item>(Item{7})));
    EXPECT_EQ(pool.Count(), 0);
    Task<ItemPtr> popped = pool.PopAsync();
    ASSERT_TRUE(popped.IsSucceeded());
    EXPECT_EQ(pool.created, 1);
    EXPECT_THROW(pool.Pop(), NotImplementedError);
    EXPECT_THROW(pool.New(), NotImplementedError);
    // The size of 0 is just the stored default, so raising it lets the same pool start keeping
    // objects.
    pool.SetSize(1);
    EXPECT_TRUE(pool.Push(popped.Result()));
}

}  // namespace
}  // namespace slidekit::core
