#pragma once
// The process-wide message hub carrying one argument bag with every message.
// Main thread only.
#include <memory>
#include <string_view>

#include "core/messages/Args.h"
#include "core/messages/MessageBase.h"

namespace slidekit::core {

extern template class MessageBase<std::shared_ptr<IArgs>>;

class MessageCenter {
public:
    using Listener = IMessage<std::shared_ptr<IArgs>>::Listener;

    static void AddListener(std::string_view message, Listener listener);
    static void RemoveListener(std::string_view message, const Listener& listener);
    // Delivers args, then hands the bag back to ArgsPool as it is: without
    // Dispose, whatever its count, entries kept. A listener that needs the
    // values later copies them; the next ArgsPool::Pop may reuse the bag.
    // A listener's error propagates and the bag is then not pooled. The bag is
    // taken by value: a listener that replaces the caller's variable must not
    // change which bag goes back to the pool.
    static void SendMessage(std::string_view message, std::shared_ptr<IArgs> args);

    // The one hub, created on first use.
    static MessageBase<std::shared_ptr<IArgs>>& Center();
};

}  // namespace slidekit::core
