#pragma once
// A widget's event (a button's click, a slider's value change): persistent
// listeners set in the template, then listeners added by code, kept apart so
// that removing the code's listeners leaves the template's.
//
// Dispatch runs over a copy of both lists taken when the event starts, so a
// listener that adds or removes listeners during the event neither skips nor
// repeats one (changes apply from the next event). A listener that throws is
// logged with its message (a script error's carries its traceback) and the
// other listeners still run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

namespace slidekit::platform {

class EngineObject;
class SceneObject;
class ComponentFields;
class ComponentFieldWriter;

// A value a persistent listener passes: none, a fixed one, or the event's own.
using EventValue = std::variant<std::monostate, bool, int, float, std::string, glm::vec2>;

// Components that persistent listeners can call by method name.
class IMethodTarget {
public:
    virtual ~IMethodTarget() = default;
    // True when the method exists and took the argument.
    virtual bool InvokeMethod(std::string_view method, const EventValue& argument) = 0;
};

// Set in a template: {"target": "../Panel", "method": "SetActive", "bool": false}.
// The target is a path from the widget's object; without a fixed argument the
// event's own value is passed.
struct PersistentCall {
    std::string target;
    std::string method;
    EventValue argument;
};

namespace detail {
// Runs one listener; an exception is logged as "<what> listener failed: <message>".
void GuardListener(std::string_view what, const std::function<void()>& call);
// A handle on the widget's object: a listener may destroy it before the next one runs.
std::weak_ptr<EngineObject> Hold(const SceneObject* owner);
void InvokePersistent(const std::weak_ptr<EngineObject>& owner, const PersistentCall& call, const EventValue& eventValue);
void ReadPersistentCalls(ComponentFields& fields, std::string_view key, std::vector<PersistentCall>& calls);
void WritePersistentCalls(ComponentFieldWriter& fields, std::string_view key, const std::vector<PersistentCall>& calls);

template <typename... A>
EventValue ToEventValue(const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return {};
    } else {
        const auto& first = std::get<0>(std::tie(args...));
        using F = std::decay_t<decltype(first)>;
        if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
                      std::is_same_v<F, std::string> || std::is_same_v<F, glm::vec2>)
            return first;
        else
            return {};
    }
}
}  // namespace detail

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    UiEvent() = default;
    // A copy of a widget keeps the template's listeners, not the code's.
    UiEvent(const UiEvent& other) : persistent(other.persistent) {}
    UiEvent& operator=(const UiEvent&) = delete;

    // The same function may be added more than once; each addition runs.
    ListenerId AddListener(Listener listener) {
        ListenerId id = nextId++;
        listeners.push_back({id, std::move(listener)});
        return id;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    // Code's listeners only; the template's stay.
    void RemoveAllListeners() { listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }

    std::vector<PersistentCall>& PersistentCalls() { return persistent; }
    const std::vector<PersistentCall>& PersistentCalls() const { return persistent; }

    // `owner` is the widget's object, where persistent targets start from.
    void Invoke(const SceneObject* owner, Args... args) {
        auto persistentNow = persistent;
        auto listenersNow = listeners;
        EventValue value = detail::ToEventValue(args...);
        const auto held = detail::Hold(owner);
        for (auto& call : persistentNow)
            detail::GuardListener(call.method, [&] { detail::InvokePersistent(held, call, value); });
        for (auto& entry : listenersNow) detail::GuardListener("event", [&] { entry.listener(args...); });
    }

    void Read(ComponentFields& fields, std::string_view key) { detail::ReadPersistentCalls(fields, key, persistent); }
    void Write(ComponentFieldWriter& fields, std::string_view key) const {
        detail::WritePersistentCalls(fields, key, persistent);
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<PersistentCall> persistent;
    std::vector<Entry> listeners;
    ListenerId nextId = 1;
};

}  // namespace slidekit::platform
