/*
 * Forwards every call to one shared hub and recycles the argument bag after each send.
 */
#include "core/messages/MessageCenter.h"

#include "core/messages/ArgsPool.h"

namespace slidekit::core {

MessageBase<std::shared_ptr<IArgs>>& MessageCenter::Center() {
    static MessageBase<std::shared_ptr<IArgs>> center;
    return center;
}

void MessageCenter::AddListener(std::string_view message, Listener listener) {
    Center().AddListener(message, std::move(listener));
}

void MessageCenter::RemoveListener(std::string_view message, const Listener& listener) {
    Center().RemoveListener(message, listener);
}

void MessageCenter::SendMessage(std::string_view message, std::shared_ptr<IArgs> args) {
    // Passed as a copy, since Push still needs the bag. With no listeners the bag is pooled all
    // the same.
    Center().SendMessage(message, args);
    ArgsPool::Push(args);
}

}  // namespace slidekit::core
