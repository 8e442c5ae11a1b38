/*
 * Lets scripts listen to a scrollbar and move it. Listening goes through the shared listener
 * helpers, while setting the value looks the widget up and acts on it directly.
 */
#include "script/api/LuaBehaviourExtensions_Scrollbar.h"

#include <utility>

#include "platform/ui/Slider.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using platform::Scrollbar;

void LuaBehaviourExtensions_Scrollbar::SetScrollbarValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                                                std::optional<ScriptFunction> onValueChanged) {
    detail::ReplaceListeners(behaviour, id, &Scrollbar::onValueChanged, std::move(onValueChanged), "onValueChanged");
}

void LuaBehaviourExtensions_Scrollbar::ClearScrollbarValueChanged(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &Scrollbar::onValueChanged);
}

// The value is handed over as given, with no range check on this side.
void LuaBehaviourExtensions_Scrollbar::SetScrollbarValue(LuaBehaviour& behaviour, std::int32_t id, float value) {
    detail::WithWidget<Scrollbar>(behaviour, id, [&](Scrollbar& widget) { widget.SetValue(value); });
}

}  // namespace slidekit::script
