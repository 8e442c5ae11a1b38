/*
 * Exercises the C++ to Lua class binding from the script side. Hand-written glue functions for two
 * small classes are registered by OpenCounter, and the tests run Lua chunks against them, checking
 * results, exact error texts and object lifetimes. A glue function reads its arguments through
 * Args, pushes its results on the Lua stack and returns how many it pushed. Objects pushed with
 * PushShared are co-owned by Lua and die with their last reference, while the one wrapped with
 * MakeHostObject stays owned by the test.
 */
#include "script/LuaBind.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "script/GlueList.h"
#include "support/FreshProcess.h"
#include "support/ScriptFixture.h"

namespace slidekit::script {
namespace {

class Counter {
public:
    virtual ~Counter() = default;
    std::int64_t value = 0;
    std::map<std::string, std::int64_t> marks;
};

class NamedCounter : public Counter {
public:
    std::string name = "named";
};

// Argument 1 is the object itself, so the first value inside the parentheses of c:Add(2) is
// argument 2, the position that error messages report. The result is the new total: on a fresh
// counter Add(2) gives 2 and Add(40) then gives 42.
int Counter_Add(lua_State* L) {
    Args args(L);
    auto& self = args.Self<Counter>();
    self.value += args.Integer(2, "amount");
    lua_pushinteger(L, self.value);
    return 1;
}

// bool TryGetMark(string key, out int64 mark): the out value comes as a second result.
int Counter_TryGetMark(lua_State* L) {
    Args args(L);
    auto& self = args.Self<Counter>();
    auto it = self.marks.find(args.String(2, "key"));
    // Both branches below push a second value, so the fixed count of 2 holds for a missing key
    // too, which yields false and nil.
    lua_pushboolean(L, it != self.marks.end());
    if (it == self.marks.end())
        lua_pushnil(L);
    else
        lua_pushinteger(L, it->second);
    return 2;
}

int Counter_Fail(lua_State* L) {
    Args args(L);
    std::string local = "a C++ local with a destructor";
    // The message is built before unwinding destroys `local`, so its text survives. The script
    // sees this as an ordinary Lua error with its own position in front.
    throw std::runtime_error("counter broke: " + local);
}

// Runs when a script reads c.value, without a call. No setter goes with it, and assigning to the
// property is reported as read-only.
int Counter_value(lua_State* L) {
    Args args(L);
    lua_pushinteger(L, args.Self<Counter>().value);
    return 1;
}

// Once this returns, Lua holds the only reference, so the counter lives exactly as long as the
// script keeps it.
int Counter_Create(lua_State* L) {
    PushShared(L, std::make_shared<Counter>());
    return 1;
}

int Counter_CreateNamed(lua_State* L) {
    PushShared(L, std::make_shared<NamedCounter>());
    return 1;
}

// A static property has no object, so no self is read here.
int Counter_instances(lua_State* L) {
    lua_pushinteger(L, 3);
    return 1;
}

int NamedCounter_Name(lua_State* L) {
    Args args(L);
    lua_pushstring(L, args.Self<NamedCounter>().name.c_str());
    return 1;
}

// The {nullptr, nullptr} entry ends a luaL_Reg list. The array carries no length, so a list
// without it would be read past its end.
const luaL_Reg counterMethods[] = {
    {"Add", Counter_Add}, {"TryGetMark", Counter_TryGetMark}, {"Fail", Counter_Fail}, {nullptr, nullptr}};
const luaL_Reg counterProperties[] = {{"value", Counter_value}, {nullptr, nullptr}};
const luaL_Reg counterStatics[] = {
    {"Create", Counter_Create}, {"CreateNamed", Counter_CreateNamed}, {nullptr, nullptr}};
const luaL_Reg counterStaticProperties[] = {{"instances", Counter_instances}, {nullptr, nullptr}};
const luaL_Reg namedMethods[] = {{"Name", NamedCounter_Name}, {nullptr, nullptr}};

// A family of functions added to Counter after its registration.
int Counter_Double(lua_State* L) {
    Args args(L);
    auto& self = args.Self<Counter>();
    self.value *= 2;
    lua_pushinteger(L, self.value);
    return 1;
}
const luaL_Reg familyMethods[] = {{"Double", Counter_Double}, {nullptr, nullptr}};

// Counter is registered first because NamedCounter names it as its base. Double is added before
// the derived class is registered, and the inheritance test calls it on a NamedCounter in that
// order.
void OpenCounter(lua_State* L) {
    RegisterClass<Counter>(L, ClassDef{"Counter", counterMethods, counterProperties, counterStatics,
                                       counterStaticProperties});
    AddMethods<Counter>(L, familyMethods);
    RegisterClass<NamedCounter, Counter>(L, ClassDef{"NamedCounter", namedMethods});
}

class LuaBindTest : public testing::FreshProcessTest {
protected:
    std::string ErrorOf(const std::string& chunk) { return lua.ErrorOf(chunk); }

    // The leading '=' makes Lua use the rest of the chunk name as it stands, which is why the
    // expected positions read "test:1:".
    testing::ScriptFixture lua{{OpenCounter}, "=test"};
};

TEST_F(LuaBindTest, MethodsPropertiesStaticsAndOutParameters) {
    // The last call in a return list keeps all its results, so four expressions give five values:
    // 42, 42, 3, false and nil.
    auto r = lua.Run(R"(
        local c = Counter.Create()
        c:Add(2)
        local after = c:Add(40)
        return after, c.value, Counter.instances, c:TryGetMark('none')
    )");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(std::get<std::int64_t>(r[0]), 42);
    EXPECT_EQ(std::get<std::int64_t>(r[1]), 42);
    EXPECT_EQ(std::get<std::int64_t>(r[2]), 3);
    EXPECT_EQ(std::get<bool>(r[3]), false);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(r[4]));

    // Lua gets only the address of this object, so it has to outlive the scripts that use it.
    Counter held;
    held.marks["best"] = 9;
    lua.Env().Global().Set("held", MakeHostObject(&held));
    auto found = lua.Run("return held:TryGetMark('best')");
    EXPECT_EQ(std::get<bool>(found.at(0)), true);
    EXPECT_EQ(std::get<std::int64_t>(found.at(1)), 9);
    // A host object read back is the same object.
    auto back = std::get<HostObject>(lua.Env().Global().Get("held"));
    EXPECT_EQ(back.pointer, &held);
    EXPECT_EQ(std::get<bool>(lua.Run("return held == held")[0]), true);
}

TEST_F(LuaBindTest, ArgumentErrorsNameClassMethodPositionAndArgument) {
    // A call with a dot passes no hidden self, so c.Add(5, 1) puts 5 in position 1 and fails
    // there. The NamedCounter case shows that a base object is not accepted where the derived
    // class is needed. The texts are compared whole, so a change of wording in the binding breaks
    // this table.
    struct Case {
        std::string chunk;
        std::string message;
    } cases[] = {
        {"Counter.Create():Add('x')", "test:1: Counter.Add: argument 2 (amount) must be an integer, got string"},
        {"Counter.Create():Add(1.5)",
         "test:1: Counter.Add: argument 2 (amount) must be an integer (not a fraction), got number"},
        {"Counter.Create():Add()", "test:1: Counter.Add: argument 2 (amount) must be an integer, got no value"},
        {"local c = Counter.Create() c.Add(5, 1)",
         "test:1: Counter.Add: argument 1 (self) must be a Counter, got number"},
        {"Counter.CreateNamed().Name(Counter.Create())",
         "test:1: NamedCounter.Name: argument 1 (self) must be a NamedCounter, got Counter"},
        {"Counter.Create().value = 3", "test:1: Counter.value is read-only"},
        {"Counter.instances = 3", "test:1: Counter.instances is read-only"},
        {"Counter.Create():Fail()", "test:1: counter broke: a C++ local with a destructor"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.chunk), c.message) << c.chunk;
}

TEST_F(LuaBindTest, DerivedObjectsUseBaseMethodsAndPassAsTheBase) {
    // The value is read before Double runs, so it is 5 while Double returns 10.
    auto r = lua.Run("local n = Counter.CreateNamed() n:Add(5) return n:Name(), n.value, n:Double()");
    EXPECT_EQ(std::get<std::string>(r.at(0)), "named");
    EXPECT_EQ(std::get<std::int64_t>(r.at(1)), 5);
    EXPECT_EQ(std::get<std::int64_t>(r.at(2)), 10);  // a family method added before the derived class
    // Counter here is the class table, not an instance, hence "got table".
    EXPECT_EQ(ErrorOf("Counter.Create().Double(Counter)"),
              "test:1: Counter.Double: argument 1 (self) must be a Counter, got table");
}

TEST_F(LuaBindTest, HostErrorsCanBeCaughtByScriptsAndLeaveTheStackClean) {
    int top = lua_gettop(lua.Env().State());
    // The method is fetched with a dot, so the second Counter passed to pcall becomes its self.
    // The script catches the error, and Run returns normally.
    auto r = lua.Run("local ok, e = pcall(Counter.Create().Fail, Counter.Create()) return ok, e");
    EXPECT_EQ(std::get<bool>(r.at(0)), false);
    EXPECT_NE(std::get<std::string>(r.at(1)).find("counter broke"), std::string::npos);
    EXPECT_EQ(lua_gettop(lua.Env().State()), top);
}

TEST_F(LuaBindTest, SharedObjectsLiveWhileAScriptHoldsThem) {
    std::weak_ptr<Counter> watch;
    {
        auto c = std::make_shared<Counter>();
        watch = c;
        lua_State* L = lua.Env().State();
        // Lua takes its own share here. When the block ends `c` gives up the test's share, and the
        // global alone keeps the object alive.
        PushShared(L, c);
        lua_setglobal(L, "kept");
    }
    lua.Run("collectgarbage()");
    EXPECT_FALSE(watch.expired());
    // Clearing the global makes the object unreachable. Lua runs a finaliser in the cycle that
    // finds the object dead and frees the memory in a later one, hence two collections.
    lua.Run("kept = nil collectgarbage() collectgarbage()");
    EXPECT_TRUE(watch.expired());
}

TEST_F(LuaBindTest, AScriptRunningTheFinaliserItselfGetsErrorsNotAFreedObject) {
    std::weak_ptr<Counter> watch;
    {
        auto c = std::make_shared<Counter>();
        watch = c;
        PushShared(lua.Env().State(), c);
        lua_setglobal(lua.Env().State(), "kept");
    }
    // Calling __gc by hand gives up the shared reference while `kept` still names the Lua value.
    // The two pcalls then try a method and a property on it, which take different ways into the
    // binding.
    auto r = lua.Run(R"(
        local mt = debug.getmetatable(kept)
        mt.__gc(kept)
        mt.__gc(kept)  -- a second time does nothing
        mt.__gc(42)    -- nor does a value that is no host object
        local okAdd, errAdd = pcall(kept.Add, kept, 1)
        local okValue, errValue = pcall(function() return kept.value end)
        return tostring(kept), mt.__tostring(42), okAdd, errAdd, okValue, errValue
    )");
    EXPECT_TRUE(watch.expired());  // Lua held the only reference
    ASSERT_EQ(r.size(), 6u);
    // tostring still works after the release and shows the class name, so a script can print such
    // a value without an error.
    EXPECT_EQ(std::get<std::string>(r[0]), "Counter: released");
    EXPECT_EQ(std::get<std::string>(r[1]), "42");
    EXPECT_EQ(std::get<bool>(r[2]), false);
    EXPECT_EQ(std::get<std::string>(r[3]),
              "Counter.Add: argument 1 (self) must be a Counter, got released Counter");  // pcall is the caller
    EXPECT_EQ(std::get<bool>(r[4]), false);
    // This read happens inside a Lua function, so a position may precede the message and only the
    // end is matched.
    EXPECT_NE(std::get<std::string>(r[5]).find("got released Counter"), std::string::npos) << std::get<std::string>(r[5]);
    // Read back, a released object is nil; the real collection later is harmless.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lua.Env().Global().Get("kept")));
    lua.Run("kept = nil collectgarbage() collectgarbage()");
}

}  // namespace
}  // namespace slidekit::script
