/*
 * Runs the module system from start-up to tear-down with thirteen recording modules supplied
 * through InstanceFactory. EngineHost drives frames into GameLauncher, which passes them on to the
 * static ModuleManager, and each module notes its calls with the frame number in a shared journal.
 * Start-up is spread over frames, first loads and then inits, and ticks reach the modules only
 * once it has finished. The tests read the journal and the log to check order and timing. The
 * lookup tests leave out the host and call ModuleManager directly.
 */
#include "core/modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/modules/GameLauncher.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleBase.h"
#include "platform/EngineHost.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::core {
namespace {

// What every recording module saw, as "Name.Call@frame".
std::vector<std::string>& Journal() {
    // The factory creates the modules, so they have no link to the fixture and write to this
    // shared list instead. It outlives each test, which is why SetUp has to clear it.
    static std::vector<std::string> journal;
    return journal;
}

void Note(const std::string& name, const char* call) {
    Journal().push_back(name + "." + call + "@" + std::to_string(platform::Clock().frameCount));
}

// Not derived from IModule, so a lookup by this interface has to find it by the object's real
// type. Comparing the result with an IModule pointer needs a dynamic_cast across the two bases.
class IProbe {
public:
    virtual ~IProbe() = default;
};

// The Id makes every instantiation a class of its own, so one template can supply thirteen
// separate registry entries.
template <int Id, int Prio>
class Recorder : public ModuleBase, public IProbe {
public:
    static std::string Name() { return "M" + std::to_string(Id); }
    std::int32_t Priority() const override { return Prio; }
    // The note is written before the base call, so the journal shows when the call arrived
    // whatever the base then does.
    void OnLoad() override {
        Note(Name(), "OnLoad");
        ModuleBase::OnLoad();
    }
    void OnInit() override {
        Note(Name(), "OnInit");
        ModuleBase::OnInit();
    }
    void OnUpdate() override { Note(Name(), "OnUpdate"); }
    void OnLateUpdate() override { Note(Name(), "OnLateUpdate"); }
    void OnFixedUpdate() override { Note(Name(), "OnFixedUpdate"); }
    void OnTearDown() override { Note(Name(), "OnTearDown"); }
};

// Registry of thirteen modules with the system's priorities: registry order
// 0..12, where M3 and M9 come first (-100) and M6 last (100).
template <int Id, int Prio>
TypeInfo Entry() {
    return ConcreteType<Recorder<Id, Prio>>(Recorder<Id, Prio>::Name(), "test::" + Recorder<Id, Prio>::Name(),
                                            "ModuleBase", {"IModule", "IProbe"});
}

// The two abstract entries describe the interface and the base class that the modules name. They
// are never started themselves, so they are missing from the start order.
std::vector<TypeInfo> ThirteenModules() {
    return {
        AbstractType("IModule", "slidekit::core::IModule", true),
        AbstractType("ModuleBase", "slidekit::core::ModuleBase", false, "", {"IModule"}),
        Entry<0, 0>(),  Entry<1, 0>(),  Entry<2, 0>(),    Entry<3, -100>(), Entry<4, 0>(),
        Entry<5, 0>(),  Entry<6, 100>(), Entry<7, 0>(),   Entry<8, 0>(),    Entry<9, -100>(),
        Entry<10, 0>(), Entry<11, 0>(), Entry<12, 0>(),
    };
}
// Priorities ascend, and equal ones keep registry order: M3 and M9 at -100, then the zeros from M0
// to M12, then M6 at 100.
const std::vector<std::string> START_ORDER = {"M3", "M9", "M0", "M1", "M2",  "M4", "M5",
                                              "M7", "M8", "M10", "M11", "M12", "M6"};

// Returns the frame of the first matching line, or -1 if the call was never made. For
// "M3.OnInit@13" the dot is at 2 and the @ at 9, so the six characters from 3 give "OnInit" and
// the rest gives 13.
int FirstFrame(const std::string& call) {
    for (const auto& line : Journal()) {
        auto at = line.find('@');
        auto dot = line.find('.');
        if (line.substr(dot + 1, at - dot - 1) == call) return std::stoi(line.substr(at + 1));
    }
    return -1;
}

// Gives one name per call in journal order. A call made in several frames therefore repeats its
// names.
std::vector<std::string> CallsIn(const std::string& call) {
    std::vector<std::string> names;
    for (const auto& line : Journal()) {
        auto dot = line.find('.');
        auto at = line.find('@');
        if (line.substr(dot + 1, at - dot - 1) == call) names.push_back(line.substr(0, dot));
    }
    return names;
}

class ModuleLifecycle : public testing::FreshProcessTest {
protected:
    void SetUp() override {
        // Earlier tests leave their lines behind, and the position checks with at() would be off
        // without this.
        Journal().clear();
        InstanceFactory::SetRegistryProvider(ThirteenModules);
        host.SetApplication(&launcher);
    }
    void TearDown() override {
        // Detached first, so the host no longer points at the launcher while the modules are being
        // destroyed.
        host.SetApplication(nullptr);
        ResetProcess();  // the modules go while the host is still there
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host.RunFrame();
    }
    testing::LogCapture log;
    platform::EngineHost host;
    GameLauncher launcher;
};

TEST_F(ModuleLifecycle, StartUpTimelineSpreadsOneLoadAndOneInitPerFrame) {
    // Loads take frames 1 to 13, and the first init shares frame 13 with the last load, so the
    // inits end in frame 25. The update of frame 26 completes start-up, so that frame's late
    // update already reaches the modules, while their first update comes in frame 27.
    Frames(27);
    EXPECT_EQ(FirstFrame("OnLoad"), 1);
    EXPECT_EQ(FirstFrame("OnInit"), 13);
    // Index 12 is the thirteenth load, index 13 the first init and index 25 the last init, as 13
    // loads and 13 inits fill entries 0 to 25.
    EXPECT_EQ(Journal().at(12), "M6.OnLoad@13");
    EXPECT_EQ(Journal().at(13), "M3.OnInit@13");
    EXPECT_EQ(Journal().at(25), "M6.OnInit@25");
    EXPECT_TRUE(ModuleManager::InitCompleted());
    EXPECT_EQ(FirstFrame("OnLateUpdate"), 26);
    EXPECT_EQ(FirstFrame("OnUpdate"), 27);
    EXPECT_EQ(CallsIn("OnLoad"), START_ORDER);
    EXPECT_EQ(CallsIn("OnInit"), START_ORDER);
}

TEST_F(ModuleLifecycle, StartUpLogLinesComeInStartOrder) {
    Frames(26);
    std::vector<std::string> expected = {"<color=blue>=======StartLoadModule=======</color>"};
    for (const auto& n : START_ORDER) expected.push_back("<color=blue>LoadModule=>" + n + "</color>");
    for (const auto& n : START_ORDER) expected.push_back("<color=blue>InitModule=>" + n + "</color>");
    expected.push_back("<color=blue>------------------InitModulesComplete-----------------</color>");
    // The whole log is compared, so the 28 lines, one opening, 13 loads, 13 inits and one closing,
    // must be the only output.
    EXPECT_EQ(log->Messages(), expected);
}

TEST_F(ModuleLifecycle, NoTickReachesAModuleBeforeStartUpCompletes) {
    // The last init runs in frame 25, but completion is only recorded by the next update, so this
    // is the last frame without ticks.
    Frames(25);
    EXPECT_EQ(FirstFrame("OnUpdate"), -1);
    EXPECT_EQ(FirstFrame("OnLateUpdate"), -1);
    EXPECT_EQ(FirstFrame("OnFixedUpdate"), -1);
    EXPECT_FALSE(ModuleManager::InitCompleted());
}

TEST_F(ModuleLifecycle, TicksWithinAFrameRunInStartOrderUpdateBeforeLateUpdate) {
    Frames(27);
    std::vector<std::string> frame27;
    for (const auto& line : Journal())
        if (line.ends_with("@27")) frame27.push_back(line.substr(0, line.find('@')));
    std::vector<std::string> expected;
    // 60 fps against a 0.02 s step: frame 27 owes one physics step, which comes first.
    for (const auto& n : START_ORDER) expected.push_back(n + ".OnFixedUpdate");
    for (const auto& n : START_ORDER) expected.push_back(n + ".OnUpdate");
    for (const auto& n : START_ORDER) expected.push_back(n + ".OnLateUpdate");
    EXPECT_EQ(frame27, expected);
}

TEST_F(ModuleLifecycle, TearDownRunsInReverseStartOrder) {
    // Frame 26 is the first after which start-up is complete, and tear-down reaches the modules
    // only from then on.
    Frames(26);
    host.Destroy();
    std::vector<std::string> reversed(START_ORDER.rbegin(), START_ORDER.rend());
    EXPECT_EQ(CallsIn("OnTearDown"), reversed);
}

TEST_F(ModuleLifecycle, TearDownBeforeStartUpCompletesCallsNothing) {
    // By frame 20 every module is loaded and eight are initialised, in frames 13 to 20. Tear-down
    // still calls none of them, because it depends on the whole start-up and not on each module's
    // state.
    Frames(20);
    host.Destroy();
    EXPECT_TRUE(CallsIn("OnTearDown").empty());
}

TEST_F(ModuleLifecycle, ResumeAsksTheAppOpenAdManagerAndPauseOnlyLogs) {
    struct Shower : IAppOpenAdShower {
        int calls = 0;
        // Counts the call and returns true in one expression, since the incremented count is above
        // 0.
        bool ShowAdIfAvailable() override { return ++calls > 0; }
    } shower;
    GameLauncher::SetAppOpenAdShower(&shower);
    host.Start();
    host.Pause(true);
    EXPECT_EQ(shower.calls, 0);
    host.Pause(false);
    EXPECT_EQ(shower.calls, 1);
    // The launcher keeps this pointer in static state, and shower is a local object, so the
    // pointer must be cleared before the test ends.
    GameLauncher::SetAppOpenAdShower(nullptr);
    EXPECT_TRUE(log->Contains("<color=blue>应用暂停变更  paused:True </color>"));
    EXPECT_TRUE(log->Contains("<color=blue>应用暂停变更  paused:False </color>"));
}

TEST_F(ModuleLifecycle, LogSwitchIsAppliedAfterLoadSoTheFirstLineIsWritten) {
    GameLauncher quiet(false);
    host.SetApplication(&quiet);
    // Three frames would also log module loads with logging on. Only the opening line appears, so
    // the switch takes effect after Load has written it and before the first module line.
    Frames(3);
    EXPECT_EQ(log->Messages(), std::vector<std::string>{"<color=blue>=======StartLoadModule=======</color>"});
    // The console is a shared instance, so the switch has to be turned back on for whatever logs
    // next in this process.
    platform::LogConsole::Instance().SetEnabled(true);
}

TEST_F(ModuleLifecycle, TicksBeforeLoadDoNothingAndStartUpRunsWhenLoadComes) {
    // Ticks that arrive before the launcher's creation must neither end start-up
    // nor touch the module list that does not exist yet.
    host.SetApplication(nullptr);
    for (int i = 0; i < 3; ++i) {
        ModuleManager::UpdateModules();
        ModuleManager::LateUpdateModules();
        ModuleManager::FixedUpdateModules();
    }
    // Tear-down without a module list must be as harmless as the ticks above, and it must not
    // block the later Load.
    ModuleManager::TearDown();
    EXPECT_FALSE(ModuleManager::InitCompleted());
    EXPECT_TRUE(log->Messages().empty());

    ModuleManager::Load();
    // Without the host, start-up takes the same 26 updates: the inits end with the 25th and the
    // 26th marks completion.
    for (int i = 0; i < 26; ++i) ModuleManager::UpdateModules();
    EXPECT_EQ(CallsIn("OnLoad"), START_ORDER);
    EXPECT_EQ(CallsIn("OnInit"), START_ORDER);
    EXPECT_TRUE(ModuleManager::InitCompleted());
}

TEST(ModuleLookup, GetModuleBeforeLoadLogsAndReturnsNone) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    EXPECT_EQ(ModuleManager::GetModule<IProbe>(), nullptr);
    // A lookup that comes too early returns null and does not throw, so this error line is the
    // only sign of the wrong order.
    EXPECT_EQ(log->Messages(platform::LogLevel::Error), std::vector<std::string>{"Moduel还没有加载完成！！！！"});
}

// A module's OnInit may reach a module that starts after it and is not yet initialised.
class ILater {
public:
    virtual ~ILater() = default;
};
// Listed first in the registry, but its priority of 100 puts it behind Asker in the start order.
class Later : public ModuleBase, public ILater {
public:
    std::int32_t Priority() const override { return 100; }
};
class Asker : public ModuleBase {
public:
    // The factory creates the Asker, so static members are the way for the test to read its
    // findings. The flag starts as true, so reading false afterwards proves that the check inside
    // OnInit really ran.
    static inline ILater* found = nullptr;
    static inline bool foundWasInitialised = true;
    void OnInit() override {
        found = ModuleManager::GetModule<ILater>();
        // ILater is not an IModule, so the cast goes through the object's real type, and it gives
        // null if nothing was found. The state is taken during Asker's own init, so later progress
        // of the other module does not change it.
        if (auto* m = dynamic_cast<IModule*>(found)) foundWasInitialised = m->InitComplete();
        ModuleBase::OnInit();
    }
};

TEST(ModuleLookup, OnInitFindsAModuleThatIsNotInitialisedYet) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    InstanceFactory::SetRegistryProvider([] {
        return std::vector<TypeInfo>{ConcreteType<Later>("Later", "test::Later", "ModuleBase", {"IModule", "ILater"}),
                                     ConcreteType<Asker>("Asker", "test::Asker", "ModuleBase", {"IModule"})};
    });
    ModuleManager::Load();
    for (int i = 0; i < 3; ++i) ModuleManager::UpdateModules();  // two loads, then Asker's init
    EXPECT_NE(Asker::found, nullptr);
    // The last entry of the sorted list is Later, which confirms that the lookup found the module
    // and that it starts after Asker.
    EXPECT_EQ(dynamic_cast<IModule*>(Asker::found), ModuleManager::Modules().back());
    EXPECT_FALSE(Asker::foundWasInitialised);
}

TEST(ModuleLookup, GetModuleRules) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    InstanceFactory::SetRegistryProvider(ThirteenModules);
    // Load alone creates and sorts the modules, and no update follows in this test. The lookups
    // below therefore work on modules whose OnLoad has not run.
    ModuleManager::Load();

    // By interface: the first module in start order, before any module is loaded.
    auto* probe = ModuleManager::GetModule<IProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(ModuleManager::Modules().front(), dynamic_cast<IModule*>(probe));
    // GameLauncher is not one of the registered modules, and a lookup without a match gives null.
    EXPECT_EQ(ModuleManager::GetModule<GameLauncher>(), nullptr);

    // By type: a module's own class finds it, an interface finds nothing.
    const TypeInfo* m5 = InstanceFactory::GetTypeByName("M5");
    ASSERT_NE(m5, nullptr);
    IModule* found = ModuleManager::GetModule(*m5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(ModuleManager::TypeOf(found)->name, "M5");
    // Lookup by TypeInfo matches a module's own class. The interface entry is no module's own
    // class, so it finds nothing, although the template lookup above does accept an interface.
    EXPECT_EQ(ModuleManager::GetModule(*InstanceFactory::GetTypeByName("IModule")), nullptr);
}

}  // namespace
}  // namespace slidekit::core
