#pragma once
// Drop-down lists for scripts, as behaviour methods. An id that is not indexed
// gets the behaviour's error line and changes nothing; an object without a
// drop-down is passed over. Setting the listener first removes the event's
// run-time listeners, so one script function serves it; the template's stay.
#include <cstdint>
#include <optional>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Dropdown {
public:
    // onValueChanged(luaScript, index) with the chosen option's index from 0.
    static void SetDropdownValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                        std::optional<ScriptFunction> onValueChanged);
    static void ClearDropdownValueChanged(LuaBehaviour& behaviour, std::int32_t id);
    // Clamped to the options; fires the event when the index changes.
    static void SetDropdownValue(LuaBehaviour& behaviour, std::int32_t id, std::int32_t value);
    // Replaces the options with one per string pair of `options`, in the table's
    // traversal order: the key is the text, the value the logical name of its
    // picture, loaded through the behaviour's collector (none when it does not
    // load, with the missing-asset error line). Pairs with another key are
    // skipped. The caption shows the new list.
    static void SetDropdownOptions(LuaBehaviour& behaviour, std::int32_t id, const ScriptTable& options);
};

}  // namespace slidekit::script
