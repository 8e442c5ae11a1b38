/*
 * Connects script functions to the pointer events of an EventHandler. Add wraps the function, its
 * behaviour and a name for error lines in a shared state, and registers a callback that turns each
 * pointer event into script values and passes them to detail::CallListener. The remove functions
 * clear one kind, or all of them, on the handler found by the id.
 */
#include "script/api/LuaBehaviourExtensions_EventHandler.h"

#include <memory>
#include <string>
#include <utility>

#include "script/LuaBind.h"
#include "script/api/WidgetListener.h"

namespace slidekit::script {

using ui::EventHandler;

namespace {

// Held by the callback; its address is the callback's identity in the chain.
struct PointerListenerState {
    // A strong reference, so the behaviour object stays in memory for as long as the callback is
    // registered.
    std::shared_ptr<LuaBehaviour> behaviour;
    std::optional<ScriptFunction> function;
    std::string what;
};

// A null object becomes an empty script value. Otherwise the value carries a shared pointer next
// to the raw one, so the raw pointer stays valid while a script keeps the value.
ScriptValue ObjectValue(platform::SceneObject* object) {
    if (!object) return {};
    return HostObject{object, &BindingOf<platform::SceneObject>(), object->shared_from_this()};
}

}  // namespace

void LuaBehaviourExtensions_EventHandler::Add(LuaBehaviour& behaviour, std::int32_t id, ui::PointerEventKind kind,
                                              Listener f) {
    detail::WithWidget<EventHandler>(behaviour, id, [&](EventHandler& handler) {
        // A new state for each call gives each registration its own address, so adding the same
        // function twice makes two separate callbacks.
        auto state = std::make_shared<PointerListenerState>(PointerListenerState{
            std::static_pointer_cast<LuaBehaviour>(behaviour.shared_from_this()), std::move(f),
            detail::ListenerName(handler, EventHandler::KindName(kind))});
        platform::Ref<platform::SceneObject> object(handler.GetSceneObject());
        // The lambda's copy of state keeps that address from being reused while the callback
        // lives. The object is held as a Ref and looked up at each event.
        handler.Add(kind, ui::PointerCallback(state.get(), [state, object](platform::PointerEventData& data) {
            ScriptValues values{double{data.position.x}, double{data.position.y}, ObjectValue(object.Get())};
            detail::CallListener(*state->behaviour, state->function, std::move(values), state->what);
        }));
    });
}

void LuaBehaviourExtensions_EventHandler::RemoveAll(LuaBehaviour& behaviour, std::int32_t id,
                                                    ui::PointerEventKind kind) {
    detail::WithWidget<EventHandler>(behaviour, id, [&](EventHandler& handler) { handler.RemoveAll(kind); });
}

void LuaBehaviourExtensions_EventHandler::RemoveAllEventListener(LuaBehaviour& behaviour, std::int32_t id) {
    detail::WithWidget<EventHandler>(behaviour, id, [](EventHandler& handler) { handler.RemoveAllListener(); });
}

}  // namespace slidekit::script
