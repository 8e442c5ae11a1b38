/*
 * Fills the hooks of an InfiniteScroll with closures that call into the script, and triggers its
 * updates. The scroll calls the hooks later, after the setter has returned, so closures that need
 * the behaviour hold it through a Ref and check it on each call. Setting the count updates the
 * list, and so does setting the update function once the scroll is initialized. Setting the item
 * name, the size function or the recycle function does not, so set those first or call
 * UpdateInfiniteScroll afterwards.
 */
#include "script/api/LuaBehaviour_InfiniteScroll.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/LogConsole.h"
#include "platform/scene/SceneObject.h"
#include "script/LuaBind.h"
#include "script/api/Lookup.h"
#include "script/api/ScriptCallback.h"
#include "ui/InfiniteScroll.h"

namespace slidekit::script {

namespace {

using platform::RectTransform;
using ui::InfiniteScroll;

InfiniteScroll* FindScroll(LuaBehaviour& behaviour, std::int32_t id) {
    return lookup::Get<InfiniteScroll>(behaviour, id);
}

// A number result of a script call, or nullopt for anything else.
std::optional<float> Number(const ScriptValue& value) {
    // Lua integers and floats arrive as different alternatives. A numeric string or a boolean is
    // neither and ends as nullopt.
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<float>(*i);
    if (auto* d = std::get_if<double>(&value)) return static_cast<float>(*d);
    return std::nullopt;
}

// Calls the script with the bound table (or nil) and the index, and accepts only two leading
// numbers. Results 120, 80 give (120, 80); a lone 120, or 120 and nil, is logged and gives
// nullopt. A Lua error does the same, so one bad item falls back to the default size.
std::optional<glm::vec2> AskSize(const LuaBehaviour& behaviour, const ScriptFunction& function,
                                 const std::string& viewName, std::int32_t index) {
    const auto& table = behaviour.luaScript();
    try {
        auto results = function.Call({table ? ScriptValue(*table) : ScriptValue(), std::int64_t{index}});
        // With fewer than two results neither is read, which keeps the indexing within the vector.
        auto width = results.size() >= 2 ? Number(results[0]) : std::nullopt;
        auto height = results.size() >= 2 ? Number(results[1]) : std::nullopt;
        if (width && height) return glm::vec2(*width, *height);
        platform::Log::ErrorFormat(
            "InfiniteScroll {0}: the item size function gave no width and height for item {1}; using the default",
            {viewName, index});
    } catch (const ScriptError& e) {
        platform::Log::ErrorFormat("InfiniteScroll {0}: the item size function failed for item {1}: {2}\n{3}",
                                   {viewName, index, e.what(), e.Traceback()});
    }
    return std::nullopt;
}

}  // namespace

void LuaBehaviour_InfiniteScroll::SetInfiniteScrollItemName(LuaBehaviour& behaviour, std::int32_t id,
                                                            const std::string& itemName) {
    auto* scroll = FindScroll(behaviour, id);
    if (!scroll) return;
    platform::Ref<LuaBehaviour> owner(&behaviour);
    // The index is ignored because every item is a copy of the same template. The copy is made
    // when the scroll asks for it, so a wrong name shows up then and not in the setter.
    scroll->CreateItem = [owner, itemName](std::int32_t) -> RectTransform* {
        auto* b = owner.Get();
        if (!b || !b->resourceCollector()) return nullptr;
        std::shared_ptr<platform::SceneObject> copy;
        try {
            copy = b->resourceCollector()->GetResourceSync<platform::SceneObject>(itemName);
        } catch (const std::exception& e) {
            // One item without a view, not a list left half laid out.
            platform::Log::ErrorFormat("item template '{0}': {1}", {itemName, e.what()});
            return nullptr;
        }
        if (!copy) return nullptr;
        auto* rect = copy->GetRectTransform();
        // A copy that cannot be a view does not stay behind in the scene.
        if (!rect) platform::SceneObject::Destroy(copy.get());
        return rect;
    };
}

void LuaBehaviour_InfiniteScroll::SetInfiniteScrollOnItemRecycle(LuaBehaviour& behaviour, std::int32_t id,
                                                                 std::optional<ScriptFunction> OnItemRecycle) {
    auto* scroll = FindScroll(behaviour, id);
    if (!scroll) return;
    // Without a function the hook itself is emptied, so the scroll has nothing to call.
    if (!OnItemRecycle) {
        scroll->OnItemRecycle = nullptr;
        return;
    }
    platform::Ref<LuaBehaviour> owner(&behaviour);
    scroll->OnItemRecycle = [owner, function = std::move(*OnItemRecycle)](std::int32_t index, RectTransform&) {
        if (auto* b = owner.Get()) CallWithScript(*b, function, {std::int64_t{index}}, "InfiniteScroll OnItemRecycle");
    };
}

void LuaBehaviour_InfiniteScroll::SetInfiniteScrollAdjustItemSizeFunc(
    LuaBehaviour& behaviour, std::int32_t id, std::optional<ScriptFunction> itemSizeAdjustFunction) {
    auto* scroll = FindScroll(behaviour, id);
    if (!scroll) return;
    if (!itemSizeAdjustFunction) {
        scroll->AdjustItemSize = nullptr;
        return;
    }
    platform::Ref<LuaBehaviour> owner(&behaviour);
    // Copied now, so the closure can name the list in its log lines without reaching back into the
    // scroll; a later rename does not show there.
    std::string viewName = scroll->GetSceneObject()->Name();
    scroll->AdjustItemSize = [owner, viewName, function = std::move(*itemSizeAdjustFunction)](
                                 std::int32_t index) -> std::optional<glm::vec2> {
        auto* b = owner.Get();
        // With the behaviour gone there is no script to ask, and the item gets no size of its own.
        return b ? AskSize(*b, function, viewName, index) : std::nullopt;
    };
}

void LuaBehaviour_InfiniteScroll::UpdateInfiniteScroll(LuaBehaviour& behaviour, std::int32_t id, bool immediately) {
    if (auto* scroll = FindScroll(behaviour, id)) scroll->UpdateData(immediately);
}

void LuaBehaviour_InfiniteScroll::SetInfiniteScrollOnItemUpdate(LuaBehaviour& behaviour, std::int32_t id,
                                                                std::optional<ScriptFunction> updateFunction) {
    auto* scroll = FindScroll(behaviour, id);
    if (!scroll) return;
    platform::Ref<LuaBehaviour> owner(&behaviour);
    // Installed even when there is no function: views are then still checked for a LuaBehaviour,
    // but nothing is called.
    scroll->OnItemUpdate = [owner, function = std::move(updateFunction)](std::int32_t index, RectTransform& view) {
        auto* b = owner.Get();
        auto* object = view.GetSceneObject();
        if (!b || !object) return;
        auto* item = object->GetComponent<LuaBehaviour>();
        if (!item) {
            platform::Log::Warning(object->Name() + "不包含LuaBehaviour组件!!!");
            return;
        }
        if (!function) return;
        // The value given to the script shares ownership of the item's behaviour, so the C++
        // object stays valid for as long as that value is held.
        auto keep = std::static_pointer_cast<LuaBehaviour>(item->shared_from_this());
        HostObject itemObject{item, &BindingOf<LuaBehaviour>(), std::shared_ptr<void>(keep)};
        // This function counts items from 1, so item 0 arrives as 1; the size and recycle
        // functions get the index unchanged.
        CallWithScript(*b, *function, {std::int64_t{index} + 1, itemObject}, "InfiniteScroll item update");
    };
    // Items already on show pass through the new function at once. A scroll that is not
    // initialized yet is left alone.
    if (scroll->Initialized()) scroll->UpdateData(true);
}

void LuaBehaviour_InfiniteScroll::SetInfiniteScrollItemCount(LuaBehaviour& behaviour, std::int32_t id,
                                                             std::int32_t itemCount) {
    auto* scroll = FindScroll(behaviour, id);
    if (!scroll) return;
    // A negative count means an empty list: -3 becomes 0.
    std::int32_t count = std::max(0, itemCount);
    // Logged before the new count is installed, so the line describes the list as it was.
    platform::Log::Info(scroll->Describe());
    // The count is captured by value and holds until the next call here. It has to be in place
    // before UpdateData, which would otherwise work with the previous count.
    scroll->AdjustItemCount = [count] { return count; };
    scroll->UpdateData(true);
}

// The index is passed on as given, without the shift by one that the update function sees.
void LuaBehaviour_InfiniteScroll::InfiniteScrollTo(LuaBehaviour& behaviour, std::int32_t id, std::int32_t index) {
    if (auto* scroll = FindScroll(behaviour, id)) scroll->ScrollTo(index);
}

}  // namespace slidekit::script
