/*
 * Checks the bookkeeping of the base asset without any loader. References come from plain Retain
 * calls and from scene objects that require the asset, and both feed one count. Update ties the
 * parts together: it drops the references of destroyed holders, runs the completion callback once
 * the asset is done and returns whether work remains.
 */
#include "resources/Asset.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::resources {
namespace {

using platform::SceneObject;

class AssetRequires : public testing::FreshProcessTest {
protected:
    // TearDown runs before the fixture's members are destroyed, so the asset outlives this reset.
    void TearDown() override { ResetProcess(); }
    Asset asset;
};

TEST_F(AssetRequires, RequireCountsEachTimeAndDequireRemovesOne) {
    auto holder = SceneObject::Create("holder");
    auto other = SceneObject::Create("other");
    EXPECT_EQ(asset.Requires(), nullptr);
    asset.Require(holder.get());
    asset.Require(holder.get());
    // One holder that requires twice counts twice, so it has to dequire twice as well.
    EXPECT_EQ(asset.RefCount(), 2);
    asset.Dequire(holder.get());
    EXPECT_EQ(asset.RefCount(), 1);
    asset.Dequire(other.get());  // never required: nothing changes
    EXPECT_EQ(asset.RefCount(), 1);
    ASSERT_NE(asset.Requires(), nullptr);
    EXPECT_EQ(asset.Requires()->size(), 1u);
    EXPECT_FALSE(asset.IsUnused());
}

TEST_F(AssetRequires, UpdateSweepsDestroyedHolders) {
    auto a = SceneObject::Create("a");
    auto b = SceneObject::Create("b");
    asset.Require(a.get());
    asset.Require(b.get());
    asset.Require(a.get());
    asset.Retain();
    SceneObject::DestroyImmediate(a.get());
    EXPECT_FALSE(asset.Update());
    // The count was 4: two from a, one from b and one from Retain. The sweep takes both of a's.
    EXPECT_EQ(asset.RefCount(), 2);
    ASSERT_NE(asset.Requires(), nullptr);
    EXPECT_EQ(asset.Requires()->size(), 1u);
    SceneObject::DestroyImmediate(b.get());
    asset.Update();
    EXPECT_EQ(asset.Requires(), nullptr);  // emptied lists go away
    EXPECT_EQ(asset.RefCount(), 1);
    asset.Release();
    asset.Release();
    EXPECT_EQ(asset.RefCount(), -1);  // Release only counts
    // Unused means zero or less, so a surplus Release does not make the asset look held.
    EXPECT_TRUE(asset.IsUnused());
}

TEST(AssetCompletion, CompletedRunsOnceAndAThrowingOneIsLoggedAndCleared) {
    slidekit::testing::LogCapture log;
    Asset asset;
    int calls = 0;
    IAsset* seen = nullptr;
    asset.SetCompleted(AssetCompleted::Unique([&](IAsset* a) {
        ++calls;
        seen = a;
        throw std::runtime_error("callback broke");
    }));
    // The exception stays inside Update, and the callback is cleared even though it threw, so the
    // second call finds nothing to run.
    asset.Update();
    asset.Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &asset);
    EXPECT_FALSE(asset.Completed());
    EXPECT_EQ(log->Messages(platform::LogLevel::Error), std::vector<std::string>{"callback broke"});
}

// An asset that finishes when told to: Update keeps Completed until then.
struct SlowAsset : Asset {
    bool done = false;
    bool IsDone() const override { return done; }
};

TEST(AssetCompletion, CompletedWaitsUntilDoneAndStepsReportProgress) {
    SlowAsset asset;
    int calls = 0;
    asset.SetCompleted(AssetCompleted::Unique([&](IAsset*) { ++calls; }));
    EXPECT_TRUE(asset.Update());
    EXPECT_TRUE(asset.MoveNext());
    EXPECT_EQ(calls, 0);
    asset.done = true;
    // The update that first sees the asset done runs the callback and returns false; MoveNext then
    // agrees without running it again.
    EXPECT_FALSE(asset.Update());
    EXPECT_FALSE(asset.MoveNext());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace slidekit::resources
