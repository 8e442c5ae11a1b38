/*
 * Ties one script function to a scroll view's value event, or removes it, by handing the event's
 * member pointer to the listener helpers shared with the other widgets.
 */
#include "script/api/LuaBehaviourExtensions_ScrollRect.h"

#include <utility>

#include "platform/ui/ScrollRect.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using platform::ScrollRect;

void LuaBehaviourExtensions_ScrollRect::SetScrollValueChanged(LuaBehaviour& behaviour, std::int32_t id,
                                                              std::optional<ScriptFunction> onValueChanged) {
    // An empty function is passed on as well, so the helper is the one that handles nil.
    detail::ReplaceListeners(behaviour, id, &ScrollRect::onValueChanged, std::move(onValueChanged), "onValueChanged");
}

void LuaBehaviourExtensions_ScrollRect::ClearScrollValueChanged(LuaBehaviour& behaviour, std::int32_t id) {
    detail::ClearListeners(behaviour, id, &ScrollRect::onValueChanged);
}

}  // namespace slidekit::script
