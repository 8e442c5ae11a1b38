// Frame callbacks from Lua functions: a function is one identity.
#include <gtest/gtest.h>

#include "core/modules/LoopManager.h"
#include "core/wrap_Core.h"
#include "script/GlueList.h"
#include "script/LuaBind.h"
#include "script/wrap_Script.h"
#include "support/FreshProcess.h"

namespace slidekit::script {
namespace {

TEST(LoopManagerGlue, TheSameFunctionRemovesWhatItAddedAndErrorsReachTheFrame) {
    testing::FreshProcess fresh;
    AddScriptGlue(OpenModules);
    AddScriptGlue(core::OpenLoopManager);
    {
        // The environment is declared before the loop, so it is destroyed after it. Callbacks left
        // in the loop are then released while the Lua state they belong to still exists.
        ScriptEnv env;
        core::LoopManager loop;
        env.Global().Set("loop", ScriptValue(MakeHostObject<core::ILoopManager>(&loop)));
        // Functions a and b are globals so that a later chunk can pass the same function to
        // RemoveUpdate. The late callback is anonymous, so the script has no handle left to remove
        // it with.
        env.DoString(R"(
            calls = { a = 0, b = 0, late = 0 }
            function a() calls.a = calls.a + 1 end
            function b() calls.b = calls.b + 1 end
            loop:AddUpdate(a)
            loop:AddUpdate(b)
            loop:AddLateUpdate(function() calls.late = calls.late + 1 end)
        )");
        loop.OnUpdate();
        env.DoString("loop:RemoveUpdate(a) loop:RemoveUpdate(function() end)");  // a fresh function removes nothing
        loop.OnUpdate();
        loop.OnLateUpdate();
        auto calls = *env.Global().GetTable("calls");
        // Both updates ran in the first tick. After a was removed only b ran in the second, which
        // gives a=1 and b=2.
        EXPECT_EQ(std::get<std::int64_t>(calls.Get("a")), 1);
        EXPECT_EQ(std::get<std::int64_t>(calls.Get("b")), 2);
        EXPECT_EQ(std::get<std::int64_t>(calls.Get("late")), 1);

        env.DoString("loop:AddFixedUpdate(function() error('physics broke') end)");
        EXPECT_THROW(loop.OnFixedUpdate(), ScriptError);
        // Clears the failing fixed callback, which would otherwise throw again in the later
        // OnFixedUpdate. It also drops b and the late callback, so only kept can count from here
        // on.
        loop.OnTearDown();

        // Nil or nothing adds and removes nothing; any other non-function is an error.
        env.DoString("kept = function() calls.a = calls.a + 1 end loop:AddUpdate(kept)");
        for (const char* method :
             {"AddUpdate", "RemoveUpdate", "AddLateUpdate", "RemoveLateUpdate", "AddFixedUpdate", "RemoveFixedUpdate"}) {
            std::string name = method;
            // The first call passes nil and the second passes no argument, and the glue has to
            // accept both forms.
            EXPECT_NO_THROW(env.DoString("loop:" + name + "(nil) loop:" + name + "()")) << name;
            for (const char* wrong : {"42", "'text'", "{}", "true"})
                EXPECT_THROW(env.DoString("loop:" + name + "(" + wrong + ")"), ScriptError) << name << " " << wrong;
        }
        loop.OnUpdate();
        loop.OnLateUpdate();
        loop.OnFixedUpdate();
        // The count was 1 before, and a single tick with kept registered makes it 2. The nil calls
        // to RemoveUpdate therefore did not remove kept, and the rejected arguments left nothing
        // behind that runs.
        EXPECT_EQ(std::get<std::int64_t>(calls.Get("a")), 2);  // kept, once, still there
        EXPECT_EQ(std::get<std::int64_t>(calls.Get("late")), 1);
        loop.OnTearDown();
    }
}

}  // namespace
}  // namespace slidekit::script
