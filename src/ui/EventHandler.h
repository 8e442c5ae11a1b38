#pragma once
// A component that relays the pointer and drag events of its UI element to
// the callbacks registered for each kind of event (the script API registers
// script functions through it; any code may).
//
// One chain per kind, in the order of addition; the same callback may be added
// more than once and then runs once per addition. Removing a callback removes
// its last occurrence; an emptied chain is null (Chain() gives nullptr).
// An event runs the chain as it was when the event began, so a callback that
// adds or removes callbacks neither skips nor repeats one; a callback that
// throws is logged (with the script traceback a script error carries) and the
// rest of the chain still runs. The event data is passed on unchanged.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/PointerEvents.h"

namespace slidekit::ui {

using platform::PointerEventData;

enum class PointerEventKind { BeginDrag, Drag, EndDrag, PointerClick, PointerDown, PointerEnter, PointerExit, PointerUp };
constexpr int POINTER_EVENT_KINDS = 8;

// A callback with an identity: two callbacks are the same when their keys are
// (a script function's key is the function itself), so one can be removed again.
class PointerCallback {
public:
    using Function = std::function<void(PointerEventData&)>;
    PointerCallback(const void* key, Function function) : key(key), function(std::move(function)) {}
    bool operator==(const PointerCallback& other) const { return key == other.key; }
    void operator()(PointerEventData& data) const { function(data); }
    const void* Key() const { return key; }

private:
    const void* key;
    Function function;
};

class EventHandler : public platform::ComponentOf<EventHandler, platform::Behaviour>,
                     public platform::IBeginDragHandler,
                     public platform::IDragHandler,
                     public platform::IEndDragHandler,
                     public platform::IPointerClickHandler,
                     public platform::IPointerDownHandler,
                     public platform::IPointerEnterHandler,
                     public platform::IPointerExitHandler,
                     public platform::IPointerUpHandler {
public:
    static void RegisterKind();

    EventHandler() = default;
    // A copy starts with no callbacks: they belong to whoever added them.
    EventHandler(const EventHandler& other) : ComponentOf(other) {}

    void AddOnBeginDragListener(PointerCallback c) { Add(PointerEventKind::BeginDrag, std::move(c)); }
    void RemoveOnBeginDragListener(const PointerCallback& c) { Remove(PointerEventKind::BeginDrag, c); }
    void RemoveAllOnBeginDragListener() { RemoveAll(PointerEventKind::BeginDrag); }
    void AddOnDragListener(PointerCallback c) { Add(PointerEventKind::Drag, std::move(c)); }
    void RemoveOnDragListener(const PointerCallback& c) { Remove(PointerEventKind::Drag, c); }
    void RemoveAllOnDragListener() { RemoveAll(PointerEventKind::Drag); }
    void AddOnEndDragListener(PointerCallback c) { Add(PointerEventKind::EndDrag, std::move(c)); }
    void RemoveOnEndDragListener(const PointerCallback& c) { Remove(PointerEventKind::EndDrag, c); }
    void RemoveAllOnEndDragListener() { RemoveAll(PointerEventKind::EndDrag); }
    void AddOnPointerClickListener(PointerCallback c) { Add(PointerEventKind::PointerClick, std::move(c)); }
    void RemoveOnPointerClickListener(const PointerCallback& c) { Remove(PointerEventKind::PointerClick, c); }
    void RemoveAllOnPointerClickListener() { RemoveAll(PointerEventKind::PointerClick); }
    void AddOnPointerDownListener(PointerCallback c) { Add(PointerEventKind::PointerDown, std::move(c)); }
    void RemoveOnPointerDownListener(const PointerCallback& c) { Remove(PointerEventKind::PointerDown, c); }
    void RemoveAllOnPointerDownListener() { RemoveAll(PointerEventKind::PointerDown); }
    void AddOnPointerEnterListener(PointerCallback c) { Add(PointerEventKind::PointerEnter, std::move(c)); }
    void RemoveOnPointerEnterListener(const PointerCallback& c) { Remove(PointerEventKind::PointerEnter, c); }
    void RemoveAllOnPointerEnterListener() { RemoveAll(PointerEventKind::PointerEnter); }
    void AddOnPointerExitListener(PointerCallback c) { Add(PointerEventKind::PointerExit, std::move(c)); }
    void RemoveOnPointerExitListener(const PointerCallback& c) { Remove(PointerEventKind::PointerExit, c); }
    void RemoveAllOnPointerExitListener() { RemoveAll(PointerEventKind::PointerExit); }
    void AddOnPointerUpListener(PointerCallback c) { Add(PointerEventKind::PointerUp, std::move(c)); }
    void RemoveOnPointerUpListener(const PointerCallback& c) { Remove(PointerEventKind::PointerUp, c); }
    void RemoveAllOnPointerUpListener() { RemoveAll(PointerEventKind::PointerUp); }
    // Empties all eight chains.
    void RemoveAllListener();

    void OnBeginDrag(PointerEventData& data) override { Relay(PointerEventKind::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Relay(PointerEventKind::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Relay(PointerEventKind::EndDrag, data); }
    void OnPointerClick(PointerEventData& data) override { Relay(PointerEventKind::PointerClick, data); }
    void OnPointerDown(PointerEventData& data) override { Relay(PointerEventKind::PointerDown, data); }
    void OnPointerEnter(PointerEventData& data) override { Relay(PointerEventKind::PointerEnter, data); }
    void OnPointerExit(PointerEventData& data) override { Relay(PointerEventKind::PointerExit, data); }
    void OnPointerUp(PointerEventData& data) override { Relay(PointerEventKind::PointerUp, data); }

    // The chain of a kind, or nullptr when it is empty.
    const std::vector<PointerCallback>* Chain(PointerEventKind kind) const;

    void Add(PointerEventKind kind, PointerCallback callback);
    void Remove(PointerEventKind kind, const PointerCallback& callback);
    void RemoveAll(PointerEventKind kind);
    void Relay(PointerEventKind kind, PointerEventData& data);

    static const char* KindName(PointerEventKind kind);

private:
    std::vector<PointerCallback> chains[POINTER_EVENT_KINDS];
};

}  // namespace slidekit::ui
