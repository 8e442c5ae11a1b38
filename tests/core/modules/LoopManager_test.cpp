/*
 * Checks the three callback lists of LoopManager, which run on update, late update and fixed
 * update. One parameterised fixture drives each list through member pointers, so all three have to
 * obey the same rules. A pass walks the live list by position, so callbacks that add or remove
 * entries while it runs change what the rest of that pass calls. Equality of callbacks decides
 * both duplicate checks and removal.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/modules/LoopManager.h"

namespace slidekit::core {
namespace {

// Each list of the module, reached through its own add, remove and tick.
struct ListHooks {
    // The name also becomes the suffix of the generated test names, so it has to be unique and
    // made of letters, digits or underscores.
    const char* name;
    void (ILoopManager::*add)(Action);
    void (ILoopManager::*remove)(Action);
    void (LoopManager::*tick)();
};

const ListHooks LISTS[] = {
    {"update", &ILoopManager::AddUpdate, &ILoopManager::RemoveUpdate, &LoopManager::OnUpdate},
    {"lateUpdate", &ILoopManager::AddLateUpdate, &ILoopManager::RemoveLateUpdate, &LoopManager::OnLateUpdate},
    {"fixedUpdate", &ILoopManager::AddFixedUpdate, &ILoopManager::RemoveFixedUpdate, &LoopManager::OnFixedUpdate},
};

// A target whose member callbacks carry identity: same object and method are equal.
struct Recorder {
    // Two methods on one target let a test show that the method is part of a callback's identity
    // as well as the object.
    std::string name;
    std::vector<std::string>* log;
    void Hit() { log->push_back(name); }
    void Other() { log->push_back(name + "!"); }
};

class LoopManagerTest : public ::testing::TestWithParam<ListHooks> {
protected:
    // Member access binds tighter than .*, so the pointer is fetched from the parameter first and
    // then applied to manager. A pointer to an ILoopManager member works on the derived
    // LoopManager object.
    void Add(Action a) { (manager.*GetParam().add)(std::move(a)); }
    void Remove(Action a) { (manager.*GetParam().remove)(std::move(a)); }
    void Tick() { (manager.*GetParam().tick)(); }
    Action Hit(Recorder& r) { return Action::Bind(&r, &Recorder::Hit); }
    // Clearing first means the returned list covers exactly one pass.
    std::vector<std::string> TickAndTake() {
        log.clear();
        Tick();
        return log;
    }

    LoopManager manager;
    std::vector<std::string> log;
    Recorder a{"a", &log}, b{"b", &log}, c{"c", &log};
};

TEST_P(LoopManagerTest, EqualCallbacksAreHeldOnceAndNoneIsIgnored) {
    Add(Hit(a));
    Add(Hit(a));
    Add(Action::Bind(&a, &Recorder::Other));  // same target, other method: distinct
    Add(Hit(b));
    Add(Action());
    Add(nullptr);
    // The second Hit(a) equals the first and is dropped, while Other on the same target is kept.
    // The two empty callbacks leave no entry that a pass would try to call.
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"a", "a!", "b"}));
    Remove(Hit(c));  // never added
    Remove(Action());
    Remove(Hit(a));
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"a!", "b"}));
}

TEST_P(LoopManagerTest, ACallbackRemovingItselfSkipsTheNextEntryForThatPassOnly) {
    Action self;
    // The explicit key makes the stored copy equal to self, so the lambda can remove it. The
    // lambda captures self by reference because self has no value until this assignment is done.
    self = Action::WithKey([&] {
        log.push_back("self");
        Remove(self);
    }, CallbackKey::Opaque(this, 1));
    Add(Hit(a));
    Add(self);
    Add(Hit(b));
    Add(Hit(c));
    // Self runs at index 1 of a, self, b, c. Its removal moves b down to index 1 while the pass
    // goes on to index 2, which is now c. Nothing is removed in the next pass, so b runs again.
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"a", "self", "c"}));
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_P(LoopManagerTest, RemovingAnEarlierEntryAlsoSkipsOneWhileRemovingALaterOneDoesNot) {
    Add(Hit(a));
    Add(Action::WithKey([&] {
        log.push_back("x");
        Remove(Hit(a));
        Remove(Hit(c));
    }, CallbackKey::Opaque(this, 2)));
    Add(Hit(b));
    Add(Hit(c));
    Add(Action::Bind(&a, &Recorder::Other));
    // The list is a, x, b, c, a! with x at index 1. Removing a and c leaves x, b, a!, and the pass
    // continues at index 2 with a!. The earlier removal shifted b out of reach, while removing c
    // only took c itself away.
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"a", "x", "a!"}));
}

TEST_P(LoopManagerTest, ACallbackAddedDuringAPassRunsInThatPassAtTheEnd) {
    Add(Action::WithKey([&] {
        log.push_back("adder");
        // The pass checks the list's current length, so c runs at the end of the same pass. In the
        // second pass c is already held, so adding it again changes nothing and it still runs
        // once.
        Add(Hit(c));
    }, CallbackKey::Opaque(this, 3)));
    Add(Hit(a));
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"adder", "a", "c"}));
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"adder", "a", "c"}));
}

TEST_P(LoopManagerTest, AnErrorEndsThePassAndPropagates) {
    Add(Hit(a));
    Add(Action::Unique([] { throw std::runtime_error("frame callback failed"); }));
    Add(Hit(b));
    log.clear();
    // The exception leaves the tick unhandled, so b, which comes after the failing callback, is
    // not reached in this pass.
    EXPECT_THROW(Tick(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_P(LoopManagerTest, TearDownEmptiesTheList) {
    Add(Hit(a));
    Add(Hit(b));
    manager.OnTearDown();
    EXPECT_TRUE(TickAndTake().empty());
    // Tear-down empties the list but does not close it, so the manager accepts callbacks again.
    Add(Hit(a));
    EXPECT_EQ(TickAndTake(), (std::vector<std::string>{"a"}));
}

INSTANTIATE_TEST_SUITE_P(EachList, LoopManagerTest, ::testing::ValuesIn(LISTS),
                         [](const auto& info) { return std::string(info.param.name); });

// The ticks are called in an order different from registration, so a callback stored in the wrong
// list would show up out of place.
TEST(LoopManagerLists, EachTickRunsOnlyItsOwnList) {
    LoopManager manager;
    std::vector<std::string> log;
    manager.AddUpdate(Action::Unique([&] { log.push_back("update"); }));
    manager.AddLateUpdate(Action::Unique([&] { log.push_back("late"); }));
    manager.AddFixedUpdate(Action::Unique([&] { log.push_back("fixed"); }));
    manager.OnFixedUpdate();
    manager.OnUpdate();
    manager.OnLateUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"fixed", "update", "late"}));
}

}  // namespace
}  // namespace slidekit::core
