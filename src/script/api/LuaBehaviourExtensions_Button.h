#pragma once
// Button clicks and click sounds for scripts, as behaviour methods
// (behaviour:SetButtonEvent(id, onClick)). An id that is not indexed gets the
// behaviour's error line and changes nothing; an object without a button is
// passed over. Listeners added here are the button's run-time listeners: the
// Clear functions remove them all, sound ones too, and keep the template's.
#include <cstdint>
#include <optional>
#include <string>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviourExtensions_Button {
public:
    // Adds a click listener calling onClick(luaScript); earlier ones stay.
    static void SetButtonEvent(LuaBehaviour& behaviour, std::int32_t id, std::optional<ScriptFunction> onClick);
    // For every indexed button, in indexing order: the bound table's field
    // "OnClick_" + the object's script-side name, read once now; a function there
    // gets a click listener, anything else none. Twice adds twice.
    static void SetAllButtonEvent(LuaBehaviour& behaviour);
    // Adds a click listener playing the clip on the channel through the audio manager.
    static void SetButtonAudio(LuaBehaviour& behaviour, std::int32_t id, std::int32_t channelId,
                               std::string clipName);
    // One shared click-sound listener on every indexed button.
    static void SetAllButtonAudio(LuaBehaviour& behaviour, std::int32_t channelId, std::string clipName);
    static void SetButtonInteractable(LuaBehaviour& behaviour, std::int32_t id, bool interactable);
    static void ClearButtonEvent(LuaBehaviour& behaviour, std::int32_t id);
    static void ClearAllButtonEvent(LuaBehaviour& behaviour);
};

}  // namespace slidekit::script
