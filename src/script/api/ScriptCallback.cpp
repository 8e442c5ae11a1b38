/*
 * The overloads narrow down to one call: the optional one drops nullopt, the next puts the bound
 * table in front, and CallLogged runs the function and turns a ScriptError into a log line.
 */
#include "script/api/ScriptCallback.h"

#include <string>

#include "platform/LogConsole.h"

namespace slidekit::script {

void CallLogged(const ScriptFunction& function, const ScriptValues& args, std::string_view what) {
    try {
        function.Call(args);
    } catch (const ScriptError& e) {
        platform::Log::ErrorFormat("{0} failed: {1}\n{2}", {std::string(what), e.what(), e.Traceback()});
    }
}

void CallWithScript(const LuaBehaviour& behaviour, const ScriptFunction& function, ScriptValues rest,
                    std::string_view what) {
    const auto& table = behaviour.luaScript();
    // The empty value keeps the first place when no table is bound, so the event's values do not
    // shift: {3} becomes {nil, 3}.
    rest.insert(rest.begin(), table ? ScriptValue(*table) : ScriptValue());
    CallLogged(function, rest, what);
}

void CallWithScript(const LuaBehaviour& behaviour, const std::optional<ScriptFunction>& function, ScriptValues rest,
                    std::string_view what) {
    if (function) CallWithScript(behaviour, *function, std::move(rest), what);
}

}  // namespace slidekit::script
