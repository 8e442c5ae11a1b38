// A list of levels for scripts, as behaviour methods:
//   behaviour:SetInfiniteScrollItemName(View.ID.Levels, "UI/LevelItem")
//   behaviour:SetInfiniteScrollOnItemUpdate(View.ID.Levels, function(view, level, item)
//       item:... -- item is the copy's LuaBehaviour; level counts from 1
//   end)
//   behaviour:SetInfiniteScrollItemCount(View.ID.Levels, 10000)
//   behaviour:InfiniteScrollTo(View.ID.Levels, currentLevel - 1)
// or LuaBehaviour_InfiniteScroll.InfiniteScrollTo(behaviour, id, index).
#include "script/LuaFamily.h"
#include "script/api/LuaBehaviour_InfiniteScroll.h"
#include "script/wrap_Script.h"

namespace slidekit::script {

namespace {

using Family = LuaBehaviour_InfiniteScroll;

// Two ways of counting meet here. The recycle and size callbacks and InfiniteScrollTo use the item
// index from 0, while updateFunction gets the data value from 1: a list of 3 has indices 0, 1, 2
// and data values 1, 2, 3, so showing level 3 means InfiniteScrollTo(id, 2). Scripts best set the
// template, the size function and the callbacks before SetInfiniteScrollItemCount, since that call
// shows items at once and would otherwise work with the earlier settings.
const FamilyFunction infiniteScrollFunctions[] = {
    Fn<&Family::SetInfiniteScrollItemName>("SetInfiniteScrollItemName", "id, itemName",
                                           "Item views become fresh copies of the template itemName."),
    Fn<&Family::SetInfiniteScrollOnItemRecycle>("SetInfiniteScrollOnItemRecycle", "id, OnItemRecycle",
                                                "OnItemRecycle(luaScript, index) when a view stops showing an item."),
    Fn<&Family::SetInfiniteScrollAdjustItemSizeFunc>(
        "SetInfiniteScrollAdjustItemSizeFunc", "id, itemSizeAdjustFunction",
        "Item sizes from itemSizeAdjustFunction(luaScript, index) -> width, height; nil for the default size."),
    Fn<&Family::UpdateInfiniteScroll>("UpdateInfiniteScroll", "id, immediately",
                                      "Refreshes from the item count, now or once in the next frame."),
    Fn<&Family::SetInfiniteScrollOnItemUpdate>(
        "SetInfiniteScrollOnItemUpdate", "id, updateFunction",
        "updateFunction(luaScript, dataValue, itemBehaviour) for each item shown; data values count from 1."),
    Fn<&Family::SetInfiniteScrollItemCount>("SetInfiniteScrollItemCount", "id, itemCount",
                                            "Shows the items 1..itemCount at once."),
    Fn<&Family::InfiniteScrollTo>("InfiniteScrollTo", "id, index",
                                  "Scrolls item index (from 0, clamped) to the top or left edge."),
};

}  // namespace

// One registration serves both ways of calling, as a behaviour method and through the table named
// here, so the string must match what scripts write.
void OpenInfiniteScroll(lua_State* L) { RegisterFamily(L, "LuaBehaviour_InfiniteScroll", infiniteScrollFunctions); }

}  // namespace slidekit::script
