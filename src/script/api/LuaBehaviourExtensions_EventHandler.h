#pragma once
// Raw pointer events for scripts, through the pointer-event relay (EventHandler)
// on an indexed object, as behaviour methods. An id that is not indexed gets the
// behaviour's error line and changes nothing; an object without a relay is
// passed over. A listener is called with (luaScript, x, y, object): the
// pointer's screen position in pixels from the bottom-left, then the object
// carrying the relay. Earlier listeners of the kind stay.
#include <cstdint>
#include <optional>
#include <utility>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"
#include "ui/EventHandler.h"

namespace slidekit::script {

class LuaBehaviourExtensions_EventHandler {
public:
    using Listener = std::optional<ScriptFunction>;
    using Kind = ui::PointerEventKind;

    // SetEventOn<kind>(behaviour, id, f) adds a listener of that kind;
    // RemoveAllEventOn<kind>(behaviour, id) removes every listener of it.
    template <Kind K>
    static void SetEventOn(LuaBehaviour& behaviour, std::int32_t id, Listener f) {
        Add(behaviour, id, K, std::move(f));
    }
    template <Kind K>
    static void RemoveAllEventOn(LuaBehaviour& behaviour, std::int32_t id) {
        RemoveAll(behaviour, id, K);
    }
    static constexpr auto SetEventOnBeginDrag = &SetEventOn<Kind::BeginDrag>;
    static constexpr auto RemoveAllEventOnBeginDrag = &RemoveAllEventOn<Kind::BeginDrag>;
    static constexpr auto SetEventOnDrag = &SetEventOn<Kind::Drag>;
    static constexpr auto RemoveAllEventOnDrag = &RemoveAllEventOn<Kind::Drag>;
    static constexpr auto SetEventOnEndDrag = &SetEventOn<Kind::EndDrag>;
    static constexpr auto RemoveAllEventOnEndDrag = &RemoveAllEventOn<Kind::EndDrag>;
    static constexpr auto SetEventOnPointerClick = &SetEventOn<Kind::PointerClick>;
    static constexpr auto RemoveAllEventOnPointerClick = &RemoveAllEventOn<Kind::PointerClick>;
    static constexpr auto SetEventOnPointerDown = &SetEventOn<Kind::PointerDown>;
    static constexpr auto RemoveAllEventOnPointerDown = &RemoveAllEventOn<Kind::PointerDown>;
    static constexpr auto SetEventOnPointerEnter = &SetEventOn<Kind::PointerEnter>;
    static constexpr auto RemoveAllEventOnPointerEnter = &RemoveAllEventOn<Kind::PointerEnter>;
    static constexpr auto SetEventOnPointerExit = &SetEventOn<Kind::PointerExit>;
    static constexpr auto RemoveAllEventOnPointerExit = &RemoveAllEventOn<Kind::PointerExit>;
    static constexpr auto SetEventOnPointerUp = &SetEventOn<Kind::PointerUp>;
    static constexpr auto RemoveAllEventOnPointerUp = &RemoveAllEventOn<Kind::PointerUp>;
    // The listeners of all eight kinds.
    static void RemoveAllEventListener(LuaBehaviour& behaviour, std::int32_t id);

    static void Add(LuaBehaviour& behaviour, std::int32_t id, Kind kind, Listener f);
    static void RemoveAll(LuaBehaviour& behaviour, std::int32_t id, Kind kind);
};

}  // namespace slidekit::script
