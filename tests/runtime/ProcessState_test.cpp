/*
 * Proves that process-wide state does not leak from one game run into the next. One test changes
 * the singletons, pools and static settings one by one and expects ResetProcessState to bring each
 * back. The other makes two complete runs in one process with a module that records what it finds
 * at its start, so the second record must show defaults and no trace of the first run's settings,
 * key or listener.
 */
#include "runtime/ProcessState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>

#include "core/messages/ArgsPool.h"
#include "core/messages/MessageCenter.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleBase.h"
#include "core/modules/ModuleManager.h"
#include "persistence/StringBuilderPool.h"
#include "platform/ApplicationInfo.h"
#include "platform/LogConsole.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/ResourceStore.h"
#include "platform/tween/TweenEngine.h"
#include "runtime/GameRunner.h"
#include "script/EncryptionUtility.h"
#include "script/GamePacker.h"
#include "script/GlueList.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptEnv.h"
#include "solvers/AISystem.h"
#include "solvers/NumberBlockAISystem.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::runtime {
namespace {

class Idle : public core::ModuleBase {};

// A registry with one concrete module, enough for Load to have something to create and for Types()
// to be non-empty.
std::vector<core::TypeInfo> IdleModule() {
    return {core::AbstractType("IModule", "slidekit::core::IModule", true),
            core::ConcreteType<Idle>("Idle", "test::Idle", "ModuleBase", {"IModule"})};
}

// Glue that leaves a visible trace: a script environment that ran it has a global named marker.
void SetMarker(lua_State* L) {
    lua_pushboolean(L, 1);
    lua_setglobal(L, "marker");
}

// Builds a new environment on each call, because the glue list can be observed just by its effect
// on an environment. An unset global is no bool, so the answer is then false.
bool EnvHasMarker() {
    script::ScriptEnv env;
    return std::holds_alternative<bool>(env.Global().Get("marker"));
}

// The log's frame source is read indirectly, by writing a line and looking at the frame stamped on
// it. If nothing was captured the result is the largest 64-bit value, which cannot be mistaken for
// the expected start value 0.
std::uint64_t FrameOfNextLine() {
    testing::LogCapture log;
    platform::Log::Info("probe");
    auto records = log->Records();
    return records.empty() ? ~std::uint64_t{0} : records.back().frame;
}

TEST(ProcessState, EveryPieceOfProcessWideStateIsBackToItsStart) {
    testing::FreshProcess fresh;
    // The atStart probe serves three times: before the change, after it and after the reset. It
    // must therefore have no lasting effect on the state it looks at.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> atStart;
    } cases[] = {
        {"module manager",
         [] {
             // The provider comes first, because Load takes the module types from it.
             core::InstanceFactory::SetRegistryProvider(IdleModule);
             core::ModuleManager::Load();
         },
         [] { return !core::ModuleManager::Loaded(); }},
        {"scenes", [] { platform::SceneObject::Create("left over"); },
         [] { return platform::SceneManager::Instance().ActiveScene().RootCount() == 0; }},
        {"tweens",
         [] {
             platform::TweenSpec spec;
             // The pointer returned by Create is dropped at the end of this statement. The
             // transform stays valid because the active scene keeps the object, as the "scenes"
             // case above also shows.
             spec.target = &platform::SceneObject::Create("mover")->GetTransform();
             spec.duration = 1.0f;
             platform::TweenEngine::Instance().To(spec);
         },
         [] { return platform::TweenEngine::Instance().ActiveCount() == 0; }},
        {"resource store root", [] { platform::ResourceStore::Instance().SetRoot("/elsewhere"); },
         [] { return platform::ResourceStore::Instance().Root().empty(); }},
        {"class registry", [] { core::InstanceFactory::SetRegistryProvider(IdleModule); },
         [] { return core::InstanceFactory::Types().empty(); }},
        {"message listeners",
         [] { core::MessageCenter::AddListener("ping", core::MessageCenter::Listener::Unique([](auto) {})); },
         [] { return !core::MessageCenter::Center().HasEntry("ping"); }},
        {"argument bags", [] { core::ArgsPool::Push(std::make_shared<core::Args>()); },
         [] { return core::ArgsPool::Count() == 0; }},
        {"argument bag limit", [] { core::ArgsPool::MaxCount = 3; },
         [] { return core::ArgsPool::MaxCount == core::ArgsPool::DEFAULT_MAX_COUNT; }},
        {"text builders", [] { persistence::StringBuilders::Push(std::make_shared<persistence::StringBuilder>()); },
         [] { return persistence::StringBuilders::Pool().Count() == 0; }},
        {"glue list", [] { script::AddScriptGlue(SetMarker); }, [] { return !EnvHasMarker(); }},
        {"script key", [] { script::LuaScriptManager::SetScriptKey("another key"); },
         [] { return script::LuaScriptManager::ScriptKey() == script::EncryptionUtility::DEFAULT_128_64STRING_KEY; }},
        {"block solver limits", [] { solvers::AISystem::GetInstance().SetLimits({12}); },
         [] { return solvers::AISystem::GetInstance().Limits().maxBoards == solvers::SlidingBlockLimits{}.maxBoards; }},
        {"tile solver limits", [] { solvers::NumberBlockAISystem::Instance().SetLimits({1, {}}); },
         [] {
             // One field stands for the whole limits object; the change sets it to 1, so it
             // differs from the default.
             return solvers::NumberBlockAISystem::Instance().Limits().maxTableBytes ==
                    solvers::TileSearchLimits{}.maxTableBytes;
         }},
        {"game folders and identity",
         [] {
             platform::ApplicationInfo::SetGameFolder("/games/one");
             platform::ApplicationInfo::Current().version = "2.5.0";
         },
         [] {
             // Looks at more than the change touches directly: the persistent data path has to be
             // empty too.
             const auto& info = platform::ApplicationInfo::Current();
             return info.gameFolder.empty() && info.version == "0.0.0" && info.persistentDataPath.empty();
         }},
        {"screen", [] { platform::Screen().width = 320; }, [] { return platform::Screen().width == 1080; }},
        {"log switch", [] { platform::LogConsole::Instance().SetEnabled(false); },
         [] { return platform::LogConsole::Instance().Enabled(); }},
        {"log frame source", [] { platform::LogConsole::Instance().SetFrameSource([] { return std::uint64_t{42}; }); },
         [] { return FrameOfNextLine() == 0; }},
    };
    for (const auto& c : cases) {
        // An assertion that ends the test, since a case that starts from dirty state could say
        // nothing about the reset.
        ASSERT_TRUE(c.atStart()) << c.what << " is not at its start before the change";
        c.change();
        // Guards against a probe that is true whatever happens; such a case would pass even if the
        // reset did nothing.
        EXPECT_FALSE(c.atStart()) << c.what << ": the change is not seen, so the case proves nothing";
        // Runs after each change, so the next case starts from reset state and not from the sum of
        // the earlier changes.
        ResetProcessState();
        EXPECT_TRUE(c.atStart()) << c.what << " survives the reset";
    }
}

// What a module saw of the process when it started.
struct Seen {
    int starts = 0;
    std::string version;
    std::string identifier;
    std::string scriptKey;
    int earlierListenersCalled = 0;
};
// Lives outside the module because each run creates its own Observer. It is not cleared between
// the runs, so starts goes from 1 to 2 and shows that the second run really started a module.
Seen seen;
int listenerCalls = 0;

class Observer : public core::ModuleBase {
public:
    void OnInit() override {
        ++seen.starts;
        // The order matters here: zero the counter, send the message, and add this module's own
        // listener last. What is counted can then come just from a listener that was there before
        // this start.
        listenerCalls = 0;
        core::MessageCenter::SendMessage("started", core::ArgsPool::Pop());
        seen.earlierListenersCalled = listenerCalls;
        // Left registered on purpose of the check: nothing in this module removes it, so it would
        // answer the second run's message if the state between the runs were kept.
        core::MessageCenter::AddListener("started",
                                         core::MessageCenter::Listener::Unique([](auto) { ++listenerCalls; }));
        const auto& info = platform::ApplicationInfo::Current();
        seen.version = info.version;
        seen.identifier = info.identifier;
        seen.scriptKey = script::LuaScriptManager::ScriptKey();
        ModuleBase::OnInit();
    }
};

std::vector<core::TypeInfo> ObserverModule() {
    return {core::AbstractType("IModule", "slidekit::core::IModule", true),
            core::ConcreteType<Observer>("Observer", "test::Observer", "ModuleBase", {"IModule"})};
}

TEST(ProcessState, ASecondRunInTheSameProcessSeesNothingOfTheFirst) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    testing::TempDir first;
    testing::TempDir second;
    // Gives the first run a version and an identifier that differ from the defaults, so that a
    // leak into the second run can be told apart.
    first.Write(script::PACKED_SETTINGS_FILE, R"({"version": "2.5.0", "identifier": "com.first.game"})");

    RunOptions options;
    options.frames = 5;
    options.registry = ObserverModule;
    options.gameDir = first.Path().string();
    options.scriptKey = "first run's key";
    ASSERT_EQ(RunGame(options).exitCode, 0);
    ASSERT_EQ(seen.starts, 1);
    EXPECT_EQ(seen.version, "2.5.0");
    EXPECT_EQ(seen.identifier, "com.first.game");
    EXPECT_EQ(seen.scriptKey, "first run's key");

    // The second folder has no settings file, so version and identifier must fall back to their
    // defaults. The frame count and the registry stay as set for the first run.
    options.gameDir = second.Path().string();
    // Emptying the optional, as opposed to setting an empty text, means that no key was given, and
    // the default key applies.
    options.scriptKey.reset();
    ASSERT_EQ(RunGame(options).exitCode, 0);
    ASSERT_EQ(seen.starts, 2);
    EXPECT_EQ(seen.version, "0.0.0");
    EXPECT_EQ(seen.identifier, "com.slidekit.game");
    EXPECT_EQ(seen.scriptKey, script::EncryptionUtility::DEFAULT_128_64STRING_KEY);
    EXPECT_EQ(seen.earlierListenersCalled, 0) << "a listener of the first run heard the second";
}

}  // namespace
}  // namespace slidekit::runtime
