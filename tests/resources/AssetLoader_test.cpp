/*
 * Drives an asset loader and the bundle loader beneath it over really packed game folders, and
 * checks what a caller can see: objects, reference counts, load states, progress, errors and log
 * lines. The fixture packs a sample game for each test, and Ready then initialises both loaders,
 * so files changed between the two are what the loaders read. Asynchronous work moves on only when
 * frames run, and unloading drops a reference first and removes things in a later update. Folder
 * settings, the scene manager and the content limits are shared by the whole process, so they are
 * reset by the harness or put back by the test.
 */
#include "resources/bundles/AssetLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>

#include "platform/ContentLimits.h"
#include "platform/bundles/AssetBundleWriter.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/StoreAssets.h"
#include "resources/BundleGame.h"
#include "resources/bundles/AssetsManifest.h"
#include "resources/bundles/Bundle.h"
#include "resources/bundles/BundleAsset.h"
#include "resources/bundles/SceneAsset.h"
#include "resources/bundles/Versions.h"
#include "resources/bundles/WebAsset.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

namespace slidekit::resources {
namespace {

namespace fs = std::filesystem;
using platform::TextAsset;
using slidekit::testing::LogCapture;

std::string TextOf(const IAsset& asset) {
    auto text = ObjectAs<TextAsset>(asset);
    return text ? text->text : "<none>";
}

// gtest builds a new fixture for each test, so every test has its own temporary folder and
// loaders. SetUp stops after packing: a test that wants a spoiled or replaced file writes it
// before it calls Ready.
class AssetLoaderGame : public ::testing::Test {
protected:
    void SetUp() override {
        // The sources have to be on disk first, because Pack turns the src folder into the game
        // folder.
        game.WriteSampleBundles();
        game.Pack();
    }
    // Initialize gives "success", the error text, or an empty string when neither callback ran
    // within its 20 frames, so the failure message tells these apart.
    void Ready() { ASSERT_EQ(game.Initialize(), "success"); }
    // Rewrites the asset manifest bundle with `manifest`.
    void ReplaceAssetsManifest(AssetsManifest manifest) const {
        // Works only before Ready, since the manifest is read during initialisation. The file name
        // and the entry name must both be the ones the loader asks for, otherwise the packed
        // manifest stays in use or none is found.
        platform::AssetBundleWriter writer;
        writer.Add(Utility::AssetsManifestAsset, core::DataAssetSerializer::ToText(manifest));
        writer.Write((game.Packaged() / "assetbundlemanifest").string());
    }

    testing::BundleGame game;
};

TEST_F(AssetLoaderGame, InitializeReadsTheManifestAndReleasesIt) {
    Ready();
    ASSERT_TRUE(game.assets.BundleAssets().has_value());
    const auto& paths = *game.assets.BundleAssets();
    // The sample has seven files in its content bundles: two texts in common, three files in
    // levels and a title in each edition of ui. The two titles fall on one path, which leaves six.
    EXPECT_EQ(paths.size(), 6u) << "the two editions of ui share their path";
    EXPECT_EQ(game.assets.BundleOf("Assets/Text/shared.txt"), "common");
    EXPECT_EQ(game.assets.BundleOf("Assets/UI/title.txt"), "ui.hd") << "an edition; loading remaps it";
    // The manifest's own path gets an answer although it is not one of the six mapped paths.
    EXPECT_EQ(game.assets.BundleOf(Utility::AssetsManifestAsset), "assetbundlemanifest");
    EXPECT_FALSE(game.assets.BundleOf("Assets/none.txt").has_value());
    EXPECT_EQ(game.bundles.ActiveVariants(), (std::vector<std::string>{"hd", "sd"}));
    // Initialisation only lets go of the manifest asset. Updates do the actual removal, so two
    // more frames run before the lists are looked at.
    game.Frames(2);
    EXPECT_TRUE(game.assets.Assets().empty()) << "the manifest asset was released";
    EXPECT_TRUE(game.bundles.Bundles().empty()) << "and so was its bundle";
    // level1.json is in levels, whose dependencies are written as common and ui. The second comes
    // back as ui.hd because hd ranks before sd in the active variants.
    EXPECT_EQ(*game.assets.GetAllDependencies("Assets/Levels/level1.json"), (std::vector<std::string>{"common", "ui.hd"}));
    EXPECT_FALSE(game.assets.GetAllDependencies("Assets/none.txt").has_value());
}

TEST_F(AssetLoaderGame, ASyncLoadGivesTheObjectAndASecondLoadTheSameAsset) {
    Ready();
    auto shared = game.assets.Load("Assets/Text/shared.txt", platform::AssetType::Of<TextAsset>());
    ASSERT_NE(dynamic_cast<BundleAsset*>(shared.get()), nullptr);
    // No frame has run since Load, so the bundle was opened and the object read inside that call.
    EXPECT_TRUE(shared->IsDone());
    EXPECT_EQ(shared->Progress(), 1.0f);
    EXPECT_EQ(TextOf(*shared), "shared");
    EXPECT_EQ(shared->RefCount(), 1);

    // Asked again with another type: the same asset, and its object read as that type is null.
    auto again = game.assets.Load("Assets/Text/shared.txt", platform::AssetType::Of<platform::Texture2D>());
    EXPECT_EQ(again, shared);
    // The type is no part of what identifies an asset: the path alone finds it, and each load adds
    // one reference that needs its own Unload.
    EXPECT_EQ(shared->RefCount(), 2);
    EXPECT_EQ(ObjectAs<platform::Texture2D>(*again), nullptr);
    EXPECT_EQ(TextOf(*again), "shared");

    // Both editions have this path. The text "hd" shows that the first active variant decided, as
    // "sd" would be the other file.
    auto variant = game.assets.Load("Assets/UI/title.txt", platform::AssetType::Of<TextAsset>());
    EXPECT_EQ(TextOf(*variant), "hd");
}

// An asynchronous load leaves its bundle (and the bundles it needs) pending; a
// synchronous load of another path in them finishes those at once and gets its object.
TEST_F(AssetLoaderGame, ASyncLoadFinishesABundleThatAnAsyncLoadLeftPending) {
    Ready();
    const auto text = platform::AssetType::Of<TextAsset>();
    auto pending = game.assets.LoadAsync("Assets/Text/shared.txt", text);
    // No frame runs between these two calls and the loop below, so the bundles are still waiting
    // when the synchronous loads arrive. This asset needs levels, common and ui.hd, and the one
    // above needs common alone.
    auto level = game.assets.LoadAsync("Assets/Levels/level1.json", text);
    struct Case {
        const char* path;
        const char* text;
    } cases[] = {
        {"Assets/Text/other.txt", "other"},  // the pending bundle itself
        {"Assets/UI/title.txt", "hd"},       // a pending dependency of levels
    };
    for (const auto& c : cases) {
        auto now = game.assets.Load(c.path, text);
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->IsDone()) << c.path;
        EXPECT_FALSE(now->Error()) << c.path << ": " << *now->Error();
        EXPECT_EQ(TextOf(*now), c.text) << c.path;
        // The first result is still referenced, so this load finds the finished asset rather than
        // going through the pending bundle again.
        EXPECT_EQ(TextOf(*game.assets.Load(c.path, text)), c.text) << c.path << ": a later load";
    }
    // The two early requests must still reach their objects in the normal way after another load
    // has finished their bundles for them.
    game.RunUntilDone(*pending);
    game.RunUntilDone(*level);
    EXPECT_EQ(TextOf(*pending), "shared");
    EXPECT_EQ(TextOf(*level), "[1]");
    // A bundle finished early has to leave both the waiting list and the running list. If it
    // stayed in either, it could be started twice or keep a load slot.
    EXPECT_TRUE(game.bundles.ReadyToLoad().empty());
    EXPECT_TRUE(game.bundles.Loading().empty());
}

TEST_F(AssetLoaderGame, AnAssetIsUnloadedWithItsLastReferenceAndItsBundlesFollow) {
    Ready();
    // Both calls return one shared asset with two references, so the first Unload below must
    // change nothing visible and the second must let it go.
    auto asset = game.assets.LoadAsync("Assets/Levels/level1.json", platform::AssetType::Of<TextAsset>());
    auto other = game.assets.LoadAsync("Assets/Levels/level1.json", platform::AssetType::Of<TextAsset>());
    game.RunUntilDone(*asset);
    // Holding the bundle object keeps it alive after the loader has dropped it. That lets the last
    // check see that its asset bundle was released, not just that the loader's list is empty.
    auto held = std::dynamic_pointer_cast<BundleAssetAsync>(asset)->bundle;
    ASSERT_NE(held, nullptr);
    // levels itself, common and ui.hd.
    EXPECT_EQ(game.bundles.Bundles().size(), 3u);
    game.assets.Unload(asset);
    game.Frame();
    EXPECT_EQ(game.assets.Assets().size(), 1u);
    game.assets.Unload(other);
    EXPECT_EQ(game.assets.Assets().size(), 1u) << "unloaded in the next update";
    game.Frame();
    EXPECT_TRUE(game.assets.Assets().empty());
    EXPECT_EQ(asset->asset(), nullptr);
    EXPECT_EQ(asset->LoadState(), LoadState::Unload);
    // levels was requested first and stands before its dependencies in the bundle list, so the
    // walk that removes it reaches the two it has just released.
    EXPECT_TRUE(game.bundles.Bundles().empty()) << "the bundle and its dependencies went in the same update";
    EXPECT_EQ(held->assetBundle(), nullptr);
}

TEST_F(AssetLoaderGame, AsyncProgressWeighsBundlesAtThreeTenthsAndTheObjectAtSevenTenths) {
    Ready();
    struct Case {
        const char* path;
        size_t dependencies;
        // Bundles make up 0.3 of the progress, shared evenly. For the second case common is at 1
        // while levels and ui.hd are at 0, so the mean is 1/3 and the start is 0.3 * 1/3 = 0.1.
        float atStart;  // common is loaded by the first case when the second starts
    } cases[] = {{"Assets/Text/other.txt", 0, 0.0f}, {"Assets/Levels/level1.json", 2, 0.1f}};
    for (const auto& c : cases) {
        // Nothing is unloaded between the cases. The second one counts on common still being
        // loaded from the first.
        auto asset = game.assets.LoadAsync(c.path, platform::AssetType::Of<TextAsset>());
        auto async = std::dynamic_pointer_cast<BundleAssetAsync>(asset);
        ASSERT_NE(async, nullptr);
        EXPECT_EQ(async->bundle->dependencies.size(), c.dependencies) << c.path;
        EXPECT_EQ(asset->LoadState(), LoadState::LoadAssetBundle);
        EXPECT_FLOAT_EQ(asset->Progress(), c.atStart) << c.path;
        std::vector<float> seen;
        // Progress is recorded after every frame because the value looked for below lasts only
        // part of the load. Ten frames bound the loop if the asset never finishes.
        for (int i = 0; i < 10 && !asset->IsDone(); ++i) {
            game.Frame();
            seen.push_back(asset->Progress());
        }
        ASSERT_TRUE(asset->IsDone()) << c.path;
        EXPECT_EQ(asset->LoadState(), LoadState::Loaded);
        EXPECT_FLOAT_EQ(asset->Progress(), 1.0f);
        // With all bundles at 1 and the object at 0 the sum is 0.3 * 1 + 0.7 * 0 = 0.3. At least
        // one frame must show it, which proves that the object starts only after the bundles.
        EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](float p) { return std::abs(p - 0.3f) < 1e-6f; }), seen.end())
            << c.path << ": bundles done, object still loading";
        EXPECT_NE(TextOf(*asset), "<none>");
    }
}

// A bundle whose progress is set by the test, to check the weighting alone.
class FixedBundle : public Bundle {
public:
    explicit FixedBundle(float p) : p(p) {}
    // Overriding this is enough for the weighting, so no loader, file or frame is needed.
    float Progress() const override { return p; }
    float p;
};

// The result is 0.3 times the mean progress of the bundle and everything it needs, plus 0.7 times
// the object's own progress. For the bundle at 1 with dependencies at 1 and 0.5 and the object at
// 1, the mean is 2.5 / 3, so 0.25 + 0.7 = 0.95.
TEST(BundleProgress, TheWeightingAveragesTheBundleWithItsDependencies) {
    struct Case {
        float bundle;
        std::vector<float> dependencies;
        float own;
        float expected;
    } cases[] = {
        {1.0f, {}, 0.5f, 0.65f},
        {0.5f, {}, 0.0f, 0.15f},
        {1.0f, {0.0f}, 0.0f, 0.15f},
        {1.0f, {1.0f, 0.5f}, 1.0f, 0.95f},
        {0.0f, {0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        FixedBundle bundle(c.bundle);
        for (float d : c.dependencies) bundle.dependencies.push_back(std::make_shared<FixedBundle>(d));
        EXPECT_NEAR(WeightedProgress(bundle, c.own), c.expected, 1e-6f);
    }
    // An indirect dependency counts, and one needed by two others counts once.
    FixedBundle top(1.0f);
    auto shared = std::make_shared<FixedBundle>(0.0f);
    auto left = std::make_shared<FixedBundle>(1.0f);
    auto right = std::make_shared<FixedBundle>(1.0f);
    left->dependencies.push_back(shared);
    right->dependencies.push_back(shared);
    top.dependencies = {left, right};
    // Four distinct bundles count: top, left and right at 1 and shared at 0, so the mean is 3/4
    // and the result 0.225. Counting shared twice would give 0.3 * 3/5 = 0.18, and leaving it out
    // would give 0.3.
    EXPECT_NEAR(WeightedProgress(top, 0.0f), 0.3f * 3.0f / 4.0f, 1e-6f);
}

TEST_F(AssetLoaderGame, PathsInNoBundleArePlainAssetsDoneAtOnceWithNothing) {
    Ready();
    auto plain = game.assets.LoadAsync("Assets/none.txt", platform::AssetType::Of<TextAsset>());
    ASSERT_NE(plain, nullptr);
    // typeid compares the exact class, so an asset of a derived kind would fail here where a
    // dynamic_cast would let it pass.
    EXPECT_EQ(typeid(*plain), typeid(Asset));
    bool completed = false;
    // The callback is attached after the load call has returned and still runs. Completion is
    // announced by an update, which gives the caller time to set it.
    plain->SetCompleted(AssetCompleted::Unique([&](IAsset*) { completed = true; }));
    game.Frame();
    EXPECT_TRUE(completed);
    EXPECT_EQ(plain->asset(), nullptr);
}

TEST_F(AssetLoaderGame, AnUpdatedBundleInTheWritableFolderWins) {
    // The same game with another text in common, packed elsewhere; its bundle is the update.
    game.dir.Write("src2/game.json", "{}");
    game.dir.Write("src2/scripts/Main.lua", "");
    game.dir.Write("src2/bundles/common/Text/shared.txt", "updated");
    // Packing into game2 leaves the game under test as it was, so the old and the new common exist
    // side by side.
    script::PackGame(game.dir / "src2", game.dir / "game2");
    // Where a script's Download saves into the update folder.
    ASSERT_EQ(Versions::UpdateFolder(), game.Updates().string() + "/");
    fs::create_directories(game.Updates());
    // Only common is copied. The checks on levels below can therefore tell a choice made bundle by
    // bundle from one that switches the whole folder.
    fs::copy_file(game.dir / "game2/StreamingAssets/AssetBundles/Linux/common", Versions::UpdateFolder() + "common");

    Ready();
    EXPECT_EQ(game.assets.UpdatePath(), game.Updates().string() + "/");
    auto shared = game.assets.Load("Assets/Text/shared.txt", platform::AssetType::Of<TextAsset>());
    EXPECT_EQ(TextOf(*shared), "updated");
    // A bundle's name is the full path it was loaded from, which shows the folder that won.
    EXPECT_EQ(std::dynamic_pointer_cast<BundleAsset>(shared)->bundle->Name(), game.Updates().string() + "/common");
    auto level = game.assets.Load("Assets/Levels/level1.json", platform::AssetType::Of<TextAsset>());
    // levels has no copy among the updates, so it falls back to the packaged folder, even though
    // common, which it needs, came from the updates.
    EXPECT_EQ(std::dynamic_pointer_cast<BundleAsset>(level)->bundle->Name(), game.Packaged().string() + "/levels");
    EXPECT_EQ(Utility::GetWebUrlFromStreamingAssets("common"), game.Updates().string() + "/common");
    // Without an updated copy the answer is the StreamingAssets folder and the name, with no
    // AssetBundles/Linux part between them.
    EXPECT_EQ(Utility::GetWebUrlFromStreamingAssets("levels"), (game.dir / "game/StreamingAssets").string() + "/levels");
}

TEST_F(AssetLoaderGame, ScenesLoadSingleOrAdditiveAndUnloadWithTheirBundle) {
    Ready();
    auto& scenes = platform::SceneManager::Instance();
    // The first flag asks for an asynchronous load and the second for an additive one. This call
    // is synchronous and single, so the scene is there when it returns.
    auto level = game.assets.LoadScene("Assets/Scenes/Level1.scene", false, false);
    ASSERT_NE(level, nullptr);
    // The scene name is the file name without its folder and extension, and it is what the scene
    // manager is asked for below.
    EXPECT_EQ(std::dynamic_pointer_cast<SceneAsset>(level)->sceneName, "Level1");
    EXPECT_EQ(scenes.ActiveScene().Name(), "Level1");
    EXPECT_EQ(scenes.ActiveScene().RootCount(), 2);
    EXPECT_EQ(scenes.SceneCount(), 1) << "single mode replaced the first scene";

    auto extra = game.assets.LoadScene("Assets/Scenes/Extra.scene", true, true);
    // levels is already loaded for Level1, yet an asynchronous scene still begins in this state
    // and needs frames to move on.
    EXPECT_EQ(extra->LoadState(), LoadState::LoadAssetBundle);
    EXPECT_LE(game.RunUntilDone(*extra), 5);
    EXPECT_EQ(extra->LoadState(), LoadState::Loaded);
    EXPECT_FLOAT_EQ(extra->Progress(), 1.0f);
    ASSERT_NE(scenes.GetSceneByName("Extra"), nullptr);
    EXPECT_EQ(scenes.SceneCount(), 2);
    EXPECT_EQ(scenes.ActiveScene().Name(), "Level1") << "additive keeps the active scene";

    auto twice = game.assets.LoadScene("Assets/Scenes/Extra.scene", true, true);
    EXPECT_NE(twice, extra) << "scenes are not shared between calls";
    // Let go before any frame runs, so this second request must not leave another Extra behind:
    // the scene count below is back at 1 after one UnloadScene.
    game.assets.Unload(twice);

    game.assets.UnloadScene("Assets/Scenes/Extra.scene");
    game.Frame();
    EXPECT_EQ(scenes.GetSceneByName("Extra"), nullptr);
    EXPECT_EQ(scenes.SceneCount(), 1);
    game.assets.UnloadScene("Assets/Scenes/Level1.scene");
    // Updates do the unloading, and two of them leave time for the scene to go and for its bundles
    // to follow.
    game.Frame();
    game.Frame();
    EXPECT_TRUE(game.bundles.Bundles().empty()) << "the scene bundles were given back";
    game.assets.UnloadScene("Assets/Scenes/None.scene");  // nothing happens
}

TEST_F(AssetLoaderGame, AScenePathInNoBundleLoadsFromTheGameFolder) {
    // Written straight into the packed folder after SetUp, so no manifest knows the path.
    game.dir.Write("game/Scenes/Menu.scene", R"({"objects": [{"name": "Menu"}]})");
    Ready();
    auto menu = game.assets.LoadScene("Scenes/Menu.scene", true, true);
    // With no bundle to wait for, the LoadAssetBundle state is skipped.
    EXPECT_EQ(menu->LoadState(), LoadState::LoadAsset);
    game.RunUntilDone(*menu);
    EXPECT_NE(platform::SceneManager::Instance().GetSceneByName("Menu"), nullptr);
}

TEST_F(AssetLoaderGame, EveryErrorHasItsText) {
    Ready();
    // Captured only after Ready, because the list of errors is compared as a whole and must hold
    // nothing but the two lines below.
    LogCapture log;
    EXPECT_EQ(game.assets.Load("", platform::AssetType::Any()), nullptr);
    EXPECT_EQ(game.assets.LoadAsync("", platform::AssetType::Any()), nullptr);
    EXPECT_EQ(log->Messages(platform::LogLevel::Error), (std::vector<std::string>{"invalid path", "invalid path"}));

    // A corrupt bundle: the asynchronous asset ends without an asset bundle.
    { std::ofstream(game.Packaged() / "common") << "not a zip"; }
    // Spoiling the file after Ready works because initialisation opened only the manifest bundles.
    // common is opened for the first time by this load.
    auto corrupt = game.assets.LoadAsync("Assets/Text/shared.txt", platform::AssetType::Of<TextAsset>());
    game.RunUntilDone(*corrupt);
    ASSERT_TRUE(corrupt->IsDone());
    ASSERT_TRUE(corrupt->Error().has_value());
    EXPECT_EQ(*corrupt->Error(), "assetBundle == null");
    EXPECT_EQ(corrupt->asset(), nullptr);

    // Synchronously the bundle carries the error, and the asset is done with nothing.
    auto sync = game.assets.Load("Assets/Text/other.txt", platform::AssetType::Of<TextAsset>());
    auto bundle = std::dynamic_pointer_cast<BundleAsset>(sync)->bundle;
    // The earlier asset still references the failed bundle, so a load of another path in common
    // gets that same bundle with its error instead of a new try at the file.
    EXPECT_EQ(bundle, std::dynamic_pointer_cast<BundleAsset>(corrupt)->bundle) << "the same path";
    EXPECT_EQ(sync->asset(), nullptr);

    // A dependency's error ends an asset at once.
    fs::remove(game.Packaged() / "common");
    // The loaders of the fixture still hold the failed common and would hand it out again. New
    // ones have to look at the disk, where the file is now missing.
    BundleLoader freshBundles;
    AssetLoader freshAssets;
    std::string outcome;
    // There is no error callback, so a failed initialisation leaves outcome empty and is caught by
    // the check after the loop.
    freshAssets.Initialize(core::Action::Unique([&] { outcome = "success"; }), nullptr, &freshBundles);
    for (int i = 0; i < 10 && outcome.empty(); ++i) {
        // Frames of the fixture update its own loaders only, so these new ones are driven by hand
        // in the same order: host first, then update.
        game.host.RunFrame();
        freshAssets.Update();
    }
    ASSERT_EQ(outcome, "success");
    auto levelSync = freshAssets.Load("Assets/Levels/level1.json", platform::AssetType::Of<TextAsset>());
    auto levelBundle = std::dynamic_pointer_cast<BundleAsset>(levelSync)->bundle;
    // The file of levels is intact. The error sits on its first dependency, common, and is reached
    // through it.
    ASSERT_TRUE(levelBundle->dependencies.at(0)->Error().has_value());
    EXPECT_EQ(*levelBundle->dependencies[0]->Error(), game.Packaged().string() + "/common LoadFromFile failed.");
    auto scene = freshAssets.LoadScene("Assets/Scenes/Extra.scene", true, true);
    EXPECT_TRUE(scene->IsDone()) << "a failed dependency ends the scene at once";
    EXPECT_EQ(platform::SceneManager::Instance().GetSceneByName("Extra"), nullptr);
}

TEST_F(AssetLoaderGame, AManifestOfAnotherKindIsAnError) {
    platform::AssetBundleWriter writer;
    // The bundle opens and the entry is found, but its text describes another type, so only the
    // last step, reading it as an asset manifest, gives null.
    writer.Add(Utility::AssetsManifestAsset, R"({"type": "AssetsNameMapping", "mapping": {"_keys": [], "_values": []}})");
    writer.Write((game.Packaged() / "assetbundlemanifest").string());
    EXPECT_EQ(game.Initialize(), "manifest == null");
    game.Frames(2);
    EXPECT_TRUE(game.assets.Assets().empty()) << "released on the error path as well";
    EXPECT_TRUE(game.bundles.Bundles().empty());
    // Still without a value, which differs from an empty map: no manifest was ever accepted.
    EXPECT_FALSE(game.assets.BundleAssets().has_value());
}

TEST_F(AssetLoaderGame, ManifestEntriesThatStepOutOrPointNowhereAreSkipped) {
    AssetsManifest manifest;
    manifest.bundles = {"common", "../outside", ""};
    manifest.dirs = {"Assets/Text", "../Secret", "/abs"};
    // The second number picks a bundle and the third a folder. Entries 1 and 2 use the folders
    // "../Secret" and "/abs", entry 3 the bundle "../outside", entry 4 a bundle index of 7 where
    // there are three, entry 5 a folder index of -1, and entry 6 steps out through its file name.
    // Entries 0 and 7 are kept.
    manifest.assets = {{-1, 0, 0, "shared.txt"}, {-1, 0, 1, "key.txt"},   {-1, 0, 2, "abs.txt"},
                       {-1, 1, 0, "evil.txt"},   {-1, 7, 0, "far.txt"},   {-1, 0, -1, "neg.txt"},
                       {-1, 0, 0, "../up.txt"},  {-1, 2, 0, "nobundle.txt"}};
    ReplaceAssetsManifest(manifest);
    // Set up before Ready, since the skipped entries are logged while the manifest is read.
    LogCapture log;
    Ready();
    std::vector<std::string> kept;
    for (const auto& [path, index] : *game.assets.BundleAssets()) kept.push_back(path);
    // The paths come out sorted, so nobundle.txt stands first although it is the last entry of the
    // manifest.
    EXPECT_EQ(kept, (std::vector<std::string>{"Assets/Text/nobundle.txt", "Assets/Text/shared.txt"}));
    auto errors = log->Messages(platform::LogLevel::Error);
    // One line per skipped entry, beginning with its index in the manifest. The search must match
    // at position 0, so an index mentioned later in a line does not count.
    for (const char* skipped : {"assets[1]", "assets[2]", "assets[3]", "assets[4]", "assets[5]", "assets[6]"})
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](auto& e) { return e.find(std::string("asset manifest: ") + skipped) == 0; }),
                  1)
            << skipped;
    EXPECT_EQ(TextOf(*game.assets.Load("Assets/Text/shared.txt", platform::AssetType::Of<TextAsset>())), "shared");

    // A bundle the loader refuses leaves the asynchronous asset without one: it ends with the error.
    auto orphan = game.assets.LoadAsync("Assets/Text/nobundle.txt", platform::AssetType::Of<TextAsset>());
    // Done without a frame. The empty bundle name got through the manifest check and is refused
    // only when the bundle is asked for.
    EXPECT_TRUE(orphan->IsDone());
    ASSERT_TRUE(orphan->Error().has_value());
    EXPECT_EQ(*orphan->Error(), "assetBundle == null");
    EXPECT_TRUE(log->Contains("assetBundleName == null"));
}

TEST_F(AssetLoaderGame, BundleModeOffSucceedsAtOnceAndLoadsNothing) {
    // Read during Initialize, so it is set before the call. The setting is static, and the harness
    // calls Utility::Reset before and after each game.
    Utility::assetBundleMode = false;
    bool ok = false;
    game.assets.Initialize(core::Action::Unique([&] { ok = true; }), nullptr, &game.bundles);
    // The callback ran inside Initialize, as no frame has passed.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(game.bundles.Bundles().empty());
    EXPECT_FALSE(game.assets.BundleAssets().has_value());
    EXPECT_EQ(Utility::dataPath, (game.dir / "game/StreamingAssets").string());
    auto plain = game.assets.Load("Assets/Text/shared.txt", platform::AssetType::Of<TextAsset>());
    // The packed game does have this path in common, but with bundle mode off no manifest is read
    // and the path counts as belonging to no bundle.
    EXPECT_EQ(typeid(*plain), typeid(Asset));
}

// Builds a silent WAV file in memory: PCM, one channel, 16 bits, 8000 samples a second. A frame is
// therefore two bytes, and 800 frames last 0.1 seconds.
std::string Wav(int frames) {
    // Appends the lowest n bytes of v, least significant first, as RIFF wants them. 8000 is
    // 0x1F40, so with n = 4 it becomes 40 1F 00 00.
    auto le = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    std::string s = "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining headers plus
    // the samples, so 36 + 1600 = 1636 for 800 frames.
    le(s, 36 + static_cast<std::uint32_t>(frames * 2), 4);
    s += "WAVEfmt ";
    // The format chunk in file order: its size 16, format 1 for PCM, 1 channel, 8000 samples a
    // second, 8000 * 2 = 16000 bytes a second, 2 bytes a frame, 16 bits a sample.
    for (auto [v, n] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {8000u, 4}, {16000u, 4}, {2u, 2}, {16u, 2}}) le(s, v, n);
    s += "data";
    le(s, static_cast<std::uint32_t>(frames * 2), 4);
    s.append(static_cast<size_t>(frames * 2), '\0');
    return s;
}

TEST_F(AssetLoaderGame, UrlsAreDownloadedIntoTheKindAsked) {
    Ready();
    game.dir.Write("web/note.txt", "note");
    game.dir.Write("web/blob.bin", std::string("\x01\x02\x03", 3));
    game.dir.Write("web/beep.wav", Wav(800));
    // A file URL takes the download path of the loader without needing a server.
    const std::string web = "file://" + (game.dir / "web").string() + "/";
    auto text = game.assets.LoadAsync(web + "note.txt", platform::AssetType::Of<TextAsset>());
    auto bytes = game.assets.LoadAsync(web + "blob.bin", platform::AssetType::Any());
    auto clip = game.assets.LoadAsync(web + "beep.wav", platform::AssetType::Of<platform::AudioClip>());
    // The query makes this a different path from note.txt above, so one shared asset cannot answer
    // both loads.
    auto notPng = game.assets.LoadAsync(web + "note.txt?as-texture", platform::AssetType::Of<platform::Texture2D>());
    auto missing = game.assets.LoadAsync(web + "missing.txt", platform::AssetType::Of<TextAsset>());
    ASSERT_NE(dynamic_cast<WebAsset*>(text.get()), nullptr);
    game.Frame();
    EXPECT_EQ(text->Text(), "note");
    // Downloaded text is given through Text() and makes no object, so asset() stays null even
    // after success.
    EXPECT_EQ(text->asset(), nullptr);
    EXPECT_EQ(bytes->Bytes(), (std::vector<std::uint8_t>{1, 2, 3}));
    auto audio = ObjectAs<platform::AudioClip>(*clip);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->samples, 4800) << "800 samples at 8 kHz, at the mixer's 48 kHz";
    EXPECT_TRUE(notPng->IsDone());
    EXPECT_TRUE(notPng->Error().has_value()) << "a file that cannot be read";
    EXPECT_TRUE(missing->IsDone());
    ASSERT_TRUE(missing->Error().has_value());
    EXPECT_EQ(missing->Progress(), 1.0f);

    auto kept = audio;
    game.assets.Unload(clip);
    game.Frame();
    // The pointer held here keeps the C++ object alive but not its content: the download owns the
    // clip it made and destroys it when it is unloaded.
    EXPECT_TRUE(kept->IsDestroyed()) << "an unloaded download destroys what it made";
    EXPECT_FALSE(clip->Text().has_value());
}

// What a server the game does not control can send instead of an asset: each
// load fails with an error naming its URL, and the game goes on.
TEST_F(AssetLoaderGame, AUrlAssetFromAHostileServerFailsWithAnErrorNamingIt) {
    Ready();
    using Faults = slidekit::testing::HttpTestServer::Faults;
    slidekit::testing::HttpTestServer server;
    auto& limits = platform::ContentLimits::Current();
    // limits is a reference to settings shared by the whole process, so the old values are copied
    // here and put back by the last statement of the test.
    const auto savedLimits = limits;
    // 64 * 1024 = 65536, the number the error text names. The body of 100000 bytes and the endless
    // one both pass it.
    limits.webAssetBytes = 64 * 1024;
    // Well below the 10 seconds that the silent server waits, so the stall limit ends that case
    // and not the delay.
    limits.webAssetStallSeconds = 1;
    struct Case {
        const char* name;
        std::size_t size;
        Faults faults;
        const char* errorPart;
    } cases[] = {
        {"an endless body", 10, {.omitContentLength = true, .endless = true}, "longer than 65536 bytes"},
        {"a body over the limit", 100000, {}, "longer than 65536 bytes"},
        {"a server that goes silent", 10, {.delayBodyMs = 10000}, "too slow"},
        {"no content", 10, {.status = 204}, "HTTP status 204"},
        {"not modified", 10, {.status = 304}, "HTTP status 304"},
        {"a redirect without a location", 10, {.status = 302}, "HTTP status 302"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, /case0.txt, /case1.txt and so on, so no load can be answered
        // by the asset of an earlier case.
        const std::string path = "/case" + std::to_string(index++) + ".txt";
        server.Serve(path, std::string(c.size, 'a'));
        server.SetFaults("GET", c.faults);
        const std::string url = server.Url(path);
        auto asset = game.assets.LoadAsync(url, platform::AssetType::Of<TextAsset>());
        // The server runs in real time, so the wait is bounded by the clock and not by a number of
        // frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!asset->IsDone() && std::chrono::steady_clock::now() < deadline) {
            game.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(asset->IsDone());
        ASSERT_TRUE(asset->Error().has_value());
        EXPECT_NE(asset->Error()->find(url), std::string::npos) << *asset->Error();
        EXPECT_NE(asset->Error()->find(c.errorPart), std::string::npos) << *asset->Error();
        // The part of the body that did arrive is not handed out.
        EXPECT_FALSE(asset->Text().has_value());
        game.assets.Unload(asset);
    }
    // The faults were set for GET requests as a whole and not for one path, so they must go before
    // the good request can succeed.
    server.ClearFaults();
    server.Serve("/fine.txt", "fine");
    auto fine = game.assets.LoadAsync(server.Url("/fine.txt"), platform::AssetType::Of<TextAsset>());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fine->IsDone() && std::chrono::steady_clock::now() < deadline) game.Frame();
    EXPECT_EQ(fine->Text(), "fine") << fine->Error().value_or("");
    limits = savedLimits;
}

TEST(AssetLoaderUtility, PathsAreBuiltFromTheFoldersAndThePlatform) {
    // Only constructed, never packed. The constructor points the writable data folder at data, and
    // the paths below are built from that.
    testing::BundleGame game;
    const std::string data = (game.dir / "data").string();
    EXPECT_EQ(Utility::GetPlatform(), "Linux");
    EXPECT_EQ(Utility::updatePath(), data + "/AssetBundles/Linux/");
    EXPECT_EQ(Utility::GetRelativePath4Update("ui"), data + "/AssetBundles/Linux/ui");
    Utility::dataPath = "http://cdn.example/game";
    EXPECT_EQ(Utility::GetWebUrlFromDataPath("ui"), "http://cdn.example/game/AssetBundles/Linux/ui");
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    } combine[] = {{"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "/b"}, {"", "b", "b"}};
    // The parts are joined by exactly one slash, an absolute second part replaces the first, and
    // an empty first part adds nothing.
    for (const auto& c : combine) EXPECT_EQ(Utility::Combine(c.a, c.b), c.expected);

    // The delegate is asked again on every call, so the path changes at once without a new
    // initialisation.
    Utility::getPlatformDelegate = [] { return std::optional<std::string>("Android"); };
    EXPECT_EQ(Utility::updatePath(), data + "/AssetBundles/Android/");
    Utility::getPlatformDelegate = [] { return std::optional<std::string>(); };
    // A delegate that gives no platform does not fall back to Linux. Both kinds of path throw
    // instead of being built with a gap.
    EXPECT_THROW(Utility::updatePath(), std::invalid_argument);
    EXPECT_THROW(Utility::GetWebUrlFromDataPath("ui"), std::invalid_argument);
}

}  // namespace
}  // namespace slidekit::resources
