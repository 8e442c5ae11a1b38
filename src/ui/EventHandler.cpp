/*
 * Stores callbacks in one vector per event kind and runs them when an event of that kind arrives.
 * The kind's enum value is the index into both the chains and the name table, so the enum, the
 * names and POINTER_EVENT_KINDS must change together.
 */
#include "ui/EventHandler.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"

namespace slidekit::ui {

void EventHandler::RegisterKind() { platform::ComponentRegistry::Register<EventHandler>("EventHandler"); }

const char* EventHandler::KindName(PointerEventKind kind) {
    static const char* names[POINTER_EVENT_KINDS] = {"OnBeginDrag",   "OnDrag",       "OnEndDrag",     "OnPointerClick",
                                                     "OnPointerDown", "OnPointerEnter", "OnPointerExit", "OnPointerUp"};
    return names[static_cast<int>(kind)];
}

void EventHandler::Add(PointerEventKind kind, PointerCallback callback) {
    chains[static_cast<int>(kind)].push_back(std::move(callback));
}

void EventHandler::Remove(PointerEventKind kind, const PointerCallback& callback) {
    auto& chain = chains[static_cast<int>(kind)];
    // The search runs from the back to find the latest addition. A callback that was never added
    // leaves the chain as it is.
    auto last = std::find(chain.rbegin(), chain.rend(), callback);
    // base() points one past its reverse iterator, hence the step first: removing A from [A, B, A]
    // erases index 2 and leaves [A, B].
    if (last != chain.rend()) chain.erase(std::next(last).base());
}

void EventHandler::RemoveAll(PointerEventKind kind) { chains[static_cast<int>(kind)].clear(); }

void EventHandler::RemoveAllListener() {
    for (auto& chain : chains) chain.clear();
}

const std::vector<PointerCallback>* EventHandler::Chain(PointerEventKind kind) const {
    auto& chain = chains[static_cast<int>(kind)];
    return chain.empty() ? nullptr : &chain;
}

void EventHandler::Relay(PointerEventKind kind, PointerEventData& data) {
    auto& chain = chains[static_cast<int>(kind)];
    if (chain.empty()) return;
    // A copy, because a callback may change the chain, and that could invalidate the iterators of
    // a loop over it.
    const auto snapshot = chain;
    for (auto& callback : snapshot)
        platform::detail::GuardListener(KindName(kind), [&] { callback(data); });
}

}  // namespace slidekit::ui
