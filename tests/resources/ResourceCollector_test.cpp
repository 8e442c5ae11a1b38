/*
 * Tests how a collector caches what a resources manager loads and counts each hand-out against the
 * loaded asset. The fixture chains three layers: the collector asks a counting wrapper, which
 * forwards to a real manager over a temporary store. Tests read the wrapper's load count to see
 * whether the cache answered, and the reference counts of the recorded assets to see what was
 * retained. Asynchronous gets only progress while the test runs host frames.
 */
#include "resources/ResourceCollector.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "resources/Asset.h"
#include "platform/store/StoreAssets.h"
#include "resources/GameResources.h"

namespace slidekit::resources {
namespace {

using platform::SceneObject;
using platform::Sprite;
using platform::TextAsset;

// Counts the manager's loads and keeps every asset it handed out.
class CountingManager : public IResourceManager {
public:
    explicit CountingManager(IResourceManager& inner) : inner(inner) {}
    // The count goes up before the forwarded call, so a load that throws is still counted, while
    // only assets really returned are recorded.
    std::shared_ptr<IAsset> LoadSync(const std::string& name, const AssetTypeHandle& type) override {
        ++loads;
        auto a = inner.LoadSync(name, type);
        given.push_back(a);
        return a;
    }
    // The name is taken by value because the coroutine can still be suspended after the caller's
    // arguments are gone. Assets are recorded after the await, so overlapping loads appear in
    // order of completion.
    core::Task<std::shared_ptr<IAsset>> LoadAsync(std::string name, AssetTypeHandle type) override {
        ++loads;
        auto load = inner.LoadAsync(std::move(name), type);
        auto a = co_await load;
        given.push_back(a);
        co_return a;
    }
    IResourceManager& inner;
    int loads = 0;
    std::vector<std::shared_ptr<IAsset>> given;
};

class Collector : public ::testing::Test {
protected:
    // Declaration order matters: the wrapper refers to the manager inside this member and the
    // collector points at the wrapper, so destruction runs from the collector back to the store.
    // "Gone" is mapped, but no file is written for it.
    testing::GameResources game{{{"Icon", "Assets/Resources/UI/icon.png"},
                                 {"Panel", "Assets/Resources/UI/Panel.prefab"},
                                 {"Hello", "Assets/Resources/Text/hello.txt"},
                                 {"Gone", "Assets/Resources/Text/gone.txt"}}};
    CountingManager manager{game.manager};
    ResourceCollector collector{&manager};

    void SetUp() override {
        // A 1x1 PNG.
        static const unsigned char png[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4,
            0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
            0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
            0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        // The explicit size is needed because the image data contains zero bytes, where a string
        // built from the bare pointer would end.
        game.Write("UI/icon.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
        game.Write("UI/Panel.prefab", R"({"name": "Panel", "children": [{"name": "@Close"}]})");
        game.Write("Text/hello.txt", "hello");
    }
    IAsset& Given(size_t i) { return *manager.given.at(i); }
};

TEST_F(Collector, RepeatedGetsLoadOnceRetainEachTimeAndReleaseThemAll) {
    auto first = collector.GetResourceSync<Sprite>("Icon");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(collector.GetResourceSync<Sprite>("Icon"), first);
    EXPECT_EQ(collector.GetResourceSync<Sprite>("Icon"), first);
    EXPECT_EQ(manager.loads, 1);
    EXPECT_EQ(Given(0).RefCount(), 3);
    EXPECT_EQ(collector.HandOuts("Icon"), 3);
    collector.Release();
    EXPECT_EQ(Given(0).RefCount(), 0);
    // The cache and counts stay: a later get is counted on top, and a second
    // Release gives back the earlier hand-outs again.
    collector.GetResourceSync<Sprite>("Icon");
    EXPECT_EQ(manager.loads, 1);
    // Release subtracts the whole running total without resetting it. The count went 3 - 3 = 0,
    // then +1 for the later get, and now loses all 4 hand-outs: 1 - 4 = -3.
    collector.Release();
    EXPECT_EQ(Given(0).RefCount(), -3);
}

TEST_F(Collector, TemplatesAreCopiedPerGetAndRequiredByEachCopy) {
    auto a = collector.GetResourceSync<SceneObject>("Panel");
    auto b = collector.GetResourceSync<SceneObject>("Panel");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "Panel(Clone)");
    EXPECT_NE(a->GetScene(), nullptr);
    EXPECT_EQ(Given(0).RefCount(), 2);
    // Asked as an unrelated type, a cached template still gives (and requires) a copy.
    EXPECT_EQ(collector.GetResourceSync<Sprite>("Panel"), nullptr);
    EXPECT_EQ(Given(0).RefCount(), 3);
    // A destroyed copy lets go of the template on the asset's next update.
    SceneObject::DestroyImmediate(a.get());
    // The variable still holds its shared pointer here, so it is the object's destroyed state that
    // lowers the count, from 3 to 2. The second copy and the one made for the Sprite request
    // remain counted.
    static_cast<Asset&>(Given(0)).Update();
    EXPECT_EQ(Given(0).RefCount(), 2);
}

// A mapped name without a file is a valid, cacheable answer: the second get does not load again,
// yet both gets count as hand-outs.
TEST_F(Collector, NamesWithNothingAreCachedAsNull) {
    EXPECT_EQ(collector.GetResourceSync<TextAsset>("Gone"), nullptr);
    EXPECT_EQ(collector.GetResourceSync<TextAsset>("Gone"), nullptr);
    EXPECT_EQ(manager.loads, 1);
    EXPECT_EQ(collector.HandOuts("Gone"), 2);
}

TEST_F(Collector, ManagerErrorsPassThroughAndCacheNothing) {
    EXPECT_THROW(collector.GetResourceSync<TextAsset>("Nope"), core::KeyNotFoundError);
    EXPECT_EQ(collector.HandOuts("Nope"), 0);
    auto task = collector.GetResourceAsync<TextAsset>("Nope");
    ASSERT_TRUE(task.IsFailed());
    EXPECT_THROW(task.Result(), core::KeyNotFoundError);
    ResourceCollector empty(&manager);
    empty.Release();  // nothing loaded: nothing happens
    // The failed synchronous get left no cache entry, so the asynchronous one had to ask the
    // manager again, giving two loads.
    EXPECT_EQ(manager.loads, 2);
}

TEST_F(Collector, AsyncGetsCompleteOnALaterFrameAndCachedOnesAtOnce) {
    auto pending = collector.GetResourceAsync<TextAsset>("Hello");
    auto overlapping = collector.GetResourceAsync<TextAsset>("Hello");
    EXPECT_FALSE(pending.IsCompleted());
    game.RunUntil([&] { return pending.IsCompleted() && overlapping.IsCompleted(); });
    ASSERT_NE(pending.Result(), nullptr);
    EXPECT_EQ(pending.Result()->text, "hello");
    EXPECT_EQ(overlapping.Result(), pending.Result());
    // Both loaded; the second completion counted on the entry cached first.
    EXPECT_EQ(manager.loads, 2);
    // Both gets started before anything was cached, so each loaded its own asset. The later
    // completion found the first one's entry and raised that count to 2, leaving its own asset
    // unretained at 0.
    EXPECT_EQ(Given(0).RefCount(), 2);
    EXPECT_EQ(Given(1).RefCount(), 0);
    auto cached = collector.GetResourceAsync<TextAsset>("Hello");
    ASSERT_TRUE(cached.IsSucceeded());
    EXPECT_EQ(cached.Result(), pending.Result());
    EXPECT_EQ(collector.HandOuts("Hello"), 3);
}

TEST_F(Collector, AGetPendingWhenTheCollectorGoesIsCancelled) {
    auto doomed = std::make_unique<ResourceCollector>(&manager);
    auto task = doomed->GetResourceAsync<TextAsset>("Hello");
    doomed.reset();
    // The task outlives its collector, so it must still reach an end state instead of staying
    // pending or touching the destroyed object.
    game.RunUntil([&] { return task.IsCompleted(); });
    EXPECT_TRUE(task.IsCancelled());
}

}  // namespace
}  // namespace slidekit::resources
