#pragma once
// Slider changes for scripts, as behaviour methods. An id that is not indexed gets the
// behaviour's error line and changes nothing; an object without a Slider is passed
// over. Setting the listener first removes the event's run-time listeners, so
// one script function serves it; the template's listeners stay.
#include <cstdint>
#include <optional>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Slider {
public:
    // onValueChanged(luaScript, the value) from then on; nil: nothing is called.
    static void SetSliderValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                      std::optional<ScriptFunction> onValueChanged);
    static void ClearSliderValueChanged(LuaBehaviour& behaviour, std::int32_t id);
    // Fires the event when the value changes.
    static void SetSliderValue(LuaBehaviour& behaviour, std::int32_t id, float value);
};

}  // namespace slidekit::script
