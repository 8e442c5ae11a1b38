#include "script/LuaFamily.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FreshProcess.h"
#include "support/ScriptFixture.h"

namespace slidekit::script {
namespace {

// A host class whose script surface is declared only.
class Gauge {
public:
    virtual ~Gauge() = default;
    std::string label = "gauge";
    float level = 0;
    bool destroyed = false;
    bool IsDestroyed() const { return destroyed; }
};

enum class Mood { Calm, Busy, Angry };

Gauge& Shared() {
    static Gauge gauge;
    return gauge;
}

// Static functions, one per conversion the template offers.
std::int64_t Sum(std::int32_t a, std::int64_t b, double c) { return a + b + static_cast<std::int64_t>(c); }
std::string Describe(const std::string& text, std::string_view view, bool flag, float number) {
    return text + "|" + std::string(view) + "|" + (flag ? "true" : "false") + "|" + std::to_string(number);
}
std::string Optional(std::optional<std::int32_t> count, std::optional<std::string> name) {
    return (count ? std::to_string(*count) : "none") + "," + name.value_or("none");
}
// A result and three out parameters: four results in this order.
bool Split(std::int32_t value, std::int32_t& half, float& fraction, std::string& text) {
    half = value / 2;
    fraction = static_cast<float>(value) / 4.0f;
    text = "v" + std::to_string(value);
    return value % 2 == 0;
}
void Outs(std::int32_t& zero, bool& no, std::string& empty) { (void)zero, (void)no, (void)empty; }
std::int64_t Length(const ScriptTable& table) { return table.Length(); }
std::int64_t CallIt(ScriptFunction f) { return std::get<std::int64_t>(f.Call({ScriptValue(std::int64_t{20})}).at(0)); }
std::int32_t MoodNumber(Mood mood) { return static_cast<std::int32_t>(mood); }
Gauge* Find(const std::string& name) { return name == "shared" ? &Shared() : nullptr; }
std::shared_ptr<Gauge> Make(const std::string& label) {
    auto gauge = std::make_shared<Gauge>();
    gauge->label = label;
    return gauge;
}
std::vector<Gauge*> WithHoles() { return {&Shared(), nullptr, &Shared()}; }
std::optional<std::string> Maybe(bool give) { return give ? std::optional<std::string>("given") : std::nullopt; }

// Methods: the host object comes first and is argument 1.
void Fill(Gauge& gauge, float level) { gauge.level = level; }
std::string LabelOf(const Gauge& gauge, Gauge* other) { return gauge.label + "+" + (other ? other->label : "nil"); }
void Read(Gauge& gauge, float& level, std::string& label) {
    level = gauge.level;
    label = gauge.label;
}
void Fail(Gauge&) { throw std::runtime_error("gauge broke"); }

}  // namespace

template <>
struct family::EnumValues<Mood> {
    static constexpr int count = 3;
};

namespace {

const FamilyFunction statics[] = {
    Fn<&Sum>("Sum", "a, b, c", "Adds."),
    Fn<&Describe>("Describe", "text, view, flag, number", "Joins."),
    Fn<&Optional>("Optional", "count, name", "Optional arguments."),
    Fn<&Split>("Split", "value", "A result and out parameters."),
    Fn<&Outs>("Outs", "", "Out parameters only."),
    Fn<&Length>("Length", "table", "A table's length."),
    Fn<&CallIt>("CallIt", "f", "Calls back."),
    Fn<&MoodNumber>("MoodNumber", "mood", "An enum."),
    Fn<&Find>("Find", "name", "A host object or nil."),
    Fn<&Make>("Make", "label", "A shared host object."),
    Fn<&WithHoles>("WithHoles", "", "A sequence with a hole."),
    Fn<&Maybe>("Maybe", "give", "An optional result."),
};

const FamilyFunction methods[] = {
    Fn<&Fill>("Fill", "level", "Sets the level."),
    Fn<&LabelOf>("LabelOf", "other", "Labels."),
    Fn<&Read>("Read", "", "Out parameters of a method."),
    Fn<&Fail>("Fail", "", "Throws."),
};

void OpenGauge(lua_State* L) {
    RegisterClass<Gauge>(L, ClassDef{"Gauge"});
    RegisterMethods<Gauge>(L, methods);
    RegisterStatics(L, "Gauges", statics);
}

class LuaFamilyTest : public testing::FreshProcessTest {
protected:
    LuaFamilyTest() {
        Shared() = Gauge{};
        Shared().label = "shared";
    }
    testing::ScriptFixture lua{{OpenGauge}, "=test"};
};

TEST_F(LuaFamilyTest, ArgumentsAndResultsConvertByTheirCxxTypes) {
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return Gauges.Sum(1, 2, 3.9)", "6"},
        {"return Gauges.Describe('a', 'b', true, 0.5)", "a|b|true|0.500000"},
        {"return Gauges.Optional()", "none,none"},
        {"return Gauges.Optional(nil, 'x')", "none,x"},
        {"return Gauges.Optional(3)", "3,none"},
        {"return table.concat({tostring(Gauges.Split(7))}, ' ')", "false"},
        {"local ok, half, f, t = Gauges.Split(7) return tostring(ok)..' '..half..' '..f..' '..t", "false 3 1.75 v7"},
        {"local a, b, c = Gauges.Outs() return math.type(a)..a..tostring(b)..'['..c..']'", "integer0false[]"},
        {"return select('#', Gauges.Outs())", "3"},
        {"return Gauges.Length({1, 2, 3})", "3"},
        {"return Gauges.CallIt(function(x) return x * 2 end)", "40"},
        {"return Gauges.MoodNumber(2)", "2"},
        {"return Gauges.Find('shared'):LabelOf(nil)", "shared+nil"},
        {"return tostring(Gauges.Find('other'))", "nil"},
        {"local g = Gauges.Make('made') g:Fill(0.25) local l, s = g:Read() return l..s", "0.25made"},
        {"local t = Gauges.WithHoles() return tostring(t[2])..' '..t[3]:LabelOf(t[1])", "nil shared+shared"},
        {"return tostring(Gauges.Maybe(false))..Gauges.Maybe(true)", "nilgiven"},
        {"return Gauges.Make('a'):LabelOf(Gauges.Make('b'))", "a+b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua.RunText(std::string("return tostring((function() ") + c.chunk + " end)())"), c.expected)
            << c.chunk;
}

TEST_F(LuaFamilyTest, BadArgumentsNameTheFunctionThePositionAndTheArgument) {
    Shared().destroyed = false;
    struct Case {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"Gauges.Sum('1', 2, 3)", "test:1: Gauges.Sum: argument 1 (a) must be an integer, got string"},
        {"Gauges.Sum(1, 2.5, 3)", "test:1: Gauges.Sum: argument 2 (b) must be an integer (not a fraction), got number"},
        {"Gauges.Sum(1, 2)", "test:1: Gauges.Sum: argument 3 (c) must be a number, got no value"},
        {"Gauges.Sum(2^40, 1, 1)", "test:1: Gauges.Sum: argument 1 (a) must be a 32-bit integer, got number"},
        {"Gauges.Describe('a', 'b', nil, 1)", "test:1: Gauges.Describe: argument 3 (flag) must be a boolean, got nil"},
        {"Gauges.Optional('3')", "test:1: Gauges.Optional: argument 1 (count) must be an integer, got string"},
        {"Gauges.Length(4)", "test:1: Gauges.Length: argument 1 (table) must be a table, got number"},
        {"Gauges.CallIt(nil)", "test:1: Gauges.CallIt: argument 1 (f) must be a function, got nil"},
        {"Gauges.MoodNumber(3)", "test:1: Gauges.MoodNumber: argument 1 (mood) must be 0, 1 or 2, got 3"},
        {"Gauges.Find('shared').Fill({}, 1)", "test:1: Gauge.Fill: argument 1 (behaviour) must be a Gauge, got table"},
        {"Gauges.Find('shared'):LabelOf(5)", "test:1: Gauge.LabelOf: argument 2 (other) must be a Gauge, got number"},
        {"Gauges.Find('shared'):Fill('full')", "test:1: Gauge.Fill: argument 2 (level) must be a number, got string"},
        {"Gauges.Find('shared'):Fail()", "test:1: gauge broke"},
    };
    for (const auto& c : cases) EXPECT_EQ(lua.ErrorOf(c.chunk), c.message) << c.chunk;
}

TEST_F(LuaFamilyTest, ADestroyedHostObjectIsAnArgumentErrorNotAUse) {
    Shared().destroyed = true;
    EXPECT_EQ(lua.ErrorOf("Gauges.Find('shared'):Fill(1)"), "test:1: Gauge.Fill: the Gauge has been destroyed");
    EXPECT_EQ(lua.ErrorOf("Gauges.Make('x'):LabelOf(Gauges.Find('shared'))"),
              "test:1: Gauge.LabelOf: argument 2 (other) is a destroyed Gauge");
    EXPECT_EQ(Shared().level, 0.0f);
}

TEST_F(LuaFamilyTest, EveryDeclaredFunctionDescribesItself) {
    lua_State* L = lua.Env().State();
    lua_getglobal(L, "Gauges");
    lua_getfield(L, -1, "Split");
    const FamilyFunction* split = DeclaredFunction(L, -1);
    lua_getglobal(L, "print");
    EXPECT_EQ(DeclaredFunction(L, -1), nullptr);
    lua_settop(L, 0);
    ASSERT_NE(split, nullptr);
    EXPECT_STREQ(split->name, "Split");
    EXPECT_STREQ(split->summary, "A result and out parameters.");
    EXPECT_EQ(split->parameterTypes(), (std::vector<std::string>{"integer"}));
    EXPECT_EQ(split->resultTypes(), (std::vector<std::string>{"boolean", "integer", "number", "string"}));
    EXPECT_EQ(methods[1].parameterTypes(), (std::vector<std::string>{"Gauge", "Gauge?"}));
    EXPECT_EQ(statics[2].parameterTypes(), (std::vector<std::string>{"integer?", "string?"}));
    EXPECT_EQ(statics[10].resultTypes(), (std::vector<std::string>{"Gauge[]"}));
}

TEST_F(LuaFamilyTest, ATableWhoseNamesDoNotFitItsFunctionsIsRefused) {
    static const FamilyFunction wrong[] = {Fn<&Sum>("Sum", "a, b", "Two names for three arguments.")};
    lua_State* L = lua.Env().State();
    int top = lua_gettop(L);
    EXPECT_THROW(RegisterStatics(L, "Wrong", wrong), std::logic_error);
    EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
}  // namespace slidekit::script
