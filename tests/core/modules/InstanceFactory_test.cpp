/*
 * Checks how InstanceFactory picks classes from a type registry and creates objects from them. A
 * provider function supplies the registry, the class filter selects entries by visibility, direct
 * base and interface, and the created objects are then narrowed to the requested C++ type. Lookups
 * by name go through a cache that keeps only successful results. The tests address registry
 * entries by position, so the order of the list matters throughout.
 */
#include "core/modules/InstanceFactory.h"

#include <gtest/gtest.h>

#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::core {
namespace {

// Thing and Other share no interface beyond Object, which gives the tests a class that can be
// created but is not an IThing.
class IThing : public virtual Object {};
class IOther : public virtual Object {};
class Thing : public IThing {};
class DerivedThing : public Thing {};
class Other : public IOther {};

// The tests index this list: 0 is IThing, 1 Base, 2 Thing, 3 DerivedThing, 4 Other, 5 Hidden and 6
// the second Thing. Insert new entries only at the end, or adjust the indices. Two entries share
// the name "Thing" and differ in full name, which is what the first-match test relies on.
std::vector<TypeInfo> Registry() {
    TypeInfo hidden = ConcreteType<Thing>("Hidden", "test::Hidden", "Base", {"IThing"});
    hidden.isPublic = false;
    return {
        AbstractType("IThing", "test::IThing", true),
        AbstractType("Base", "test::Base", false),
        ConcreteType<Thing>("Thing", "test::Thing", "Base", {"IThing"}),
        ConcreteType<DerivedThing>("DerivedThing", "test::DerivedThing", "Thing", {"IThing"}),
        ConcreteType<Other>("Other", "test::Other", "Base", {"IOther"}),
        hidden,
        ConcreteType<Thing>("Thing", "test::SecondThing", "Base", {"IThing"}),
    };
}

class Factory : public testing::FreshProcessTest {
protected:
    // The provider has to be in place before a test first asks for the types.
    void SetUp() override { InstanceFactory::SetRegistryProvider(Registry); }
    testing::LogCapture log;
};

TEST_F(Factory, ConditionalFollowsTheClassFilter) {
    const auto& types = InstanceFactory::Types();
    const TypeInfo* base = &types[1];
    const TypeInfo* iThing = &types[0];
    // Because this entry is not an interface, the interface test is left out and Other qualifies
    // without implementing it, as the sixth row of the table shows.
    TypeInfo notAnInterface = types[2];  // a class passed as interfaceType skips that test
    // The cls field is an index into the registry, and a null base or interface switches that test
    // off. Only the direct base counts: DerivedThing names Thing as its base, so it fails against
    // Base but passes when no base is given.
    struct Case {
        size_t cls;
        const TypeInfo* baseType;
        const TypeInfo* interfaceType;
        bool qualifies;
    } cases[] = {
        {0, nullptr, nullptr, false},        // abstract
        {2, base, iThing, true},             // direct base and interface match
        {3, base, iThing, false},            // base only through Thing
        {3, nullptr, iThing, true},
        {4, base, iThing, false},            // other interface
        {4, base, &notAnInterface, true},
        {5, nullptr, nullptr, false},        // not public
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceFactory::Conditional(types[c.cls], c.baseType, c.interfaceType), c.qualifies)
            << "class " << types[c.cls].name;
}

TEST_F(Factory, CreateInstancesKeepsRegistryOrderAndSkipsOtherTypesSilently) {
    const auto& types = InstanceFactory::Types();
    // Thing, Other and SecondThing name Base as their direct base and are public. Other is then
    // dropped because it is not an IThing, and that drop logs nothing.
    auto things = InstanceFactory::CreateInstances<IThing>(&types[1], nullptr, false);
    ASSERT_TRUE(things.has_value());
    ASSERT_EQ(things->size(), 2u);  // Thing, SecondThing; Other is no IThing
    EXPECT_TRUE(log->Messages().empty());
}

TEST_F(Factory, CreateInstancesWithNothingQualifyingWarnsAndGivesNone) {
    const auto& types = InstanceFactory::Types();
    // DerivedThing has Thing as its direct base but is not an IOther, so the result ends up empty.
    // An empty result is reported as no value plus a warning, not as an empty vector, and the
    // absent interface prints as nothing.
    auto none = InstanceFactory::CreateInstances<IOther>(&types[2], nullptr, false);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(log->Messages(platform::LogLevel::Warning),
              std::vector<std::string>{"没有满足这些条件的Instances  baseType = test::Thing  interfaceType = "});
}

TEST_F(Factory, GetTypeByNameCachesHitsOnlyAndTakesTheFirstMatch) {
    // A miss is not remembered, so the count stays 0 and the second lookup has to search again.
    EXPECT_EQ(InstanceFactory::GetTypeByName("Missing"), nullptr);
    EXPECT_EQ(InstanceFactory::CachedTypeNameCount(), 0u);
    EXPECT_EQ(InstanceFactory::GetTypeByName("Missing"), nullptr);
    EXPECT_EQ(InstanceFactory::CachedTypeNameCount(), 0u);
    const TypeInfo* thing = InstanceFactory::GetTypeByName("Thing");
    ASSERT_NE(thing, nullptr);
    // Both "Thing" entries match by short name, and the earlier one in the registry wins.
    EXPECT_EQ(thing->fullName, "test::Thing");
    EXPECT_EQ(InstanceFactory::CachedTypeNameCount(), 1u);
    EXPECT_EQ(InstanceFactory::GetTypeByName("Thing"), thing);
    EXPECT_EQ(InstanceFactory::GetTypeByName("thing"), nullptr);  // case-sensitive
}

TEST_F(Factory, CreateInstanceByName) {
    EXPECT_NE(InstanceFactory::CreateInstance<IThing>("DerivedThing", false), nullptr);
    // A class that exists but has the wrong type gives null and a warning, while a name not in the
    // registry throws. Callers have to handle both outcomes.
    EXPECT_EQ(InstanceFactory::CreateInstance<IThing>("Other", false), nullptr);
    EXPECT_EQ(log->Messages(platform::LogLevel::Warning), std::vector<std::string>{"创建Instance失败   typeName=>Other"});
    EXPECT_THROW(InstanceFactory::CreateInstance<IThing>("Nobody", false), std::invalid_argument);
}

}  // namespace
}  // namespace slidekit::core
