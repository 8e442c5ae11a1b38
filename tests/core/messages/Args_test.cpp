/*
 * Exercises Args, a bag of named values, together with ArgsPool, which hands bags out and takes
 * them back. A bag is popped, filled through chained setters and read by kind, then goes back
 * either through Dispose, which counts down and empties it, or through a bare Push, which leaves
 * its entries in place. Both paths share the static pool and its MaxCount, so the tests depend on
 * starting from an empty pool. Reads of an emptied bag yield defaults and log an error until a
 * setter puts it back in use.
 */
#include "core/messages/Args.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/messages/ArgsPool.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::core {

// The defaults here are the values the FromObject test expects back. The static member belongs to
// no instance, which is why it needs its own kind of entry in the field list below.
struct Player {
    std::string name = "ann";
    std::int32_t level = 3;
    static inline float gravity = 9.5f;
};

// The order of this list is the order in which FromObject logs the field names. A static member
// has no pointer-to-member, so gravity is given as a function that ignores its Player argument and
// wraps the value in std::any.
template <>
struct ArgsFields<Player> {
    static std::vector<ArgsField<Player>> List() {
        return {{"name", &Player::name},
                {"level", &Player::level},
                {"gravity", std::function<std::any(const Player&)>([](const Player&) { return std::any(Player::gravity); })}};
    }
};

namespace {

// The log is compared with this text as a whole string, so it must match the logged error
// character for character.
constexpr const char* DISPOSED_READ = "尝试获取一个已经被放回对象池的Args的参数";

// Several tests assert absolute pool counts such as 0, so each one relies on this base class for a
// pool without leftovers from the test before.
class ArgsTest : public testing::FreshProcessTest {};

TEST_F(ArgsTest, EachKindHasItsOwnMapAndReadsItsDefaultWhenAbsent) {
    Args args;
    // The key "a" is used as an int and as a string at once, and neither value replaces the other.
    args.SetInt("a", 1).SetString("a", "x").SetFloat("f", 2.5f).SetBool("b", true).SetObject("o", 7);
    EXPECT_EQ(args.GetInt("a"), 1);
    EXPECT_EQ(args.GetString("a"), std::optional<std::string>("x"));
    EXPECT_EQ(args.GetFloat("f"), 2.5f);
    EXPECT_TRUE(args.GetBool("b"));
    EXPECT_EQ(args.GetObject<int>("o"), 7);

    // "f" exists only as a float and "a" only as an int and a string, so these lookups miss in
    // their own map and give the default of the kind asked for, not a converted value.
    EXPECT_EQ(args.GetInt("f"), 0);
    EXPECT_EQ(args.GetFloat("a"), 0.0f);
    EXPECT_FALSE(args.GetBool("a"));
    EXPECT_EQ(args.GetString("b"), std::nullopt);
    EXPECT_EQ(args.GetObject<std::shared_ptr<Player>>("a"), nullptr);
    EXPECT_FALSE(args.GetObjectValue("a").has_value());
}

TEST_F(ArgsTest, ObjectsComeBackAsTheirOwnTypeOnly) {
    auto player = std::make_shared<Player>();
    Args args;
    // An empty std::any is a stored entry without a value and reads back as the default, 0 for
    // int. The character literal can be read back as std::string.
    args.SetObject("p", player).SetObject("none", std::any()).SetObject("text", "literal");
    EXPECT_EQ(args.GetObject<std::shared_ptr<Player>>("p"), player);
    EXPECT_EQ(args.GetObject<std::string>("text"), "literal");
    EXPECT_EQ(args.GetObject<int>("none"), 0);
    // An entry that exists but holds another type throws, unlike an absent or empty one, which
    // gives a default.
    EXPECT_THROW(args.GetObject<std::string>("p"), ArgTypeError);
}

TEST_F(ArgsTest, ToStringListsEveryKindInItsPart) {
    Args one;
    one.SetInt("a", 1);
    // The parts come in the order objects, ints, floats, bools, strings. Each entry starts with a
    // space and a newline, and each part ends with a newline even when empty, so a single int
    // gives one newline before it and three after its own.
    EXPECT_EQ(one.ToString(), "\n \n key=>a   value=>1\n\n\n\n");

    Args many;
    many.SetString("s", std::nullopt).SetBool("t", true).SetBool("f", false).SetFloat("x", 0.1f).SetObject("o", std::string("obj"));
    // The first write of "b" fixes its place and the last write fixes its value, so the output has
    // b=3 before a=1.
    many.SetInt("b", 2).SetInt("a", 1).SetInt("b", 3);  // a replaced value keeps the key's first place
    EXPECT_EQ(many.ToString(),
              " \n key=>o   value=>obj\n"
              " \n key=>b   value=>3 \n key=>a   value=>1\n"
              " \n key=>x   value=>0.1\n"
              " \n key=>t   value=>True \n key=>f   value=>False\n"
              " \n key=>s   value=>\n");
}

TEST_F(ArgsTest, NewBagIsEmptyAndUnused) {
    Args args;
    EXPECT_TRUE(args.IsEmpty());
    EXPECT_EQ(args.RefCount(), 0);
    EXPECT_TRUE(args.IsUnused());
    EXPECT_FALSE(args.IsDestroy());
    // A stored false still counts as an entry, so emptiness depends on the presence of keys and
    // not on their values.
    args.SetBool("b", false);
    EXPECT_FALSE(args.IsEmpty());
}

TEST_F(ArgsTest, RetainAndReleaseOnlyCount) {
    auto args = ArgsPool::Pop();
    args->SetInt("a", 1);
    args->Retain();
    EXPECT_FALSE(args->IsUnused());
    args->Release();
    // One Retain and two Releases take the count from 0 to 1, 0 and then -1. A negative count also
    // reads as unused, and Release on its own neither empties the bag nor pools it.
    args->Release();
    EXPECT_EQ(args->RefCount(), -1);
    EXPECT_TRUE(args->IsUnused());
    EXPECT_EQ(args->GetInt("a"), 1);
    EXPECT_EQ(ArgsPool::Count(), 0u);
}

TEST_F(ArgsTest, LastDisposeEmptiesTheBagAndPoolsIt) {
    testing::LogCapture log;
    auto args = ArgsPool::Pop();
    args->SetInt("a", 1);
    args->Retain();
    args->Retain();
    // Two Retains make the count 2, so this Dispose only lowers it to 1 and the entries stay
    // readable. The next one reaches 0, which empties the bag and puts it in the pool.
    args->Dispose();
    EXPECT_EQ(args->RefCount(), 1);
    EXPECT_EQ(args->GetInt("a"), 1);
    EXPECT_FALSE(ArgsPool::Contains(args.get()));

    args->Dispose();
    EXPECT_EQ(args->RefCount(), 0);
    EXPECT_TRUE(args->IsEmpty());
    EXPECT_TRUE(args->IsDestroy());
    EXPECT_TRUE(ArgsPool::Contains(args.get()));
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(ArgsTest, ReadingADisposedBagLogsAndYieldsDefaultsUntilASetter) {
    testing::LogCapture log;
    auto args = ArgsPool::Pop();
    args->SetInt("a", 5).SetString("s", "x");
    args->Dispose();  // never retained: recycled at once
    EXPECT_EQ(args->RefCount(), -1);

    auto again = ArgsPool::Pop();
    ASSERT_EQ(again, args) << "the pool hands the disposed bag out again";
    EXPECT_TRUE(again->IsDestroy());
    EXPECT_EQ(again->RefCount(), -1) << "the count carries over into the next use";
    EXPECT_EQ(again->GetInt("a"), 0);
    EXPECT_EQ(again->GetString("s"), std::nullopt);
    EXPECT_EQ(again->GetObject<int>("o"), 0);
    // Each of the three reads above logs one error, whichever kind it asks for.
    EXPECT_EQ(log->Messages(platform::LogLevel::Error), (std::vector<std::string>(3, DISPOSED_READ)));

    log->Clear();
    // The first setter puts the bag back in use, so the reads after it log nothing. The old "a"
    // was dropped by Dispose, so it now reads as a plain missing key.
    again->SetInt("b", 2);
    EXPECT_FALSE(again->IsDestroy());
    EXPECT_EQ(again->GetInt("b"), 2);
    EXPECT_EQ(again->GetInt("a"), 0);
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(ArgsTest, PoolIsLastInFirstOutCappedAndHoldsABagOnce) {
    auto first = std::make_shared<Args>();
    auto second = std::make_shared<Args>();
    ArgsPool::Push(first);
    ArgsPool::Push(second);
    // The bag is already in the pool, so this push neither adds it again nor moves it to the top.
    // With the null push ignored too, the count stays 2 and second is still popped first.
    ArgsPool::Push(first);
    ArgsPool::Push(nullptr);
    EXPECT_EQ(ArgsPool::Count(), 2u);
    EXPECT_EQ(ArgsPool::Pop(), second);
    EXPECT_EQ(ArgsPool::Pop(), first);
    auto fresh = ArgsPool::Pop();
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);

    // Holding every popped bag keeps the 101 bags distinct. The pool is empty at this point, and
    // each Dispose then offers one bag, so the first 100 fill it and the last is turned away.
    std::vector<std::shared_ptr<Args>> bags;
    for (int i = 0; i < 101; ++i) {
        bags.push_back(ArgsPool::Pop());
        bags.back()->SetInt("i", i);
    }
    for (auto& bag : bags) bag->Dispose();
    EXPECT_EQ(ArgsPool::Count(), 100u);
    EXPECT_FALSE(ArgsPool::Contains(bags.back().get()));
    EXPECT_TRUE(bags.back()->IsDestroy()) << "a refused bag is still emptied";

    // The cap is applied when a bag is pushed. The pool is cleared first so that the two pushes
    // are measured against the new limit of 1.
    ArgsPool::MaxCount = 1;
    ArgsPool::Clear();
    ArgsPool::Push(first);
    ArgsPool::Push(second);
    EXPECT_EQ(ArgsPool::Count(), 1u);
}

TEST_F(ArgsTest, PushLeavesTheBagAsItIs) {
    auto args = ArgsPool::Pop();
    args->SetInt("kept", 4);
    // Push skips the emptying that Dispose does, so whoever pops this bag next sees the old
    // entries and a bag not marked as destroyed.
    ArgsPool::Push(args);
    auto again = ArgsPool::Pop();
    EXPECT_EQ(again, args);
    EXPECT_FALSE(again->IsDestroy());
    EXPECT_EQ(again->GetInt("kept"), 4);
}

TEST_F(ArgsTest, DisposingABagNotSharedEmptiesItWithoutPooling) {
    // This bag lives on the stack and no shared_ptr owns it, so the pool has nothing to hold.
    // Dispose still empties it and marks it as destroyed.
    Args local;
    local.SetInt("a", 1);
    local.Dispose();
    EXPECT_TRUE(local.IsEmpty());
    EXPECT_TRUE(local.IsDestroy());
    EXPECT_EQ(ArgsPool::Count(), 0u);
}

TEST_F(ArgsTest, DeleteRemovesTheNameFromEveryKind) {
    Args args;
    args.SetInt("a", 1).SetString("a", "x").SetBool("a", true).SetFloat("a", 1).SetObject("a", 1).SetInt("b", 2);
    args.Delete("a");
    // Deleting an unknown name is harmless, and "b" survives both calls.
    args.Delete("missing");
    EXPECT_EQ(args.ToString(), "\n \n key=>b   value=>2\n\n\n\n");
}

TEST_F(ArgsTest, FromObjectSpreadsListedFieldsOrKeepsTheObjectAsValue) {
    testing::LogCapture log;
    // Listed fields are stored as objects, the int and the float included, so they are read with
    // GetObject and not with GetInt or GetFloat.
    auto spread = ArgsPool::FromObject(Player{});
    EXPECT_EQ(spread->GetObject<std::string>("name"), "ann");
    EXPECT_EQ(spread->GetObject<std::int32_t>("level"), 3);
    EXPECT_EQ(spread->GetObject<float>("gravity"), 9.5f);
    EXPECT_EQ(log->Messages(platform::LogLevel::Info),
              (std::vector<std::string>{"fieldName=>name", "fieldName=>level", "fieldName=>gravity"}));

    // An int has no field list here, so the whole object is kept under the single key "value".
    auto whole = ArgsPool::FromObject(42);
    EXPECT_EQ(whole->GetObject<int>("value"), 42);
}

}  // namespace
}  // namespace slidekit::core
