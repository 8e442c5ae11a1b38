/*
 * Connects script functions to an input field's two events, the text change and the end of
 * editing, with a set and a clear function for each; the work is done by the shared listener
 * helpers, and a pointer to member tells them which event to act on.
 */
#include "script/api/LuaBehaviourExtensions_InputField.h"

#include <utility>

#include "platform/ui/InputField.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using platform::InputField;

void LuaBehaviourExtensions_InputField::SetInputFieldValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                                                  std::optional<ScriptFunction> onValueChanged) {
    detail::ReplaceListeners(behaviour, id, &InputField::onValueChanged, std::move(onValueChanged), "onValueChanged");
}

void LuaBehaviourExtensions_InputField::ClearInputFieldValueChanged(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &InputField::onValueChanged);
}

void LuaBehaviourExtensions_InputField::SetInputFieldEndEdit(LuaBehaviour& behaviour, std::int32_t id,
                                                             std::optional<ScriptFunction> onEndEdit) {
    // Only onEndEdit is touched, so a listener set for onValueChanged on the same field stays.
    detail::ReplaceListeners(behaviour, id, &InputField::onEndEdit, std::move(onEndEdit), "onEndEdit");
}

void LuaBehaviourExtensions_InputField::ClearInputFieldEndEdit(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &InputField::onEndEdit);
}

}  // namespace slidekit::script
