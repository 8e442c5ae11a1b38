/*
 * Carries out the calls a template attaches to a widget's event, and converts them between
 * template fields and PersistentCall records. UiEvent::Invoke takes one weak handle from Hold,
 * then sends each stored call through GuardListener into InvokePersistent. The target is looked up
 * again for each call, so a call sees what earlier listeners changed in the scene.
 */
#include "platform/ui/UiEvent.h"

#include <exception>

#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/ui/ObjectPath.h"

namespace slidekit::platform::detail {

void GuardListener(std::string_view what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Log::ErrorFormat("{0} listener failed: {1}", {std::string(what), std::string(e.what())});
    } catch (...) {
        Log::ErrorFormat("{0} listener failed", {std::string(what)});
    }
}

std::weak_ptr<EngineObject> Hold(const SceneObject* owner) {
    // A null owner gives an empty handle, so InvokePersistent skips the template's calls while the
    // listeners added by code still run.
    if (!owner) return {};
    return const_cast<SceneObject*>(owner)->weak_from_this();
}

void InvokePersistent(const std::weak_ptr<EngineObject>& held, const PersistentCall& call, const EventValue& eventValue) {
    // Held until the function returns, so the widget's memory outlasts a method that drops its
    // last other reference.
    auto alive = held.lock();
    auto* owner = dynamic_cast<SceneObject*>(alive.get());
    if (!owner || owner->IsDestroyed()) return;  // an earlier listener destroyed the widget
    SceneObject* target = ObjectPath::Follow(owner, call.target.empty() ? "." : call.target);
    if (!target) {
        Log::WarningFormat("persistent listener: no object '{0}' from '{1}'",
                           {call.target, owner ? owner->Name() : std::string()});
        return;
    }
    // For an event value of 0.5, a call without a fixed argument passes 0.5, while one holding int
    // 3 passes 3.
    const EventValue& argument = std::holds_alternative<std::monostate>(call.argument) ? eventValue : call.argument;
    if (call.method == "SetActive") {
        // Only a bool is handled here; SetActive with int 1 goes on to the components, and ends in
        // the warning if none accepts it.
        if (auto* on = std::get_if<bool>(&argument)) {
            target->SetActive(*on);
            return;
        }
    }
    // Copy first: a method may add or remove components.
    auto components = target->Components();
    for (auto& component : components)
        if (auto* t = dynamic_cast<IMethodTarget*>(component.get()); t && !component->IsDestroyed())
            if (t->InvokeMethod(call.method, argument)) return;
    Log::WarningFormat("persistent listener: '{0}' has no method '{1}' taking that argument",
                       {target->Name(), call.method});
}

void ReadPersistentCalls(ComponentFields& fields, std::string_view key, std::vector<PersistentCall>& calls) {
    // A missing key keeps the calls already in place, while a present but empty list clears them.
    if (!fields.Has(key)) return;
    calls.clear();
    for (auto* item : fields.List(key)) {
        PersistentCall call;
        call.target = item->String("target", "");
        call.method = item->String("method", "");
        if (call.method.empty())
            throw std::invalid_argument("field '" + std::string(key) + "': each listener needs a \"method\"");
        // The first key found in this order wins, so an item with both bool and int keeps the
        // bool.
        if (item->Has("bool")) call.argument = item->Bool("bool", false);
        else if (item->Has("int")) call.argument = item->Int("int", 0);
        else if (item->Has("float")) call.argument = item->Float("float", 0);
        else if (item->Has("string")) call.argument = item->String("string", "");
        calls.push_back(std::move(call));
    }
}

void WritePersistentCalls(ComponentFieldWriter& fields, std::string_view key, const std::vector<PersistentCall>& calls) {
    for (auto& call : calls) {
        auto& item = fields.ListItem(key);
        if (!call.target.empty()) item.String("target", call.target);
        item.String("method", call.method);
        // An argument left at monostate matches no branch and writes no key, so it reads back as
        // monostate.
        if (auto* b = std::get_if<bool>(&call.argument)) item.Bool("bool", *b);
        else if (auto* i = std::get_if<int>(&call.argument)) item.Int("int", *i);
        else if (auto* f = std::get_if<float>(&call.argument)) item.Float("float", *f);
        else if (auto* s = std::get_if<std::string>(&call.argument)) item.String("string", *s);
    }
}

}  // namespace slidekit::platform::detail
