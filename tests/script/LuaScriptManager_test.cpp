#include "script/LuaScriptManager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/containers/OrderedDictionary.h"
#include "script/EncryptionUtility.h"
#include "script/GlueList.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::script {
namespace {

// A resource store of script assets held in memory; counts the reads.
struct ScriptStore {
    std::map<std::string, std::optional<std::string>> assets;  // none: mapped, but no text asset
    std::map<std::string, int> reads;

    // The asset name and the encrypted text both depend on the manager's own key, so a module is
    // found and decrypted only when the two sides agree on it. Adding a module again replaces its
    // text, which the start-up test relies on.
    void AddModule(const std::string& module, const std::string& source) {
        const auto& key = LuaScriptManager::ScriptKey();
        assets[EncryptionUtility::ScriptAssetName(module, key)] = EncryptionUtility::AESEncrypt(source, key);
    }
    // Stores the text as given, without encrypting it, so a test can plant an asset that fails at
    // a chosen step.
    void AddRaw(const std::string& module, std::optional<std::string> text) {
        assets[EncryptionUtility::ScriptAssetName(module, LuaScriptManager::ScriptKey())] = std::move(text);
    }
    // A module that was never asked for gives 0, because operator[] adds a zero entry.
    int ReadsOf(const std::string& module) {
        return reads[EncryptionUtility::ScriptAssetName(module, LuaScriptManager::ScriptKey())];
    }
};

class LuaScriptManagerTest : public testing::FreshProcessTest {
protected:
    LuaScriptManagerTest() {
        // The loader is set on the class and not on one manager, so managers that a test creates
        // itself use it too.
        LuaScriptManager::SetTextAssetLoader([this](const std::string& name) -> std::optional<std::string> {
            // Counted before the lookup, so a request for an unmapped name counts as well.
            ++store.reads[name];
            auto it = store.assets.find(name);
            // An unmapped name throws, while a mapped one without text returns an empty optional.
            // The manager treats these two failures differently.
            if (it == store.assets.end()) throw core::KeyNotFoundError("asset name '" + name + "' is not mapped");
            return it->second;
        });
    }
    // The loader reads `store`, so it goes first.
    ~LuaScriptManagerTest() override { ResetProcess(); }

    LuaScriptManager& Host() {
        if (!host) host = std::make_unique<LuaScriptManager>();
        return *host;
    }
    // std::get throws when the global is unset or is a float, so a wrong type fails the test
    // instead of reading as 0.
    std::int64_t Global(const std::string& name) {
        return std::get<std::int64_t>(Host().ScriptEnv().Global().Get(name));
    }

    // Declared before `host`, so it is destroyed after it: members go in reverse order.
    ScriptStore store;
    std::unique_ptr<LuaScriptManager> host;
};

TEST_F(LuaScriptManagerTest, RunsMainAndForwardsTheFrameCallsWithMainAsSelf) {
    // Main requires a second module while it loads, so both pass through the loader. `selfIsMain`
    // and `bumps` are assigned without `local`, which makes them globals that the test can read.
    store.AddModule("Main", R"(
        local counter = require 'game.counter'
        Main = { updates = 0, late = 0, down = 0 }
        function Main:Init() selfIsMain = (self == Main) counter.bump() end
        function Main:OnUpdate() self.updates = self.updates + 1 end
        function Main:OnLateUpdate() self.late = self.late + 1 end
        function Main:OnTearDown() self.down = self.down + 1 end
    )");
    store.AddModule("game.counter", "bumps = 0 return { bump = function() bumps = bumps + 1 end }");
    Host().OnInit();
    EXPECT_TRUE(Host().InitComplete());
    EXPECT_EQ(std::get<bool>(Host().ScriptEnv().Global().Get("selfIsMain")), true);
    EXPECT_EQ(Global("bumps"), 1);
    Host().OnUpdate();
    Host().OnUpdate();
    Host().OnLateUpdate();
    Host().OnTearDown();
    auto main = *Host().GetLuaTable("Main");
    EXPECT_EQ(std::get<std::int64_t>(main.Get("updates")), 2);
    EXPECT_EQ(std::get<std::int64_t>(main.Get("late")), 1);
    EXPECT_EQ(std::get<std::int64_t>(main.Get("down")), 1);
    // Module names are cached exactly as require gave them.
    EXPECT_EQ(Host().CachedScripts().count("game.counter"), 1u);
}

TEST_F(LuaScriptManagerTest, AMainWithOnlyInitRunsAndTheFrameCallsDoNothing) {
    // Only Init is defined. The other three hooks are optional, whereas a Main without Init fails
    // in the start-up test.
    store.AddModule("Main", "Main = {} function Main:Init() inited = 1 end");
    Host().OnInit();
    Host().OnUpdate();
    Host().OnLateUpdate();
    Host().OnTearDown();
    EXPECT_EQ(Global("inited"), 1);
}

TEST_F(LuaScriptManagerTest, ASecondLoadComesFromTheCacheWithoutReadingTheAsset) {
    store.AddModule("Main", "Main = {} function Main:Init() end");
    store.AddModule("util", "loads = (loads or 0) + 1 return loads");
    Host().OnInit();
    // Clearing package.loaded makes Lua forget the module, so the second require goes back to the
    // manager, which still has the text.
    Host().ScriptEnv().DoString("require 'util'; package.loaded.util = nil; require 'util'");
    EXPECT_EQ(Global("loads"), 2);  // the chunk ran twice
    EXPECT_EQ(store.ReadsOf("util"), 1);  // but the asset was read and decrypted once
}

TEST_F(LuaScriptManagerTest, MissingAndBrokenScriptAssets) {
    testing::LogCapture log;
    store.AddModule("Main", "Main = {} function Main:Init() end");
    store.AddRaw("notext", std::nullopt);
    store.AddRaw("garbled", std::string("not base64 at all"));
    store.AddRaw("wrongkey", EncryptionUtility::AESEncrypt("return 1", "some other key"));
    Host().OnInit();
    auto& env = Host().ScriptEnv();

    // Mapped but no text asset: the log line, and require reports it not found.
    EXPECT_THROW(env.DoString("require 'notext'"), ScriptError);
    EXPECT_TRUE(log->Contains("不存在这个Lua脚本！！！notext"));

    // Unmapped, undecodable, undecryptable: an error, nothing cached, a later require tries again.
    for (const std::string module : {"unmapped", "garbled", "wrongkey"}) {
        EXPECT_THROW(env.DoString("require '" + module + "'"), ScriptError) << module;
        EXPECT_EQ(Host().CachedScripts().count(module), 0u) << module;
    }
    EXPECT_THROW(env.DoString("require 'wrongkey'"), ScriptError);
    EXPECT_EQ(store.ReadsOf("wrongkey"), 2);
    try {
        env.DoString("require 'unmapped'");
        ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("module 'unmapped' not found: no file 'scripts/unmapped.lua'"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(log->Contains("不存在这个Lua脚本！！！wrongkey"));
}

TEST_F(LuaScriptManagerTest, StartUpFailures) {
    struct Case {
        std::string main;
        std::string mentions;
    } cases[] = {
        {"Game = {}", "Main"},
        {"Main = {}", "Init"},
        {"Main = {} function Main:Init() local t = nil; return t.x end", "scripts/Main.lua:1:"},
        {"Main = {} function Main:Init(", "scripts/Main.lua:1:"},
    };
    for (const auto& c : cases) {
        store.AddModule("Main", c.main);
        LuaScriptManager fresh;
        try {
            fresh.OnInit();
            ADD_FAILURE() << "no error for " << c.main;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    // A runtime error in Init carries the Lua traceback.
    store.AddModule("Main", "Main = {} function Main:Init() error('no level data') end");
    LuaScriptManager fresh;
    try {
        fresh.OnInit();
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("no level data"), std::string::npos);
        EXPECT_NE(e.Traceback().find("scripts/Main.lua:1:"), std::string::npos) << e.Traceback();
    }
}

TEST_F(LuaScriptManagerTest, CallLuaFunctionByDottedName) {
    testing::LogCapture log;
    store.AddModule("Main", R"(
        Main = {} function Main:Init() end
        Game = {}
        function Game.Start(...) calls = (calls or 0) + 1; argc = select('#', ...); first = ...; end
    )");
    Host().OnInit();
    // The first part names a global table and the second a function in it. A third part is
    // ignored, so "Game.Start.Now" still runs Game.Start, and a name without a dot finds nothing.
    struct Case {
        std::string name;
        bool calls;
    } cases[] = {{"Game.Start", true}, {"Game.Start.Now", true}, {"Start", false}, {"Game.Stop", false},
                 {"Nobody.Start", false}};
    // Running total of the calls that should have arrived: 1 after "Game.Start", 2 after
    // "Game.Start.Now", and unchanged by the three names that are not found.
    std::int64_t expected = 0;
    for (const auto& c : cases) {
        Host().CallLuaFunction(c.name, {std::int64_t{7}, std::string("x")});
        if (c.calls) {
            ++expected;
            EXPECT_EQ(Global("calls"), expected) << c.name;
            EXPECT_EQ(Global("argc"), 2) << c.name;  // no owner table added
            EXPECT_EQ(Global("first"), 7) << c.name;
        } else {
            // A name that is not found is logged in full and does not throw, so the loop goes on.
            EXPECT_TRUE(log->Contains("没有找到这个方法" + c.name)) << c.name;
        }
    }
    EXPECT_EQ(Global("calls"), 2);
    // Start exists only as a field of Game, so there is no global table of that name.
    EXPECT_FALSE(Host().GetLuaTable("Start").has_value());
}

}  // namespace
}  // namespace slidekit::script
