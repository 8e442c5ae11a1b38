/*
 * Checks how data assets turn into JSON text and back. An asset lists its fields once in Transfer,
 * which serves both directions: ToText writes the class name as type and then the members, while
 * ReadInto checks type and fills the members it finds, so absent ones keep their defaults. Parse
 * instead picks the class to create from type, through a registry. Dictionaries travel as objects
 * holding _keys and _values, and a malformed file is reported with its name and the path to the
 * member.
 */
#include "core/data/DataAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "core/data/AssetsNameMapping.h"
#include "support/TempDir.h"

namespace slidekit::core {
namespace {

// A game's own structure, stored through its free Transfer.
struct Spawn {
    std::string kind;
    Vector3 at{0, 0, 0};
    // Lets the round-trip test compare whole vectors of Spawn; the defaulted form also covers
    // members added later.
    bool operator==(const Spawn&) const = default;
};
// Found by argument-dependent lookup, so it has to stay in the same namespace as Spawn. The
// archive either reads or writes through the references, which is why s is not const.
void Transfer(DataArchive& a, Spawn& s) {
    a.Member("kind", s.kind);
    a.Member("at", s.at);
}

// Every field kind a data asset can hold.
struct LevelSettings : DataAsset {
    std::string title = "untitled";
    std::int32_t level = 1;
    float speed = 1.5f;
    bool hard = false;
    Vector3 origin{0, 0, 0};
    KVData_int_string names;
    KVData_string_int scores;
    KVData_int_int next;
    KVData_int_float times;
    KVData_int_Vector3 spots;
    KVData_int_KVData_int_Vector3 paths;
    std::vector<Spawn> spawns;

    std::string_view TypeName() const override { return "LevelSettings"; }
    // A field left out of this list would be neither saved nor loaded. The names are the keys in
    // the file, so after a rename, older files no longer fill that field.
    void Transfer(DataArchive& a) override {
        a.Member("title", title);
        a.Member("level", level);
        a.Member("speed", speed);
        a.Member("hard", hard);
        a.Member("origin", origin);
        a.Member("names", names);
        a.Member("scores", scores);
        a.Member("next", next);
        a.Member("times", times);
        a.Member("spots", spots);
        a.Member("paths", paths);
        a.Member("spawns", spawns);
    }
};

// Gives an empty string if the file cannot be opened, which then fails the comparison with the
// expected text.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DataAsset, MappingIsWrittenInTheDocumentedFormAndKeepsItsOrder) {
    AssetsNameMapping m;
    m.mapping.Add("Main", "Assets/Resources/Lua/Main.lua.txt");
    m.mapping.Add("Click", "Assets/Resources/Audio/click.wav");
    m.mapping.Add("Board", "Assets/Resources/UI/Board.prefab");

    // Compared character for character, so the indent, the order of the members and the final line
    // break are all part of the format.
    const std::string expected = R"({
  "type": "AssetsNameMapping",
  "mapping": {
    "_keys": [
      "Main",
      "Click",
      "Board"
    ],
    "_values": [
      "Assets/Resources/Lua/Main.lua.txt",
      "Assets/Resources/Audio/click.wav",
      "Assets/Resources/UI/Board.prefab"
    ]
  }
}
)";
    EXPECT_EQ(m.ToText(), expected);

    testing::TempDir dir;
    const auto path = dir / "Resources/GameSetting/AssetsNameMapping.asset";
    m.SaveFile(path);
    EXPECT_EQ(Slurp(path), expected);
    const AssetsNameMapping back = AssetsNameMapping::FromFile(path);
    EXPECT_EQ(back.mapping, m.mapping);
    EXPECT_EQ(back.mapping.Keys(), (std::vector<std::string>{"Main", "Click", "Board"}));
}

TEST(DataAsset, EveryFieldKindRoundTrips) {
    // Each field gets a value other than its default, so one that is lost on the way shows up
    // below.
    LevelSettings s;
    // The quotes need escaping in JSON, and the last three bytes form one UTF-8 character that has
    // to come back unchanged.
    s.title = "Level \"7\" \xE5\x85\xB3";
    // The lowest 32-bit integer, spelled as a difference because 2147483648 does not fit in a
    // 32-bit int.
    s.level = -2147483647 - 1;
    s.speed = 0.1f;
    s.hard = true;
    s.origin = {1.25f, -2, 3e-5f};
    s.names = {{3, "three"}, {1, "one"}};
    s.scores = {{"b", 2}, {"a", 1}};
    s.next = {{1, 2}, {2, 3}};
    s.times = {{1, 0.3f}, {2, 12.5f}};
    s.spots = {{5, {1, 2, 3}}};
    s.paths[9][1] = {0, 0, 1};
    s.paths[9][2] = {0, 1, 0};
    // An empty inner dictionary has to survive as an entry of its own, and key 4 after key 9 shows
    // that keys are not sorted.
    s.paths[4] = {};
    s.spawns = {{"crate", {1, 0, 2}}, {"coin", {0, 3, 0}}};

    const std::string text = DataAssetSerializer::ToText(s);
    // Widened to double, 0.1f would print as 0.10000000149011612, so the writer has to format the
    // value as a float.
    EXPECT_NE(text.find("\"speed\": 0.1,"), std::string::npos) << "floats are written in their shortest form\n" << text;

    LevelSettings back;
    DataAssetSerializer::ReadInto(back, text, "level.asset");
    EXPECT_EQ(back.title, s.title);
    EXPECT_EQ(back.level, s.level);
    EXPECT_EQ(back.speed, s.speed);
    EXPECT_EQ(back.hard, s.hard);
    EXPECT_EQ(back.origin, s.origin);
    EXPECT_EQ(back.names, s.names);
    EXPECT_EQ(back.scores, s.scores);
    EXPECT_EQ(back.next, s.next);
    EXPECT_EQ(back.times, s.times);
    EXPECT_EQ(back.spots, s.spots);
    EXPECT_EQ(back.paths, s.paths);
    EXPECT_EQ(back.paths.Keys(), (std::vector<std::int32_t>{9, 4}));
    EXPECT_EQ(back.spawns, s.spawns);
    // Writing the copy again must give the same text, which also checks the key order of each
    // dictionary, as the lists follow iteration order.
    EXPECT_EQ(DataAssetSerializer::ToText(back), text);
}

TEST(DataAsset, FloatsAtTheEdgesOfTheirRangeRoundTrip) {
    using Limits = std::numeric_limits<float>;
    // Covers the largest, the lowest, the smallest normal and the smallest subnormal float, then
    // negative zero.
    for (float value : {Limits::max(), Limits::lowest(), Limits::min(), Limits::denorm_min(), -0.0f}) {
        SCOPED_TRACE(value);
        LevelSettings s;
        s.speed = value;
        s.times = {{1, value}};
        LevelSettings back;
        DataAssetSerializer::ReadInto(back, DataAssetSerializer::ToText(s), "edge.asset");
        EXPECT_EQ(back.speed, value);
        // Minus zero compares equal to plus zero, so the check above would miss a lost sign.
        EXPECT_EQ(std::signbit(back.speed), std::signbit(value));
        EXPECT_EQ(back.times, s.times);
    }
}

TEST(DataAsset, HandWrittenFileWithNestedDictionaryAndMissingFields) {
    // Fields left out keep their defaults; the nested values are objects of their own lists.
    const char* text = R"({
      "type": "LevelSettings",
      "level": 3,
      "speed": 2,
      "paths": {"_keys": [7, 8], "_values": [
        {"_keys": [1, 2], "_values": [{"x": 1, "y": 2, "z": 3}, {"x": 4, "y": 5.5, "z": 6}]},
        {"_keys": [1], "_values": []}
      ]}
    })";
    LevelSettings s;
    DataAssetSerializer::ReadInto(s, text, "hand.asset");
    EXPECT_EQ(s.title, "untitled");
    EXPECT_EQ(s.level, 3);
    // An integer is accepted where a float is wanted; the reverse, a fraction for an integer, is
    // an error.
    EXPECT_EQ(s.speed, 2.0f);
    ASSERT_EQ(s.paths.Count(), 2u);
    EXPECT_EQ(s.paths.At(7).Keys(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(s.paths.At(7).At(2), Vector3(4, 5.5f, 6));
    EXPECT_TRUE(s.paths.At(8).Empty()) << "its shorter list (no values) wins";
}

TEST(DataAsset, ReadingReplacesEntriesAlreadyPresent) {
    AssetsNameMapping m;
    m.mapping.Add("Old", "x");
    DataAssetSerializer::ReadInto(m, R"({"type":"AssetsNameMapping","mapping":{"_keys":["New"],"_values":["y"]}})",
                                  "m");
    EXPECT_EQ(m.mapping, (KVData_string_string{{"New", "y"}}));
}

TEST(DataAsset, DuplicateKeyFailsTheReadAndKeepsTheEntriesBeforeIt) {
    AssetsNameMapping m;
    const char* text = R"({"type":"AssetsNameMapping","mapping":{"_keys":["a","b","a","c"],"_values":["1","2","3","4"]}})";
    // The entries a and b are read before the second a fails, and c is never reached. ReadInto
    // works on the caller's object, so the partial result stays visible, whereas FromText throws
    // and returns no object.
    EXPECT_THROW(DataAssetSerializer::ReadInto(m, text, "m"), DuplicateKeyError);
    EXPECT_EQ(m.mapping, (KVData_string_string{{"a", "1"}, {"b", "2"}}));
    EXPECT_THROW(AssetsNameMapping::FromText(text, "m"), DuplicateKeyError);
}

TEST(DataAsset, ParseCreatesTheClassNamedByType) {
    auto asset = DataAssetSerializer::Parse(R"({"type":"AssetsNameMapping","mapping":{"_keys":["k"],"_values":["v"]}})",
                                            "m");
    auto* mapping = dynamic_cast<AssetsNameMapping*>(asset.get());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(mapping->mapping.At("k"), "v");

    // The registry lives for the process, so the unknown name is one no test registers.
    EXPECT_FALSE(DataAssetSerializer::IsRegistered("NeverRegisteredSettings"));
    EXPECT_THROW(DataAssetSerializer::Parse(R"({"type":"NeverRegisteredSettings"})", "l"), DataAssetError);
    // Needed before Parse can create a class defined in this test; ReadInto works without it
    // because the caller supplies the object.
    DataAssetSerializer::RegisterType<LevelSettings>();
    EXPECT_TRUE(DataAssetSerializer::IsRegistered("LevelSettings"));
    auto level = DataAssetSerializer::Parse(R"({"type":"LevelSettings","level":4})", "l");
    ASSERT_NE(dynamic_cast<LevelSettings*>(level.get()), nullptr);
    EXPECT_EQ(static_cast<LevelSettings&>(*level).level, 4);
}

TEST(DataAsset, MalformedFilesAreReportedWithTheFileAndThePlace) {
    // Places are member names joined by dots, with list positions counted from 0 in brackets: in
    // paths._values[0]._values[0].x the first index picks the inner dictionary and the second the
    // vector. The value -3.4028236e38 lies just past the point where rounding still gives the
    // lowest float, so it would become minus infinity. 1e99999 is too large even for a double and
    // already fails as invalid JSON.
    struct Case {
        const char* what;
        const char* text;
        const char* message;  // the error's whole text, or its start when it ends in "..."
    } cases[] = {
        {"not JSON", "{\"type\": ", "lvl.asset: not valid JSON: ..."},
        {"number beyond any type", R"({"type":"LevelSettings","speed":1e99999})", "lvl.asset: not valid JSON: ..."},
        {"top is a list", "[]", "lvl.asset: expected an object at the top, found a list"},
        {"no type", "{}", "lvl.asset: the member \"type\" is missing"},
        {"type not a text", "{\"type\": 3}", "lvl.asset: at type: expected a text, found an integer"},
        {"another class", "{\"type\": \"AssetsNameMapping\"}",
         "lvl.asset: at type: holds a 'AssetsNameMapping', not a 'LevelSettings'"},
        {"text for an integer", R"({"type":"LevelSettings","level":"3"})",
         "lvl.asset: at level: expected an integer, found a text"},
        {"fraction for an integer", R"({"type":"LevelSettings","level":1.5})",
         "lvl.asset: at level: expected an integer, found a number with a fraction"},
        {"integer beyond 32 bits", R"({"type":"LevelSettings","level":2147483648})",
         "lvl.asset: at level: integer 2147483648 is out of the 32-bit range"},
        {"float beyond range", R"({"type":"LevelSettings","speed":1e300})",
         "lvl.asset: at speed: number 1e+300 is out of the float range"},
        {"float rounding past the largest", R"({"type":"LevelSettings","speed":-3.4028236e38})",
         "lvl.asset: at speed: number -3.4028236e+38 is out of the float range"},
        {"dictionary as a list", R"({"type":"LevelSettings","names":[]})",
         "lvl.asset: at names: expected an object, found a list"},
        {"wrong element kind", R"({"type":"LevelSettings","names":{"_keys":[1,"2"],"_values":["a","b"]}})",
         "lvl.asset: at names._keys[1]: expected an integer, found a text"},
        {"nested vector member", R"({"type":"LevelSettings","paths":{"_keys":[1],"_values":[{"_keys":[1],"_values":[{"x":true}]}]}})",
         "lvl.asset: at paths._values[0]._values[0].x: expected a number, found a boolean"},
        {"boolean as number", R"({"type":"LevelSettings","hard":1})",
         "lvl.asset: at hard: expected a boolean, found an integer"},
    };
    for (const auto& c : cases) {
        LevelSettings s;
        try {
            DataAssetSerializer::ReadInto(s, c.text, "lvl.asset");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DataAssetError& e) {
            std::string expected = c.message;
            std::string got = e.what();
            // For these cases the rest of the message is left open. The three dots are cut off and
            // the message is shortened to the same length; the min keeps resize from padding a
            // shorter message with null characters.
            if (expected.ends_with("...")) {
                expected.resize(expected.size() - 3);
                got.resize(std::min(got.size(), expected.size()));
            }
            EXPECT_EQ(got, expected) << c.what;
        }
    }
}

TEST(DataAsset, FileErrorsNameThePath) {
    testing::TempDir dir;
    EXPECT_THROW(AssetsNameMapping::FromFile(dir / "missing.asset"), DataAssetError);
    EXPECT_THROW(DataAssetSerializer::LoadFile(dir / "missing.asset"), DataAssetError);
    LevelSettings s;
    // JSON has no number for infinity, so ToText has to refuse it.
    s.speed = std::numeric_limits<float>::infinity();
    EXPECT_THROW(DataAssetSerializer::ToText(s), DataAssetError);
}

}  // namespace
}  // namespace slidekit::core
