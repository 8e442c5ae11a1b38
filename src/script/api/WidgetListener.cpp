/*
 * Supplies the parts of ScriptListener that do not depend on its template types: one
 * AppendEventValue overload for each value type, the call itself and the log name.
 */
#include "script/api/WidgetListener.h"

#include "script/api/ScriptCallback.h"

namespace slidekit::script::detail {

void AppendEventValue(ScriptValues& values, bool value) { values.emplace_back(value); }
void AppendEventValue(ScriptValues& values, int value) { values.emplace_back(std::int64_t{value}); }
void AppendEventValue(ScriptValues& values, float value) { values.emplace_back(double{value}); }
void AppendEventValue(ScriptValues& values, const std::string& value) { values.emplace_back(value); }
// Adds two arguments, not one: (0.25, 1) reaches the script as 0.25, 1 after the bound table.
void AppendEventValue(ScriptValues& values, glm::vec2 value) {
    values.emplace_back(double{value.x});
    values.emplace_back(double{value.y});
}

void CallListener(LuaBehaviour& behaviour, const std::optional<ScriptFunction>& function, ScriptValues values,
                  const std::string& what) {
    CallWithScript(behaviour, function, std::move(values), what);
}

std::string ListenerName(const platform::Component& widget, const char* event) {
    const platform::SceneObject* object = widget.GetSceneObject();
    // A widget without an object gives an empty name between the quotes instead of a null access.
    return "'" + (object ? object->Name() : std::string()) + "' " + event + " listener";
}

}  // namespace slidekit::script::detail
