/*
 * Tests a manager that keeps idle scene objects in pools by name and hands them out again. Pushing
 * deactivates an object and stores it; popping takes an idle one at once or, when there is none,
 * asks the resources manager for a new copy. Pools unused for too long are retired to a queue that
 * late updates drain, so the fixture hooks that update into the host's frames and the timing tests
 * advance by running them.
 */
#include "resources/SceneObjectPoolManager.h"

#include <gtest/gtest.h>

#include "resources/GameResources.h"
#include "support/LogCapture.h"

namespace slidekit::resources {
namespace {

using platform::Ref;
using platform::SceneObject;

class Pools : public ::testing::Test {
protected:
    testing::GameResources game{{{"Card", "Assets/Resources/UI/Card.prefab"}, {"Text", "Assets/Resources/t.txt"}}};
    SceneObjectPoolManager manager;

    void SetUp() override {
        game.Write("UI/Card.prefab", R"({"name": "Card"})");
        game.Write("t.txt", "not a template");
        // The module's housekeeping runs after all frame updates.
        game.host.AddPhaseHandler(platform::FramePhase::AfterFrameTick, 0, [this] { manager.OnLateUpdate(); });
    }
    std::shared_ptr<SceneObject> Object(const char* name) { return SceneObject::Create(name); }
    template <typename T>
    T Await(core::Task<T> task) {
        // The wait is bounded by the frame limit. Reading the result then returns the value or
        // rethrows the task's error.
        game.RunUntil([&] { return task.IsCompleted(); });
        return task.Result();
    }
};

// Emptying a pool removes it from the named pools and keeps the pool object for reuse, so the
// cached count goes from 0 to 1. The popped object stays inactive, and activating it is up to the
// caller.
TEST_F(Pools, PushThenPopGivesTheSameInactiveObjectAndRecyclesThePool) {
    auto card = Object("card");
    manager.Push("Card", card);
    EXPECT_FALSE(card->ActiveSelf());
    ASSERT_NE(manager.Pools().Find("Card"), nullptr);
    EXPECT_EQ(manager.CachedPools(), 0);
    auto popped = manager.Pop("Card");
    ASSERT_TRUE(popped.IsSucceeded());  // an idle object comes back at once
    EXPECT_EQ(popped.Result(), card);
    EXPECT_FALSE(card->ActiveSelf());
    EXPECT_EQ(manager.Pools().Find("Card"), nullptr);
    EXPECT_EQ(manager.CachedPools(), 1);
}

// A pool holds at most 10 objects. The extra one is still deactivated but not destroyed, so it
// stays in the scene without the pool knowing it.
TEST_F(Pools, AFullPoolForgetsTheEleventhObject) {
    std::vector<std::shared_ptr<SceneObject>> cards;
    for (int i = 0; i < 11; ++i) {
        cards.push_back(Object("card"));
        manager.Push("Card", cards.back());
    }
    EXPECT_EQ((*manager.Pools().Find("Card"))->Count(), 10);
    EXPECT_FALSE(cards[10]->ActiveSelf());
    EXPECT_NE(cards[10]->GetScene(), nullptr);  // still in the scene
    std::vector<std::shared_ptr<SceneObject>> popped;
    for (int i = 0; i < 10; ++i) popped.push_back(manager.Pop("Card").Result());
    EXPECT_EQ(popped.front(), cards[9]);  // last in, first out
    EXPECT_EQ(std::count(popped.begin(), popped.end(), cards[10]), 0);
}

// Unlike a pooled object, a fresh copy arrives active, so callers cannot assume one state after a
// pop. Making the copy does not create a pool for the name.
TEST_F(Pools, PopOfAnUnknownNameMakesAFreshActiveCopy) {
    manager.SetResourceManager(&game.manager);
    auto copy = Await(manager.Pop("Card"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Card(Clone)");
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(manager.Pools().Find("Card"), nullptr);

    auto failing = manager.Pop("Text");  // loads, but not as a template
    game.RunUntil([&] { return failing.IsCompleted(); });
    EXPECT_TRUE(failing.IsFailed());
    EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(Pools, PopWithoutAResourcesManagerOrNameLogsAndGivesNull) {
    slidekit::testing::LogCapture log;
    EXPECT_EQ(Await(manager.Pop("Card")), nullptr);
    // No resources manager is set here either, yet the message is the one about the name, so the
    // name is checked first.
    EXPECT_EQ(Await(manager.Pop("")), nullptr);
    EXPECT_EQ(log->Messages(platform::LogLevel::Error),
              (std::vector<std::string>{"当前resManager为空！！！", "还没有为当前SceneObject设置名字"}));
}

TEST_F(Pools, APoolKeepsItsNameWhileItHoldsObjects) {
    SceneObjectPool pool("Card");
    pool.Push(Object("card"));
    pool.SetSceneObjectName("Other");
    EXPECT_EQ(pool.SceneObjectName(), "Card");
    // Disposing empties the pool, and only then does the rename take effect; while an object was
    // held, it was silently ignored.
    pool.Dispose();
    EXPECT_EQ(pool.Count(), 0);
    pool.SetSceneObjectName("Other");
    EXPECT_EQ(pool.SceneObjectName(), "Other");
}

TEST_F(Pools, IdlePoolsRetireAndAreDestroyedOnePerFrame) {
    manager.SetCheckTime(1.0f);
    manager.SetSleepTime(2.0f);
    manager.SetCheckTime(0.0f);    // ignored
    manager.SetSleepTime(-1.0f);  // ignored
    // These handles do not keep the objects alive and turn false on destruction, which lets the
    // test watch it happen. The scene holds the objects after the temporary pointers are gone.
    Ref<SceneObject> a(Object("a").get()), b(Object("b").get());
    manager.Push("A", a.Lock());
    manager.Push("B", b.Lock());
    // Kept while the checks find them used recently.
    game.RunUntil([&] { return game.host.Clock().realtimeSinceStartup >= 1.5; });
    EXPECT_EQ(manager.Pools().Count(), 2u);
    EXPECT_TRUE(a && b);
    // Retired together at the first check after 2 s; then one pool per frame.
    game.RunUntil([&] { return !a; });
    EXPECT_GE(game.host.Clock().realtimeSinceStartup, 2.0);
    // With checks 1 s apart, a check near 2 s may find the pools idle for slightly less than the
    // limit, and the next comes near 3 s. The extra 0.05 s leaves room for frame steps.
    EXPECT_LT(game.host.Clock().realtimeSinceStartup, 3.05);
    EXPECT_EQ(manager.Pools().Count(), 0u);
    EXPECT_TRUE(b);
    game.host.RunFrame();
    EXPECT_FALSE(b);
    EXPECT_EQ(manager.CachedPools(), 0);  // retired pools are not recycled
}

TEST_F(Pools, DisposeQueuesEveryPoolAndDrainsOverFrames) {
    std::vector<Ref<SceneObject>> kept;
    for (const char* name : {"A", "B", "C"}) {
        auto o = Object(name);
        kept.emplace_back(o.get());
        manager.Push(name, o);
    }
    // Disposal only moves the pools to the queue. The objects live on until later frames run the
    // housekeeping, so the late updates must continue after this call.
    manager.Dispose();
    EXPECT_EQ(manager.Pools().Count(), 0u);
    EXPECT_EQ(manager.DisposeQueueLength(), 3u);
    std::vector<int> alive;
    for (int frame = 0; frame < 4; ++frame) {
        game.host.RunFrame();
        alive.push_back(static_cast<int>(std::count_if(kept.begin(), kept.end(), [](auto& r) { return bool(r); })));
    }
    // One pool goes per frame, so three objects drop to 2, 1 and 0, and the fourth frame shows
    // that an empty queue does no harm.
    EXPECT_EQ(alive, (std::vector<int>{2, 1, 0, 0}));
}

}  // namespace
}  // namespace slidekit::resources
