/*
 * Lets scripts listen to a toggle and switch it, using the same listener helpers as the other
 * widgets.
 */
#include "script/api/LuaBehaviourExtensions_Toggle.h"

#include <utility>

#include "platform/ui/Selectable.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using platform::Toggle;

void LuaBehaviourExtensions_Toggle::SetToggleValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                                          std::optional<ScriptFunction> onValueChanged) {
    detail::ReplaceListeners(behaviour, id, &Toggle::onValueChanged, std::move(onValueChanged), "onValueChanged");
}

void LuaBehaviourExtensions_Toggle::ClearToggleValueChanged(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &Toggle::onValueChanged);
}

// Switching from a script is heard by the listener just like a click, so a listener that flips its
// own toggle sets off another call.
void LuaBehaviourExtensions_Toggle::SetToggleValue(LuaBehaviour& behaviour, std::int32_t id, bool value) {
    detail::WithWidget<Toggle>(behaviour, id, [&](Toggle& widget) { widget.SetIsOn(value); });
}

}  // namespace slidekit::script
