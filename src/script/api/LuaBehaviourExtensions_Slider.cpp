/*
 * Lets scripts listen to a slider and set it, using the same listener helpers as the other
 * widgets.
 */
#include "script/api/LuaBehaviourExtensions_Slider.h"

#include <utility>

#include "platform/ui/Slider.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using platform::Slider;

void LuaBehaviourExtensions_Slider::SetSliderValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                                          std::optional<ScriptFunction> onValueChanged) {
    detail::ReplaceListeners(behaviour, id, &Slider::onValueChanged, std::move(onValueChanged), "onValueChanged");
}

void LuaBehaviourExtensions_Slider::ClearSliderValueChanged(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &Slider::onValueChanged);
}

// A change made here also reaches the script's own listener, so a listener that sets the slider
// again is called again unless the value stays the same.
void LuaBehaviourExtensions_Slider::SetSliderValue(LuaBehaviour& behaviour, std::int32_t id, float value) {
    detail::WithWidget<Slider>(behaviour, id, [&](Slider& widget) { widget.SetValue(value); });
}

}  // namespace slidekit::script
