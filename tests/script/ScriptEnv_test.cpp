/*
 * Tests the Lua environment wrapper by itself: value conversion in both directions, table and
 * function handles, Lua errors turned into ScriptError, and require served by C++ loaders. Each
 * test builds its own ScriptEnv, so no globals or loaded modules carry over. Several tests compare
 * the height of the Lua stack before and after an operation, because a value left behind or popped
 * too many would upset whoever uses the stack next. The last test goes from Lua into C++ and back
 * into Lua, inside a coroutine.
 */
#include "script/ScriptEnv.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "script/LuaBind.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::script {
namespace {

TEST(ScriptEnv, ValuesCrossBothWaysByTheConversionRules) {
    ScriptEnv env;
    auto echo = env.DoString("return function(...) return ... end");
    auto fn = std::get<ScriptFunction>(echo.at(0));
    // The largest 64-bit integer has no exact double. Passed through a floating-point number it
    // would round up to 2^63, so this value shows that integers are not converted on the way.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // The explicit length 3 keeps the zero byte and the 'b' after it. Without the length the
    // string would end at 'a'.
    ScriptValues args = {std::monostate{}, true, big, std::int64_t{-1}, 0.5, std::string("a\0b", 3), env.NewTable()};
    ScriptValues back = fn.Call(args);
    ASSERT_EQ(back.size(), args.size());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(back[0]));
    EXPECT_EQ(std::get<bool>(back[1]), true);
    EXPECT_EQ(std::get<std::int64_t>(back[2]), big);  // 64 bits survive
    EXPECT_EQ(std::get<std::int64_t>(back[3]), -1);
    EXPECT_EQ(std::get<double>(back[4]), 0.5);
    EXPECT_EQ(std::get<std::string>(back[5]), std::string("a\0b", 3));
    // Compares identity, not contents: another empty table would not count as the same value.
    EXPECT_TRUE(std::get<ScriptTable>(back[6]).SameValue(std::get<ScriptTable>(args[6])));

    // Lua-side types: integers and floats stay apart.
    auto r = env.DoString("return 1 << 62, 3.0");
    EXPECT_EQ(std::get<std::int64_t>(r.at(0)), std::int64_t{1} << 62);
    EXPECT_EQ(std::get<double>(r.at(1)), 3.0);
}

TEST(ScriptEnv, TablesReadNarrowAndIterateInSequenceOrder) {
    ScriptEnv env;
    // The four plain values take keys 1 to 4. The named fields and [-3] lie outside that sequence,
    // so Length gives 4.
    env.DoString("T = { 1.25, 2, 3, 10, name = 'x', n = 5, sub = {}, f = function() end, [-3] = 7 }");
    ScriptTable t = *env.Global().GetTable("T");
    EXPECT_FLOAT_EQ(t.GetFloat(1), 1.25f);
    // A missing key reads as 0 and does not throw.
    EXPECT_FLOAT_EQ(t.GetFloat(99), 0.0f);
    EXPECT_EQ(t.Length(), 4);
    EXPECT_TRUE(t.GetTable("sub").has_value());
    EXPECT_FALSE(t.GetTable("f").has_value());  // a function is not a table
    EXPECT_TRUE(t.GetFunction("f").has_value());
    EXPECT_FALSE(t.GetFunction("missing").has_value());

    std::vector<std::pair<std::int64_t, std::int64_t>> ints;
    std::map<std::string, std::string> strings;
    // The type of the key picks the callback, and the value must then convert to that callback's
    // type. So n = 5 arrives as the string "5", while `sub` and `f` are skipped because a table
    // and a function have no string form here.
    t.ForEach([&](std::int64_t k, std::int64_t v) { ints.emplace_back(k, v); },
              [&](const std::string& k, const std::string& v) { strings[k] = v; });
    // 1.25 is no integer: skipped; the sequence comes first and in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{2, 2}, {3, 3}, {4, 10}, {-3, 7}};
    EXPECT_EQ(ints, expected);
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"name", "x"}, {"n", "5"}}));

    t.Set(std::int64_t{5}, std::int64_t{42});
    t.Set("name", std::string("y"));
    // Storing the empty value writes nil, which in Lua removes the field.
    t.Set("sub", std::monostate{});
    auto check = env.DoString("return T[5], T.name, T.sub");
    EXPECT_EQ(std::get<std::int64_t>(check[0]), 42);
    EXPECT_EQ(std::get<std::string>(check[1]), "y");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(check[2]));
}

TEST(ScriptEnv, LuaErrorsBecomeExceptionsWithMessageAndTraceback) {
    ScriptEnv env;
    env.DoString("function Fails() error('boom') end\nfunction Outer() Fails() end", "=game");
    auto outer = *env.Global().GetFunction("Outer");
    try {
        outer.Call();
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "game:1: boom");
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.Traceback().find("Outer"), std::string::npos) << e.Traceback();
    }
    // A compile error names the chunk and the line.
    try {
        env.DoString("x = = 1", "=broken");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("broken:1:"), std::string::npos) << e.what();
    }
    // Non-string error values still give a message; the stack is left clean.
    int top = lua_gettop(env.State());
    // The error value is a table without a __tostring, so there is no text to take from it
    // directly.
    EXPECT_THROW(env.DoString("error({})"), ScriptError);
    EXPECT_EQ(lua_gettop(env.State()), top);
}

TEST(ScriptEnv, HandlesKeepValuesAliveAndOutliveTheEnvironmentSafely) {
    // Declared outside the block so that the handle outlives the environment it came from.
    std::optional<ScriptTable> kept;
    {
        ScriptEnv env;
        // No Lua variable refers to this table. The handle alone has to keep it alive through the
        // two collections below.
        kept = std::get<ScriptTable>(env.DoString("return { v = 7 }").at(0));
        env.DoString("collectgarbage(); collectgarbage()");
        EXPECT_EQ(std::get<std::int64_t>(kept->Get("v")), 7);
    }
    EXPECT_FALSE(kept->Alive());
    // The Lua state is gone by now, so the handle has to notice this before it touches the state,
    // and it throws.
    EXPECT_THROW(kept->Get("v"), ScriptError);
}

TEST(ScriptEnv, HandlesCompareByValueWithinOneEnvironmentOnly) {
    ScriptEnv first;
    ScriptEnv second;
    ScriptTable a = first.Global();
    ScriptTable b = second.Global();
    // A marker on each stack. A comparison that popped one value too many would remove it, which
    // the loop at the end would notice.
    lua_pushliteral(first.State(), "below");
    lua_pushliteral(second.State(), "below");
    // Each call to Global() makes a new handle, yet both refer to the same table and so compare
    // equal.
    EXPECT_TRUE(a.SameValue(first.Global()));
    EXPECT_FALSE(a.SameValue(first.NewTable()));
    EXPECT_FALSE(a.SameValue(b));
    EXPECT_FALSE(b.SameValue(a));
    for (ScriptEnv* env : {&first, &second}) {  // neither stack lost or gained a value
        EXPECT_EQ(lua_gettop(env->State()), 1);
        EXPECT_STREQ(lua_tostring(env->State(), -1), "below");
    }
}

TEST(ScriptEnv, AStoreOrCallThatCannotStartThrowsAndLeavesTheStackAsItWas) {
    ScriptEnv env;
    lua_State* L = env.State();
    ScriptTable t = env.NewTable();
    auto count = std::get<ScriptFunction>(env.DoString("return function(...) return select('#', ...) end").at(0));
    int object = 0;
    const HostObject classless{&object, nullptr, nullptr};
    // A binding for int exists as a C++ object, but no class was registered for it in this
    // environment, so Lua has nothing to attach to the value.
    const HostObject unregistered{&object, &BindingOf<int>(), nullptr};
    // Each action fails before any Lua code runs. In the third, an argument that converts comes
    // before the one that does not, so whatever was pushed has to be taken off again. The fourth
    // passes a million values, which is the usual limit of a whole Lua stack, and the function and
    // the marker need room as well.
    struct Case {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"store a host object without a class", [&] { t.Set("k", classless); }},
        {"store a host object of an unregistered class", [&] { t.Set(std::int64_t{1}, unregistered); }},
        {"pass a host object without a class", [&] { count.Call({std::int64_t{1}, classless}); }},
        {"pass more arguments than a Lua stack holds", [&] { count.Call(ScriptValues(1'000'000)); }},
    };
    for (const auto& c : cases) {
        lua_pushliteral(L, "below");  // what the caller had on the stack
        int top = lua_gettop(L);
        // Accepts any exception type, since only the throw and the state of the stack matter here.
        EXPECT_ANY_THROW(c.action()) << c.what;
        EXPECT_EQ(lua_gettop(L), top) << c.what;
        EXPECT_STREQ(lua_tostring(L, -1), "below") << c.what;
        lua_settop(L, 0);
    }
    // The environment still works.
    EXPECT_EQ(std::get<std::int64_t>(count.Call({std::int64_t{1}, std::int64_t{2}}).at(0)), 2);
    // The failed store under key 1 left nothing behind; otherwise the length would be 1.
    EXPECT_EQ(t.Length(), 0);
}

TEST(ScriptEnv, PrintWritesOneInfoLine) {
    testing::LogCapture log;
    ScriptEnv env;
    // The values are joined by tabs into one record. nil and true are written as words, and no
    // line break is added.
    env.DoString("print('score', 10, nil, true, 1.5)");
    ASSERT_EQ(log->Records().size(), 1u);
    EXPECT_EQ(log->Records()[0].level, platform::LogLevel::Info);
    EXPECT_EQ(log->Records()[0].message, "score\t10\tnil\ttrue\t1.5");
}

TEST(ScriptEnv, RequireAsksTheLoadersAndNamesTheChunkAfterTheModule) {
    ScriptEnv env;
    std::vector<std::string> asked;
    // An empty optional means that this loader does not have the module, and require then reports
    // it as not found. Each request is recorded, so the test can tell when the loader was asked.
    env.AddLoader([&](std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        if (name == "util.math") return std::string("return { twice = function(x) return 2 * x end }");
        if (name == "bad") return std::string("local = 1");
        return std::nullopt;
    });
    auto r = env.DoString("return require('util.math').twice(21)");
    EXPECT_EQ(std::get<std::int64_t>(r.at(0)), 42);
    env.DoString("require('util.math')");  // already loaded: not asked again
    EXPECT_EQ(asked, std::vector<std::string>{"util.math"});

    try {
        env.DoString("require('bad')");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("bad:1:"), std::string::npos) << e.what();
    }
    // A module no loader has is not found, even when a file of that name lies in
    // the working folder (Lua's own file searchers would have run it).
    testing::TempDir folder;
    folder.Write("nowhere.lua", "ranFromTheWorkingFolder = true return {}");
    // The working folder belongs to the whole process, so it is saved here and put back before the
    // checks and before `folder` goes out of scope.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::string error;
    try {
        env.DoString("require('nowhere')");
    } catch (const ScriptError& e) {
        error = e.what();
    }
    std::filesystem::current_path(previous);
    EXPECT_NE(error.find("module 'nowhere' not found"), std::string::npos) << error;
    // The file sets this global when it runs, so nil proves that it was never executed.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(env.Global().Get("ranFromTheWorkingFolder")));
    // Modules the script preloads itself still come first.
    auto preloaded = env.DoString("package.preload.util = function() return 'mine' end return require 'util'");
    EXPECT_EQ(std::get<std::string>(preloaded.at(0)), "mine");
}

TEST(ScriptEnv, LoaderExceptionsBecomeLuaErrorsThatScriptsCanCatch) {
    ScriptEnv env;
    // A plain C++ exception and not a ScriptError. It has to become a Lua error before it reaches
    // Lua's C frames, and pcall then returns its text.
    env.AddLoader([](std::string&) -> std::optional<std::string> { throw std::runtime_error("store unreadable"); });
    auto r = env.DoString("local ok, err = pcall(require, 'x') return ok, err");
    EXPECT_EQ(std::get<bool>(r.at(0)), false);
    EXPECT_NE(std::get<std::string>(r.at(1)).find("store unreadable"), std::string::npos);
}

}  // namespace
}  // namespace slidekit::script

namespace slidekit::script {
namespace {

// Inside a coroutine, L is that coroutine's own state and not env.State(), so the function is read
// from the stack of L. With x * 2 as the callback, 20 becomes 40 and the result is 41.
int CallBack(lua_State* L) {
    // A host function that calls back into Lua through a handle.
    ScriptFunction f = ScriptFunction::FromStack(L, 1);
    ScriptValues r = f.Call({std::int64_t{20}});
    lua_pushinteger(L, std::get<std::int64_t>(r.at(0)) + 1);
    return 1;
}

TEST(ScriptEnv, HostCallbacksWorkFromInsideCoroutines) {
    ScriptEnv env;
    lua_pushcfunction(env.State(), [](lua_State* L) -> int {
        // A negative count means that CallBack failed and its error value is on top of the stack.
        // lua_error is called only here, where no C++ objects are alive, because it may jump out
        // without running destructors.
        int n = detail::Guarded(L, CallBack);
        if (n < 0) return lua_error(L);
        return n;
    });
    lua_setglobal(env.State(), "callBack");
    // The first co() yields 41. The second resumes after that yield and calls a function that
    // tries to yield through the C++ call; pcall catches the error and gives false and a message.
    auto r = env.DoString(R"(
        local co = coroutine.wrap(function()
            coroutine.yield(callBack(function(x) return x * 2 end))
            -- yielding inside the host's call cannot work; it fails as a plain Lua error
            return pcall(callBack, function(x) coroutine.yield(x) return x end)
        end)
        return co(), co()
    )");
    EXPECT_EQ(std::get<std::int64_t>(r.at(0)), 41);
    EXPECT_EQ(std::get<bool>(r.at(1)), false);
    // Checked on the main state: neither the coroutine nor the failed call left a value there.
    EXPECT_EQ(lua_gettop(env.State()), 0);
}

}  // namespace
}  // namespace slidekit::script
