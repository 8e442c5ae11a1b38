#pragma once
// How the function families call back into scripts: a script function that a
// behaviour was given is called with the behaviour's bound table at that moment
// (nil when none is bound) followed by the event's values. A Lua error in it is
// logged with its traceback and goes no further, so one failing callback never
// stops the others or the frame.
#include <optional>
#include <string_view>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

// Does nothing for nullopt. `what` names the callback in the error line
// ("<what> failed: <message>" and the traceback).
void CallWithScript(const LuaBehaviour& behaviour, const std::optional<ScriptFunction>& function,
                    ScriptValues rest = {}, std::string_view what = "script callback");

// The same for a function already known to be there.
void CallWithScript(const LuaBehaviour& behaviour, const ScriptFunction& function, ScriptValues rest = {},
                    std::string_view what = "script callback");

// Calls the function with exactly these values; a Lua error is logged as above.
void CallLogged(const ScriptFunction& function, const ScriptValues& args, std::string_view what);

}  // namespace slidekit::script
