// The asset-bundle path as scripts use it: real Lua over a packed game, the engine's frames driving it.
#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
#include "resources/BundleGame.h"
#include "resources/wrap_Resources.h"
#include "support/ScriptFixture.h"

namespace slidekit::resources {
namespace {

// The fixture packs the sample game first, then opens a Lua state holding only the asset loader's
// bindings. The destructor body closes Lua before either member is destroyed, so scripts end while
// the host and its folders still exist.
class AssetLoaderScript : public ::testing::Test {
protected:
    AssetLoaderScript() {
        // The order matters: this only fills the source folder, and Pack turns that folder into
        // the game the loader reads.
        game.WriteSampleBundles();
        game.Pack();
    }
    ~AssetLoaderScript() override { lua.Close(); }
    // Runs the host's frames (which update the loader) until `condition` is true, at most `limit`.
    bool RunUntil(const std::string& condition, int limit = 20) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last: a limit of 20 gives up to 21 checks.
        for (int i = 0; i < limit; ++i) {
            if (Truth(condition)) return true;
            game.host.RunFrame();
        }
        return Truth(condition);
    }
    // Only the boolean true passes. A table, a number or nil turns into other text and counts as
    // false, which is why callers write comparisons such as "seen ~= nil".
    bool Truth(const std::string& expression) { return lua.RunText("return tostring(" + expression + ")") == "true"; }
    std::string Text(const std::string& expression) { return lua.RunText("return tostring(" + expression + ")"); }

    testing::BundleGame game;
    slidekit::testing::ScriptFixture lua{{OpenAssetLoader}};
};

TEST_F(AssetLoaderScript, AScriptLoadsAssetsAndScenesByPathOnceTheLoaderIsReady) {
    lua.Run(R"(
        loader = AssetLoader.New()
        loader:Initialize(function() ready = true end, function(err) failed = err end)
    )");
    EXPECT_FALSE(Truth("loader.ready"));
    ASSERT_TRUE(RunUntil("ready == true")) << Text("failed");
    EXPECT_TRUE(Truth("loader.ready"));

    lua.Run(R"(
        sync = loader:Load("Assets/Text/shared.txt")
        async = loader:LoadAsync("Assets/UI/title.txt", "TextAsset", function(a) seen = a.text end)
        deps = loader:GetAllDependencies("Assets/Levels/level1.json")
        scene = loader:LoadScene("Assets/Scenes/Extra.scene", true, true)
    )");
    EXPECT_EQ(Text("sync.text"), "shared");
    EXPECT_TRUE(Truth("sync.isDone and sync.hasObject and sync.refCount == 1 and sync.error == nil"));
    // The sample lists "ui" as the dependency. The answer names the edition, and hd comes before
    // sd in activeVariants.
    EXPECT_EQ(Text("table.concat(deps, ',')"), "common,ui.hd");
    EXPECT_TRUE(Truth("loader:GetAllDependencies('Assets/none.txt') == nil"));
    ASSERT_TRUE(RunUntil("seen ~= nil and scene.isDone"));
    EXPECT_EQ(Text("seen"), "hd");
    // The number arrives in Lua as a float, since an integer would print as "1".
    EXPECT_EQ(Text("async.progress"), "1.0");
    EXPECT_NE(platform::SceneManager::Instance().GetSceneByName("Extra"), nullptr);

    lua.Run("loader:UnloadScene('Assets/Scenes/Extra.scene'); loader:Unload(sync); loader:Unload(async)");
    game.host.RunFrame();
    game.host.RunFrame();
    EXPECT_EQ(platform::SceneManager::Instance().GetSceneByName("Extra"), nullptr);
    EXPECT_TRUE(Truth("not sync.hasObject and sync.loadState == 0 and async.loadState == 4"));
    lua.Run("loader:Unload(sync)");  // an unloaded handle gives nothing back
}

// Two loads of one path share the asset: each load's onDone runs once, in the
// frame the asset is done, even when the first one raises; a load after it is done runs too.
TEST_F(AssetLoaderScript, EveryOnDoneOfTheSamePathRunsOnce) {
    lua.Run(R"(
        loader = AssetLoader.New()
        loader:Initialize(function() ready = true end, function(err) failed = err end)
    )");
    ASSERT_TRUE(RunUntil("ready == true")) << Text("failed");
    lua.Run(R"(
        calls = {}
        first = loader:LoadAsync("Assets/UI/title.txt", "TextAsset", function(a)
            calls[#calls + 1] = "first " .. a.text
            error("the first one fails")
        end)
        second = loader:LoadAsync("Assets/UI/title.txt", "TextAsset", function(a) calls[#calls + 1] = "second " .. a.text end)
    )");
    ASSERT_TRUE(RunUntil("#calls >= 2"));
    for (int i = 0; i < 3; ++i) game.host.RunFrame();
    EXPECT_EQ(Text("table.concat(calls, ', ')"), "first hd, second hd");
    lua.Run(R"(third = loader:LoadAsync("Assets/UI/title.txt", "TextAsset", function(a) calls[#calls + 1] = "third" end))");
    ASSERT_TRUE(RunUntil("#calls == 3"));
    for (int i = 0; i < 3; ++i) game.host.RunFrame();
    EXPECT_EQ(Text("table.concat(calls, ', ')"), "first hd, second hd, third");
}

TEST_F(AssetLoaderScript, MisuseIsAClearLuaError) {
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"AssetLoader.New():Load('Assets/x.txt', 'Picture')", "argument 3 (type) must be TextAsset, Texture2D"},
        {"AssetLoader.New():Load(5)", "argument 2 (path) must be a string"},
        {"AssetLoader.New():Unload('x')", "argument 2 (asset)"},
        {"AssetLoader.New():LoadScene('a.scene', 'yes', false)", "argument 3 (async) must be a boolean"},
    };
    // The colon call passes the loader itself as argument 1, so the path is argument 2 and the
    // type or async flag argument 3 in the expected texts.
    for (const auto& c : cases) {
        std::string error = lua.ErrorOf(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << ": " << error;
    }
    // Before the manifest is there a load is null, with the system's log line.
    EXPECT_TRUE(Truth("AssetLoader.New():Load('') == nil"));
}

}  // namespace
}  // namespace slidekit::resources
