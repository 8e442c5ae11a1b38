#pragma once
// Text entry for scripts, as behaviour methods. An id that is not indexed gets
// the behaviour's error line and changes nothing; an object without an input
// field is passed over. Setting a listener first removes the event's run-time
// listeners, so one script function serves it; the template's listeners stay.
#include <cstdint>
#include <optional>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_InputField {
public:
    // onValueChanged(luaScript, text) whenever the text changes.
    static void SetInputFieldValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                          std::optional<ScriptFunction> onValueChanged);
    static void ClearInputFieldValueChanged(LuaBehaviour& behaviour, std::int32_t id);
    // onEndEdit(luaScript, text) when editing ends (Return, Escape, the focus lost).
    static void SetInputFieldEndEdit(LuaBehaviour& behaviour, std::int32_t id, std::optional<ScriptFunction> onEndEdit);
    static void ClearInputFieldEndEdit(LuaBehaviour& behaviour, std::int32_t id);
};

}  // namespace slidekit::script
