#pragma once
// A publish/subscribe hub: listeners register under a message name (compared
// exactly) and a send calls every listener of that name in registration order.
#include <string>
#include <string_view>
#include <vector>

#include "core/Callback.h"
#include "core/containers/OrderedDictionary.h"

namespace slidekit::core {

template <typename T>
class IMessage {
public:
    using Listener = Callback<void(T)>;
    virtual ~IMessage() = default;
    virtual void AddListener(std::string_view message, Listener listener) = 0;
    virtual void RemoveListener(std::string_view message, const Listener& listener) = 0;
    virtual void SendMessage(std::string_view message, T args) = 0;
};

template <typename T>
class MessageBase : public IMessage<T> {
public:
    using Listener = typename IMessage<T>::Listener;

    // Appends to the name's chain; the same listener added twice is called twice.
    // A none listener changes no chain.
    void AddListener(std::string_view message, Listener listener) override {
        auto& chain = listeners[std::string(message)];
        if (listener) chain.push_back(std::move(listener));
    }

    // Removes the last occurrence of an equal listener (same function, same
    // bound object). An emptied chain stays registered, empty.
    void RemoveListener(std::string_view message, const Listener& listener) override {
        auto* chain = listeners.Find(std::string(message));
        if (!chain) return;
        for (auto it = chain->rbegin(); it != chain->rend(); ++it) {
            if (*it == listener) {
                chain->erase(std::next(it).base());
                return;
            }
        }
    }

    // Calls the chain as it was when the send began: listeners added or removed
    // meanwhile take effect from the next send. A listener's error is not
    // caught, so the rest of the chain is skipped and the error reaches the sender.
    void SendMessage(std::string_view message, T args) override {
        const auto* chain = listeners.Find(std::string(message));
        if (!chain || chain->empty()) return;
        const std::vector<Listener> snapshot = *chain;
        for (const auto& listener : snapshot) listener(args);
    }

    // Listeners registered under the name (0 for an unknown name).
    std::size_t ListenerCount(std::string_view message) const {
        const auto* chain = listeners.Find(std::string(message));
        return chain ? chain->size() : 0;
    }
    bool HasEntry(std::string_view message) const { return listeners.ContainsKey(std::string(message)); }
    void Clear() { listeners.Clear(); }

private:
    OrderedDictionary<std::string, std::vector<Listener>> listeners;
};

}  // namespace slidekit::core
