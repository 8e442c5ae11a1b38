/*
 * Checks the insertion-ordered dictionary, its serializable form and the two-level dictionary. The
 * serializable form exchanges its entries through two parallel lists: OnBeforeSerialize fills
 * _keys and _values from the entries, and OnAfterDeserialize rebuilds the entries from them, so
 * the matching hook has to run around a write or a read. Order is checked by flattening the
 * entries into a plain vector of pairs.
 */
#include "core/containers/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/containers/KVData.h"
#include "core/containers/MultiKeyDictionary.h"

namespace slidekit::core {
namespace {

using Entries = std::vector<std::pair<std::string, int>>;

Entries EntriesOf(const SerializableDictionary<std::string, int>& d) {
    Entries out;
    for (const auto& [k, v] : d) out.emplace_back(k, v);
    return out;
}

TEST(OrderedDictionary, IteratesInInsertionOrderAndReplacingKeepsThePosition) {
    SerializableDictionary<std::string, int> d;
    d.Add("c", 1);
    d.Add("a", 2);
    d["b"] = 3;
    d.Set("c", 10);
    d["a"] = 20;
    EXPECT_EQ(EntriesOf(d), (Entries{{"c", 10}, {"a", 20}, {"b", 3}}));

    // Removing gives up the position: c was first with 10, and after the new Add it comes last
    // with 4.
    d.Remove("c");
    d.Add("c", 4);
    EXPECT_EQ(EntriesOf(d), (Entries{{"a", 20}, {"b", 3}, {"c", 4}}));
}

// The reference taken for key 1 has to stay valid through 98 more insertions, so growth of the
// dictionary may not move existing entries in memory.
TEST(OrderedDictionary, ReferencesSurviveLaterAdds) {
    OrderedDictionary<int, std::string> d;
    std::string& first = d[1];
    for (int i = 2; i < 100; ++i) d[i] = "x";
    first = "kept";
    EXPECT_EQ(d.At(1), "kept");
}

TEST(OrderedDictionary, MisuseRaisesNamedErrors) {
    OrderedDictionary<std::string, int> d{{"a", 1}};
    EXPECT_THROW(d.Add("a", 2), DuplicateKeyError);
    EXPECT_EQ(d.At("a"), 1);
    // Caught by hand because the text matters here: the error has to quote the missing key.
    try {
        (void)d.At("missing");
        FAIL() << "At of a missing key returned";
    } catch (const KeyNotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("'missing'"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(d.Remove("missing"));
}

TEST(OrderedDictionary, CopiesAreIndependent) {
    OrderedDictionary<std::string, int> a{{"x", 1}, {"y", 2}};
    OrderedDictionary<std::string, int> b = a;
    b["x"] = 5;
    b.Remove("y");
    EXPECT_EQ(a.At("x"), 1);
    EXPECT_TRUE(a.ContainsKey("y"));
    EXPECT_EQ(b.Count(), 1u);
    a = b;
    EXPECT_EQ(a, b);
    a["z"] = 0;  // the copied index must point at a's own entries
    EXPECT_FALSE(b.ContainsKey("z"));
    EXPECT_EQ(a.Keys(), (std::vector<std::string>{"x", "z"}));
}

TEST(SerializableDictionary, WriteFillsTheListsInIterationOrderAndReadRebuildsTheEntries) {
    SerializableDictionary<std::string, int> d{{"one", 1}, {"two", 2}, {"three", 3}};
    // A leftover key shows that the hook clears the lists before filling them; appending would
    // give four keys.
    d._keys = {"stale"};
    d.OnBeforeSerialize();
    EXPECT_EQ(d._keys, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(d._values, (std::vector<int>{1, 2, 3}));

    SerializableDictionary<std::string, int> copy;
    copy._keys = d._keys;
    copy._values = d._values;
    copy.OnAfterDeserialize();
    EXPECT_EQ(EntriesOf(copy), (Entries{{"one", 1}, {"two", 2}, {"three", 3}}));
}

TEST(SerializableDictionary, ReadRules) {
    // Pairs are read in order up to the length of the shorter list. For keys a, b, a, c with four
    // values, a and b are added, the second a throws and c is not reached; with keys a, b, a and
    // two values, the second a lies past the end and nothing throws.
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::vector<int> values;
        Entries expected;
        bool duplicate;
    } cases[] = {
        {"equal lengths", {"a", "b"}, {1, 2}, {{"a", 1}, {"b", 2}}, false},
        {"more keys than values: shorter wins", {"a", "b", "c"}, {1, 2}, {{"a", 1}, {"b", 2}}, false},
        {"more values than keys: shorter wins", {"a"}, {1, 2, 3}, {{"a", 1}}, false},
        {"empty lists", {}, {}, {}, false},
        {"duplicate key keeps the entries before it", {"a", "b", "a", "c"}, {1, 2, 3, 4}, {{"a", 1}, {"b", 2}}, true},
        {"duplicate beyond the shorter list is never read", {"a", "b", "a"}, {1, 2}, {{"a", 1}, {"b", 2}}, false},
    };
    for (const auto& c : cases) {
        SerializableDictionary<std::string, int> d{{"old", 9}};  // existing entries are discarded first
        d._keys = c.keys;
        d._values = c.values;
        if (c.duplicate) {
            EXPECT_THROW(d.OnAfterDeserialize(), DuplicateKeyError) << c.what;
        } else {
            EXPECT_NO_THROW(d.OnAfterDeserialize()) << c.what;
        }
        EXPECT_EQ(EntriesOf(d), c.expected) << c.what;
    }
}

TEST(SerializableDictionary, NestedDictionariesCompareByTheirEntries) {
    KVData_int_KVData_int_Vector3 a;
    a[1][2] = Vector3(1, 2, 3);
    KVData_int_KVData_int_Vector3 b = a;
    EXPECT_EQ(a, b);
    // Both index steps return references, so this changes z from 3 to 4 inside b alone; a shallow
    // copy would change a as well and leave the two equal.
    b[1][2].z = 4;
    EXPECT_FALSE(a == b);
}

TEST(MultiKeyDictionary, IndexingCreatesTheInnerDictionaryButContainsKeyDoesNot) {
    MultiKeyDictionary<std::string, int, std::string> d;
    EXPECT_FALSE(d.ContainsKey("outer", 1));
    EXPECT_EQ(d.Count(), 0u);

    // Plain indexing adds an empty inner dictionary under a new outer key, so Count rises to 1
    // while the two-key lookup still finds nothing.
    auto& inner = d["outer"];
    EXPECT_TRUE(inner.Empty());
    EXPECT_EQ(d.Count(), 1u);
    EXPECT_FALSE(d.ContainsKey("outer", 1));

    d["outer"][1] = "x";
    d["other"][2] = "y";
    EXPECT_TRUE(d.ContainsKey("outer", 1));
    EXPECT_FALSE(d.ContainsKey("outer", 2));
    EXPECT_TRUE(d.ContainsKey("other"));
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_EQ(d["outer"].At(1), "x");
}

}  // namespace
}  // namespace slidekit::core
