/*
 * Checks how a name becomes a stored object: the name goes through the mapping to a store path,
 * and the store loads a file of the wanted type from there. Most tests share one setup, a
 * temporary store whose mapping is already loaded, and write their files afterwards, since files
 * are looked up only at load time. Synchronous loads answer at once, while asynchronous loads and
 * instantiation need host frames, which the tests run until a condition holds. The last tests
 * cover loading the mapping itself, which has to succeed before names can be resolved.
 */
#include "resources/ResourcesManager.h"

#include <gtest/gtest.h>

#include "core/containers/OrderedDictionary.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/StoreAssets.h"
#include "resources/GameResources.h"
#include "support/LogCapture.h"

namespace slidekit::resources {
namespace {

using platform::SceneObject;
using platform::TextAsset;

// Store files here end in .txt whatever the mapped kind, so a single TextAsset load can test each
// path rule. The prefix is removed even in the middle of a path, and ".txt" inside a folder name:
// "Assets/Resources/a.txtb/c.png" loses the prefix, ".txt" and ".png" and becomes "ab/c", found on
// disk as "ab/c.txt".
TEST(ResourcesManagerPaths, MappedPathsLoseTheirExtensionsAndPrefix) {
    struct Case {
        const char* mapped;
        const char* storeFile;  // where the file must sit for the load to find it
    } cases[] = {
        {"Assets/Resources/UI/icon.png", "UI/icon.txt"},
        {"Assets/Resources/a.txtb/c.png", "ab/c.txt"},
        {"Lua/Main.lua.txt", "Lua/Main.lua.txt"},
        {"Assets/Resources/Data/level.asset.txt", "Data/level.txt"},
        {"Assets/Resources/Movies/intro.mp4", "Movies/intro.txt"},
        {"Assets/Resources/UI/Panel.prefab", "UI/Panel.txt"},
        {"Sub/Assets/Resources/x.jpg", "Sub/x.txt"},
        {"Assets/Resources/Sound/a.mp3", "Sound/a.txt"},
        // The other sound kinds lose their extension at the end only.
        {"Assets/Resources/Sound/b.wav", "Sound/b.txt"},
        {"Assets/Resources/Sound/c.flac", "Sound/c.txt"},
        {"Assets/Resources/d.ogg/e.ogg", "d.ogg/e.txt"},
        {"Assets/Resources/UI/panel9.sprite", "UI/panel9.txt"},  // every other kind the store reads, likewise
        {"Assets/Resources/Anim/walk.anim", "Anim/walk.txt"},
        {"Assets/Resources/Anim/hero.controller", "Anim/hero.txt"},
        {"Assets/Resources/Fonts/title.TTF", "Fonts/title.txt"},
        {"Assets/Resources/Data/levels.json", "Data/levels.txt"},
        {"Assets/Resources/Data/raw.psd", "Data/raw.psd.txt"},  // a kind the store does not read keeps it
        // One extension after the other: removing ".txt" first leaves ".asset" to remove.
        {"Assets/Resources/Data/b.as.txtset", "Data/b.txt"},
    };
    // Names are "n" plus the case index, so the checks on "n1" and "n2" below depend on the order
    // of the table.
    std::vector<std::pair<std::string, std::string>> mapping;
    for (size_t i = 0; i < std::size(cases); ++i) mapping.emplace_back("n" + std::to_string(i), cases[i].mapped);
    testing::GameResources game(mapping);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The file holds its own mapped path as text, so a load that picked up another case's file
        // would fail the comparison.
        game.Write(cases[i].storeFile, cases[i].mapped);
        auto asset = game.manager.LoadSync<TextAsset>("n" + std::to_string(i));
        auto text = std::dynamic_pointer_cast<TextAsset>(asset->asset());
        ASSERT_NE(text, nullptr) << cases[i].mapped;
        EXPECT_EQ(text->text, cases[i].mapped);
    }
    // These look at the computed path directly. "Lua/Main.lua.txt" loses only ".txt", as ".lua" is
    // not an extension that gets removed.
    EXPECT_EQ(game.manager.StorePathOf("n1"), "ab/c");
    EXPECT_EQ(game.manager.StorePathOf("n2"), "Lua/Main.lua");
}

// GoogleTest builds a new fixture for each test, so loads in one test leave nothing in the store
// or manager of the next.
class ResourcesManagerLoads : public ::testing::Test {
protected:
    // "Gone" is mapped but SetUp writes no file for it, which separates a missing file from a
    // missing name.
    testing::GameResources game{{{"Panel", "Assets/Resources/UI/Panel.prefab"},
                                 {"Hello", "Assets/Resources/Text/hello.txt"},
                                 {"Gone", "Assets/Resources/Text/gone.txt"},
                                 {"Clip", "Assets/Resources/Anim/clip.anim"}}};
    void SetUp() override {
        game.Write("UI/Panel.prefab", R"({"name": "Panel", "children": [{"name": "@Close"}]})");
        game.Write("Text/hello.txt", "hello");
        game.Write("Anim/clip.anim", R"({"length": 2})");
    }
};

TEST_F(ResourcesManagerLoads, EachSyncLoadIsANewAssetOverTheSameObject) {
    auto first = game.manager.LoadSync<TextAsset>("Hello");
    auto second = game.manager.LoadSync<TextAsset>("Hello");
    // The wrappers differ but the object inside is shared, so a change made through one is seen
    // through the other. A wrapper from a synchronous load starts with no references, no name and
    // the Init state, even though its object is already there.
    ASSERT_NE(first, second);
    ASSERT_NE(first->asset(), nullptr);
    EXPECT_EQ(first->asset(), second->asset());
    EXPECT_EQ(first->RefCount(), 0);
    EXPECT_EQ(first->LoadState(), LoadState::Init);
    EXPECT_FALSE(first->Name().has_value());
    EXPECT_TRUE(first->AssetType() == platform::AssetType::Of<TextAsset>());
}

TEST_F(ResourcesManagerLoads, ANameMappedToAClipFileGivesTheClip) {
    auto clip = std::dynamic_pointer_cast<platform::AnimationClip>(
        game.manager.LoadSync<platform::AnimationClip>("Clip")->asset());
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
}

// Three ways to find nothing: "Gone" has no file, "Panel" is a prefab and not text, and "Clip" is
// an animation and not a scene object. Callers must check the inner object, since the wrapper
// itself is not null.
TEST_F(ResourcesManagerLoads, NothingOfTheTypeGivesAnAssetHoldingNull) {
    for (auto asset : {game.manager.LoadSync<TextAsset>("Gone"), game.manager.LoadSync<TextAsset>("Panel"),
                       game.manager.LoadSync<SceneObject>("Clip")}) {
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->asset(), nullptr);
    }
}

TEST_F(ResourcesManagerLoads, UnmappedNamesAreKeyErrors) {
    EXPECT_THROW(game.manager.LoadSync<TextAsset>("Nope"), core::KeyNotFoundError);
    // The asynchronous call does not throw. Its task has already failed when it is returned,
    // before a frame runs, and the error comes out when Result is read.
    auto task = game.manager.LoadAsync<TextAsset>("Nope");
    ASSERT_EQ(task.Status(), core::TaskStatus::Failed);
    EXPECT_THROW(task.Result(), core::KeyNotFoundError);
}

TEST_F(ResourcesManagerLoads, AsyncLoadCompletesOnALaterFrame) {
    game.host.RunFrame();
    auto task = game.manager.LoadAsync<TextAsset>("Hello");
    EXPECT_EQ(task.Status(), core::TaskStatus::Pending);
    // The frame limit in RunUntil makes a load that never finishes fail the test and not hang it.
    int frames = game.RunUntil([&] { return task.Status() != core::TaskStatus::Pending; });
    EXPECT_GE(frames, 1);
    auto asset = task.Result();
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->asset(), game.manager.LoadSync<TextAsset>("Hello")->asset());

    // A mapped name without a file still completes the task, with a wrapper around null, unlike an
    // unmapped name, which fails it.
    auto missing = game.manager.LoadAsync<TextAsset>("Gone");
    game.RunUntil([&] { return missing.Status() != core::TaskStatus::Pending; });
    ASSERT_NE(missing.Result(), nullptr);
    EXPECT_EQ(missing.Result()->asset(), nullptr);
}

TEST_F(ResourcesManagerLoads, InstantiateWithCallbackHandsOverACopy) {
    std::vector<SceneObject*> received;
    auto callback = core::Callback<void(SceneObject*)>::Unique([&](SceneObject* o) { received.push_back(o); });
    game.manager.InstantiateSceneObjectWithCallback("Panel", callback);
    EXPECT_TRUE(received.empty());  // returns at once
    game.RunUntil([&] { return !received.empty(); });
    ASSERT_EQ(received.size(), 1u);
    ASSERT_NE(received[0], nullptr);
    EXPECT_EQ(received[0]->Name(), "Panel(Clone)");
    // The copy is already placed in a scene when the callback receives it.
    EXPECT_NE(received[0]->GetScene(), nullptr);

    // A non-template object is not copied: the callback gets null.
    game.manager.InstantiateSceneObjectWithCallback("Hello", callback);
    // Waiting for the size, not for a non-null entry, matters here because the second call
    // delivers null.
    game.RunUntil([&] { return received.size() == 2; });
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1], nullptr);
}

TEST_F(ResourcesManagerLoads, InstantiateWithCallbackFailuresAreLoggedAndNotCalledBack) {
    slidekit::testing::LogCapture log;
    int calls = 0;
    auto callback = core::Callback<void(SceneObject*)>::Unique([&](SceneObject*) { ++calls; });
    // The empty name is reported as a warning during the call itself, so no frame is needed before
    // the check.
    game.manager.InstantiateSceneObjectWithCallback("", callback);
    EXPECT_EQ(log->Messages(platform::LogLevel::Warning),
              std::vector<std::string>{"尝试实例化一个名字为空的sceneObject！！！"});
    // Both an unmapped name and a mapped name without a file end as errors. This differs from
    // "Hello" in the test above, where an object was found but could not be copied and the
    // callback still ran with null.
    game.manager.InstantiateSceneObjectWithCallback("Nope", callback);
    game.manager.InstantiateSceneObjectWithCallback("Gone", callback);
    game.RunUntil([&] { return log->Messages(platform::LogLevel::Error).size() >= 2; }, 20);
    // Checked only after the frames have run, so a late callback would be counted too.
    EXPECT_EQ(calls, 0);
    auto errors = log->Messages(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // Finding the prefix at position 0 means the message starts with it; the rest of the text is
    // left open.
    for (auto& e : errors) EXPECT_EQ(e.rfind("Unhandled asynchronous error", 0), 0u) << e;
}

// The first case has no mapping file at all. The second has one under the right name but as .txt,
// so the store finds text where a data asset is needed.
TEST(ResourcesManagerStart, MissingOrWrongMappingAssetIsANullReference) {
    struct Case {
        const char* file;
        const char* content;
    } cases[] = {
        {nullptr, nullptr},
        {"GameSetting/AssetsNameMapping.txt", "not a data asset"},
    };
    for (const auto& c : cases) {
        slidekit::testing::TempDir dir;
        // Creates the Resources folder, so that in the first case the root exists and only the
        // mapping is absent.
        dir.Write("Resources/keep.txt", "");
        if (c.file) dir.Write(std::string("Resources/") + c.file, c.content);
        platform::ResourceStore store((dir.Path() / "Resources").string());
        ResourcesManager manager;
        manager.SetStore(&store);
        EXPECT_THROW(manager.OnLoad(), NullReferenceError);
        // A failed OnLoad must leave the load step incomplete, so that nothing waiting on it goes
        // ahead without a mapping.
        EXPECT_FALSE(manager.LoadComplete());
    }
}

TEST(ResourcesManagerStart, LoadingTheMappingCompletesTheLoadStep) {
    testing::GameResources game(std::vector<std::pair<std::string, std::string>>{{"A", "Assets/Resources/a.txt"}});
    EXPECT_TRUE(game.manager.LoadComplete());
    EXPECT_EQ(game.manager.Priority(), -100);
    EXPECT_EQ(game.manager.StorePathOf("A"), "a");
}

}  // namespace
}  // namespace slidekit::resources
