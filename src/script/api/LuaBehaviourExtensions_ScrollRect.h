#pragma once
// Scroll view movement for scripts, as behaviour methods. An id that is not
// indexed gets the behaviour's error line and changes nothing; an object
// without a scroll view is passed over. Setting the listener first removes the
// event's run-time listeners; the template's listeners stay.
#include <cstdint>
#include <optional>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_ScrollRect {
public:
    // onValueChanged(luaScript, x, y) with the normalized scroll position (0..1
    // on each axis), in the frame the content moves.
    static void SetScrollValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                      std::optional<ScriptFunction> onValueChanged);
    static void ClearScrollValueChanged(LuaBehaviour& behaviour, std::int32_t id);
};

}  // namespace slidekit::script
