#pragma once
// The closure the widget-event families register: the script function and the
// behaviour held together. When the widget fires, it calls the function with
// the behaviour's bound table at that moment, then the event's values; a nil
// function makes a closure that does nothing. A Lua error is logged with its
// traceback and never reaches the widget's dispatch, so the other listeners run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/ui/UiEvent.h"
#include "script/LuaBehaviour.h"
#include "script/api/Lookup.h"
#include "script/ScriptEnv.h"

namespace slidekit::script::detail {

// The event's values as the script gets them (a vector as x, y).
void AppendEventValue(ScriptValues& values, bool value);
void AppendEventValue(ScriptValues& values, int value);
void AppendEventValue(ScriptValues& values, float value);
void AppendEventValue(ScriptValues& values, const std::string& value);
void AppendEventValue(ScriptValues& values, glm::vec2 value);

// Calls the function the way every listener does (see above).
void CallListener(LuaBehaviour& behaviour, const std::optional<ScriptFunction>& function, ScriptValues values,
                  const std::string& what);

// `what` names the listener in the log line of an error ("'Play' onClick listener").
template <typename... A>
std::function<void(A...)> ScriptListener(LuaBehaviour& behaviour, std::optional<ScriptFunction> function,
                                         std::string what) {
    auto owner = std::static_pointer_cast<LuaBehaviour>(behaviour.shared_from_this());
    return [owner, function = std::move(function), what = std::move(what)](A... args) {
        ScriptValues values;
        (AppendEventValue(values, args), ...);
        CallListener(*owner, function, std::move(values), what);
    };
}

// "'<object name>' <event> listener", for log lines.
std::string ListenerName(const platform::Component& widget, const char* event);

// Runs `f` on the indexed object's widget of kind W: an id that is not indexed
// gets the behaviour's error line, an object without the widget is passed over.
template <typename W, typename F>
void WithWidget(LuaBehaviour& behaviour, std::int32_t id, F&& f) {
    if (W* widget = lookup::Get<W>(behaviour, id)) f(*widget);
}

// What the value-changed setters do: the event's run-time listeners make way
// for one calling `function`; the template's stay.
template <typename W, typename... A>
void ReplaceListeners(LuaBehaviour& behaviour, std::int32_t id, platform::UiEvent<A...> W::*event,
                      std::optional<ScriptFunction> function, const char* eventName) {
    WithWidget<W>(behaviour, id, [&](W& widget) {
        (widget.*event).RemoveAllListeners();
        (widget.*event).AddListener(
            ScriptListener<A...>(behaviour, std::move(function), ListenerName(widget, eventName)));
    });
}

// Removes the event's run-time listeners; the template's stay.
template <typename W, typename... A>
void ClearListeners(LuaBehaviour& behaviour, std::int32_t id, platform::UiEvent<A...> W::*event) {
    WithWidget<W>(behaviour, id, [&](W& widget) { (widget.*event).RemoveAllListeners(); });
}

}  // namespace slidekit::script::detail
