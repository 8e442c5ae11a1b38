#pragma once
// The list-view functions scripts call on a behaviour (behaviour:SetInfiniteScrollItemCount(id, 100)).
// The infinite scroll view on the indexed object serves every call itself: it
// makes the item views from a template, fills each with its 1-based data value
// (item index + 1) through the item's own LuaBehaviour, and scrolls to an index.
// Indices passed to the recycle and size callbacks and to InfiniteScrollTo are
// the view's item indices, from 0.
//
// An id that is not indexed gets the behaviour's error line; an object without
// an infinite scroll view is passed over. Each function replaces what was set
// before on that view. Callbacks get the behaviour's bound table first (nil
// when none is bound); a Lua error in one is logged and the list goes on.
#include <cstdint>
#include <optional>
#include <string>

#include "script/LuaBehaviour.h"
#include "script/ScriptEnv.h"

namespace slidekit::script {

class LuaBehaviour_InfiniteScroll {
public:
    // Item views become fresh copies of the template `itemName` from the
    // behaviour's collector (one that does not load, or has no rectangle,
    // leaves its item without a view, logged).
    static void SetInfiniteScrollItemName(LuaBehaviour& behaviour, std::int32_t id, const std::string& itemName);
    // OnItemRecycle(luaScript, index) when a view stops showing item `index`.
    static void SetInfiniteScrollOnItemRecycle(LuaBehaviour& behaviour, std::int32_t id,
                                               std::optional<ScriptFunction> OnItemRecycle);
    // Item sizes from itemSizeAdjustFunction(luaScript, index) -> width, height;
    // a call that fails or gives fewer than two numbers is logged and the
    // view's default item size is used. Nil: every item has the default size.
    static void SetInfiniteScrollAdjustItemSizeFunc(LuaBehaviour& behaviour, std::int32_t id,
                                                    std::optional<ScriptFunction> itemSizeAdjustFunction);
    static void UpdateInfiniteScroll(LuaBehaviour& behaviour, std::int32_t id, bool immediately);
    // updateFunction(luaScript, dataValue, itemBehaviour) for every item shown or
    // refreshed; an item view without a LuaBehaviour is logged as a warning
    // ("<item name>不包含LuaBehaviour组件!!!") and gets no call. Items already
    // shown are filled again at once.
    static void SetInfiniteScrollOnItemUpdate(LuaBehaviour& behaviour, std::int32_t id,
                                              std::optional<ScriptFunction> updateFunction);
    // The list becomes 1..itemCount (empty below 1) and is shown at once; the
    // view's description is logged at info level.
    static void SetInfiniteScrollItemCount(LuaBehaviour& behaviour, std::int32_t id, std::int32_t itemCount);
    // Item `index` (clamped to the list) to the viewport's top (left) edge, at once.
    static void InfiniteScrollTo(LuaBehaviour& behaviour, std::int32_t id, std::int32_t index);
};

}  // namespace slidekit::script
