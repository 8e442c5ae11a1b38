/*
 * Checks the life cycle of a state machine through the order of its callbacks. The helper states
 * write their label and the callback's name into a log, which the tests compare as a whole. The
 * path runs from construction, which calls OnInit, through Start, Update and ChangeState to
 * Shutdown, after which the machine has no states and ignores further calls to start, change or
 * step.
 */
#include "core/fsm/FSM.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>


namespace slidekit::core {
namespace {

using Log = std::vector<std::string>;
using Machine = IFSM<std::string>;

// Writes "Label.Callback" for every callback it gets.
class Recording : public State<std::string> {
public:
    Recording(std::string label, Log* log) : label(std::move(label)), log(log) {}
    void OnInit(Machine& fsm) override { Write("OnInit", fsm); }
    void OnEnter(Machine& fsm) override { Write("OnEnter", fsm); }
    void OnUpdate(Machine& fsm) override {
        // Logged before the hook runs, so a state change made by the hook appears after this
        // entry.
        Write("OnUpdate", fsm);
        if (onUpdate) onUpdate(fsm);
    }
    void OnLeave(Machine& fsm, bool isShutdown) override {
        Write(isShutdown ? "OnLeave(true)" : "OnLeave(false)", fsm);
        // Thrown after logging, so a test can tell that the leave was attempted.
        if (failLeave) throw std::runtime_error("leave failed");
    }
    void OnDestroyState(Machine& fsm) override { Write("OnDestroyState", fsm); }

    std::function<void(Machine&)> onUpdate;
    bool failLeave = false;

private:
    void Write(const char* what, Machine& fsm) {
        // Machines in these tests have to be created with the owner hero. The check also runs in
        // OnInit, so the owner must be set before the states are initialised.
        EXPECT_EQ(fsm.Owner(), "hero");
        log->push_back(label + "." + what);
    }
    std::string label;
    Log* log;
};

// Separate classes without code of their own, because a machine keeps one state per class and
// finds it by its type.
struct Idle : Recording {
    using Recording::Recording;
};
struct Walk : Recording {
    using Recording::Recording;
};
struct Jump : Recording {  // never registered
    using Recording::Recording;
};

class FSMTest : public ::testing::Test {
protected:
    void SetUp() override {
        idle = std::make_shared<Idle>("Idle", &log);
        walk = std::make_shared<Walk>("Walk", &log);
        fsm = std::make_unique<FSM<std::string>>("player", "hero",
                                                 std::vector<Machine::StatePtr>{idle, walk});
        // Building the machine has already logged Idle.OnInit and Walk.OnInit; clearing lets a
        // test start from an empty log.
        log.clear();
    }
    // The clock is shared beyond this fixture, so a changed delta would leak into later tests.
    void TearDown() override { platform::Clock().deltaTime = savedDelta; }

    // Declared before the states and the machine and therefore destroyed after them, since the
    // states keep a raw pointer to it.
    Log log;
    std::shared_ptr<Idle> idle;
    std::shared_ptr<Walk> walk;
    std::unique_ptr<FSM<std::string>> fsm;
    float savedDelta = platform::Clock().deltaTime;
};

TEST_F(FSMTest, CreationRegistersOneStatePerClassInOrder) {
    Log created;
    auto first = std::make_shared<Walk>("Walk1", &created);
    auto second = std::make_shared<Walk>("Walk2", &created);
    auto other = std::make_shared<Idle>("Idle", &created);
    // The null entry is skipped, and so is the second Walk: the first state of a class wins, and
    // the later one gets no OnInit.
    FSM<std::string> machine("m", "hero", {first, nullptr, second, other});
    EXPECT_EQ(created, (Log{"Walk1.OnInit", "Idle.OnInit"}));
    EXPECT_EQ(machine.StateCount(), 2);
    EXPECT_EQ(machine.GetAllStates(), (std::vector<Machine::StatePtr>{first, other}));
    EXPECT_EQ(machine.GetState<Walk>(), first);
    EXPECT_EQ(machine.Name(), "m");
    EXPECT_FALSE(machine.IsRunning());
    EXPECT_FALSE(machine.IsDestroyed());
    EXPECT_EQ(machine.CurrentState(), nullptr);
}

TEST_F(FSMTest, LookUpsByClassTreatNoneAndForeignTypesAsUnregistered) {
    // The match is on the exact class: Recording is a base of both registered states and still
    // finds nothing.
    struct Case {
        const char* what;
        const std::type_info* type;
        Machine::StatePtr expected;
    } cases[] = {
        {"registered", &typeid(Walk), walk},
        {"registered base-class state", &typeid(Idle), idle},
        {"unregistered state class", &typeid(Jump), nullptr},
        {"not a state", &typeid(int), nullptr},
        {"base class of the states", &typeid(Recording), nullptr},
        {"none", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fsm->GetState(c.type), c.expected) << c.what;
        EXPECT_EQ(fsm->HasState(c.type), c.expected != nullptr) << c.what;
    }
    EXPECT_TRUE(fsm->HasState<Idle>());
    EXPECT_FALSE(fsm->HasState<Jump>());
    EXPECT_EQ(fsm->GetState<Jump>(), nullptr);
}

TEST_F(FSMTest, StartEntersOnceAndIsRefusedWhileRunning) {
    fsm->Start<Jump>();
    fsm->Start(nullptr);
    EXPECT_FALSE(fsm->IsRunning()) << "an unregistered state starts nothing";
    EXPECT_TRUE(log.empty());

    fsm->Start<Idle>();
    EXPECT_EQ(fsm->CurrentState(), idle);
    EXPECT_TRUE(fsm->IsRunning());
    // Refused without an error: Idle is not left, Walk is not entered.
    fsm->Start(&typeid(Walk));
    EXPECT_EQ(fsm->CurrentState(), idle);
    EXPECT_EQ(log, (Log{"Idle.OnEnter"}));
}

TEST_F(FSMTest, ChangeStateLeavesThenEnters) {
    struct Case {
        const char* what;
        bool started;
        const std::type_info* target;
        Log expected;
        const char* current;  // label of the state current afterwards, or ""
    } cases[] = {
        {"before any start", false, &typeid(Walk), {}, ""},
        {"to an unregistered class", true, &typeid(Jump), {}, "Idle"},
        {"to none", true, nullptr, {}, "Idle"},
        {"to another state", true, &typeid(Walk), {"Idle.OnLeave(false)", "Walk.OnEnter"}, "Walk"},
        {"to its own class", true, &typeid(Idle), {"Idle.OnLeave(false)", "Idle.OnEnter"}, "Idle"},
    };
    for (const auto& c : cases) {
        // Called by hand to give each case a new machine. It replaces idle and walk, so the table
        // holds types and labels instead of pointers to states.
        SetUp();
        if (c.started) fsm->Start<Idle>();
        log.clear();
        fsm->ChangeState(c.target);
        EXPECT_EQ(log, c.expected) << c.what;
        const Machine::StatePtr current = fsm->CurrentState();
        const std::string label = current == idle ? "Idle" : current == walk ? "Walk" : "";
        EXPECT_EQ(label, c.current) << c.what;
    }
}

TEST_F(FSMTest, FailingLeaveKeepsTheOldStateCurrent) {
    fsm->Start<Idle>();
    idle->failLeave = true;
    // The exception passes out of ChangeState before the current state is replaced, so Walk is
    // never entered.
    EXPECT_THROW(fsm->ChangeState<Walk>(), std::runtime_error);
    EXPECT_EQ(fsm->CurrentState(), idle);
    EXPECT_EQ(log, (Log{"Idle.OnEnter", "Idle.OnLeave(false)"}));
}

TEST_F(FSMTest, UpdateStepsTheCurrentStateAndCountsItsTime) {
    platform::Clock().deltaTime = 0.25f;
    fsm->Update();
    EXPECT_TRUE(log.empty()) << "nothing to step before Start";
    EXPECT_EQ(fsm->CurrentStateTime(), 0.0f);

    fsm->Start<Idle>();
    fsm->Update();
    fsm->Update();
    // Two steps of 0.25 add up exactly in binary, so the float can be compared without a
    // tolerance.
    EXPECT_EQ(fsm->CurrentStateTime(), 0.5f);

    // A change made by the state during its step restarts the time at 0.
    idle->onUpdate = [](Machine& m) { m.ChangeState<Walk>(); };
    fsm->Update();
    EXPECT_EQ(fsm->CurrentState(), walk);
    // The 0.25 of this step does not count for Walk, which also gets no OnUpdate until the next
    // call.
    EXPECT_EQ(fsm->CurrentStateTime(), 0.0f);
    fsm->Update();
    EXPECT_EQ(fsm->CurrentStateTime(), 0.25f);
    EXPECT_EQ(log, (Log{"Idle.OnEnter", "Idle.OnUpdate", "Idle.OnUpdate", "Idle.OnUpdate", "Idle.OnLeave(false)",
                        "Walk.OnEnter", "Walk.OnUpdate"}));
}

TEST_F(FSMTest, ShutdownLeavesTheCurrentStateBeforeDestroyingEveryState) {
    fsm->Start<Walk>();
    fsm->Shutdown();
    // The current state alone is left, with the shutdown flag set; then the states are destroyed
    // in the order they were registered, so Idle comes first although Walk was current.
    EXPECT_EQ(log, (Log{"Walk.OnEnter", "Walk.OnLeave(true)", "Idle.OnDestroyState", "Walk.OnDestroyState"}));
    EXPECT_EQ(fsm->CurrentState(), nullptr);
    EXPECT_EQ(fsm->CurrentStateTime(), 0.0f);
    EXPECT_TRUE(fsm->GetAllStates().empty());
    EXPECT_EQ(fsm->StateCount(), 0);
    EXPECT_TRUE(fsm->IsDestroyed());
    EXPECT_FALSE(fsm->IsRunning());

    log.clear();
    fsm->Start<Idle>();
    fsm->ChangeState<Idle>();
    fsm->Update();
    EXPECT_TRUE(log.empty()) << "a shut-down machine finds no states";
    EXPECT_EQ(fsm->CurrentState(), nullptr);
}

TEST_F(FSMTest, ShutdownWithoutACurrentStateOnlyDestroys) {
    fsm->Shutdown();
    EXPECT_EQ(log, (Log{"Idle.OnDestroyState", "Walk.OnDestroyState"}));
}

TEST_F(FSMTest, StatesAskTheMachineToChange) {
    fsm->Start<Idle>();
    log.clear();
    // A null machine or a null target turns the request into a no-op, and the typed form accepts a
    // null machine as well.
    idle->ChangeState(nullptr, &typeid(Walk));
    idle->ChangeState(fsm.get(), nullptr);
    idle->ChangeState<Walk>(nullptr);
    EXPECT_TRUE(log.empty());
    // With both given, the change happens without waiting for an Update.
    idle->ChangeState(fsm.get(), &typeid(Walk));
    walk->ChangeState<Idle>(fsm.get());
    EXPECT_EQ(log, (Log{"Idle.OnLeave(false)", "Walk.OnEnter", "Walk.OnLeave(false)", "Idle.OnEnter"}));
}

}  // namespace
}  // namespace slidekit::core
