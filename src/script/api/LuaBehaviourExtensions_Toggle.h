#pragma once
// Toggle changes for scripts, as behaviour methods. An id that is not indexed gets the
// behaviour's error line and changes nothing; an object without a Toggle is passed
// over. Setting the listener first removes the event's run-time listeners, so
// one script function serves it; the template's listeners stay.
#include <cstdint>
#include <optional>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Toggle {
public:
    // onValueChanged(luaScript, isOn as a boolean) from then on; nil: nothing is called.
    static void SetToggleValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                      std::optional<ScriptFunction> onValueChanged);
    static void ClearToggleValueChanged(LuaBehaviour& behaviour, std::int32_t id);
    // Fires the event when the value changes.
    static void SetToggleValue(LuaBehaviour& behaviour, std::int32_t id, bool value);
};

}  // namespace slidekit::script
