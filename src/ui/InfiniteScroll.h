#pragma once
// A scroll view over a list of any length in which only the items that meet
// the viewport have a view; views that leave are recycled into `itemPool` and
// reused for items that enter. Item sizes are asked for lazily and each item's
// rectangle is kept until the item count changes.
//
// Coordinates are the content's own frame: its pivot is moved to its top-left
// corner at initialisation, x grows to the right, y upward, items lie at y <= 0;
// a rectangle is (x, y, width, height) with (x, y) its bottom-left corner.
//
// The visible items form one run of consecutive indices. A content move looks
// only at the two ends of the run; a move that leaves no item of the run in
// view (a fling or a jump longer than the run) finds the new run afresh.
// A full refresh (UpdateData, ScrollTo) starts at the first index whose item
// can reach the viewport (found by a binary search over the rectangles known)
// and stops where the run ends, so no step walks the whole list once the
// rectangles are known.
//
// Callbacks may be empty. CreateItem must hand back a live view (a scene root
// or under any parent); it is moved under the content. A recycled view is
// deactivated and stays under the content until it is reused.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/pools/ObjectPool.h"
#include "platform/scene/Transform.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/ScrollRect.h"

namespace slidekit::ui {

// Bit 0 set: the view scrolls vertically, else horizontally.
enum class ItemLayoutType : std::int32_t {
    Vertical = 1,                // one column, top to bottom
    Horizontal = 2,              // one row, left to right
    VerticalThenHorizontal = 4,  // top to bottom, wrapping into a new column to the right
    HorizontalThenVertical = 5,  // left to right, wrapping into a new row below
};
constexpr std::int32_t flagScrollDirection = 1;

// Indices of the four ends of the visible run, as CriticalItems() reports them.
namespace CriticalItemType {
constexpr int UpToHide = 0;    // the first visible index
constexpr int DownToHide = 1;  // the last visible index
constexpr int UpToShow = 2;    // the index before the first visible one
constexpr int DownToShow = 3;  // the index after the last visible one
}  // namespace CriticalItemType

using ItemRect = platform::RectTransform::Rect;

// The pool of recycled views. Views are taken only when it holds some; a view
// destroyed while pooled is skipped.
class ItemObjectPool : public core::ObjectPool<platform::Ref<platform::RectTransform>> {
public:
    platform::Ref<platform::RectTransform> New() override;
    // A live view from the pool, or null when it holds none.
    platform::RectTransform* TakeLive();
};

class InfiniteScroll : public platform::ComponentOf<InfiniteScroll, platform::ScrollRect> {
public:
    static void RegisterKind();

    InfiniteScroll() = default;
    // A copy takes the settings only: it starts uninitialised, with no callbacks.
    InfiniteScroll(const InfiniteScroll& other);
    ~InfiniteScroll() override;

    // Settings (templates set them).
    ItemLayoutType m_layoutType = ItemLayoutType::Vertical;
    glm::vec2 defaultItemSize{100.0f, 100.0f};  // every item's size when AdjustItemSize is empty
    std::int32_t poolSize = 0;                  // kept for templates; nothing reads it
    platform::ObjectPath itemTemplate;          // kept for templates; nothing reads it

    // Fills a view with the data of item `index`.
    std::function<void(std::int32_t index, platform::RectTransform& view)> OnItemUpdate;
    // The size of item `index`; nullopt uses defaultItemSize.
    std::function<std::optional<glm::vec2>(std::int32_t index)> AdjustItemSize;
    // The number of items (0 when empty).
    std::function<std::int32_t()> AdjustItemCount;
    // A new view for item `index`, or null (logged; the index then has no view).
    std::function<platform::RectTransform*(std::int32_t index)> CreateItem;
    // The view no longer shows item `index` (it is deactivated right after).
    std::function<void(std::int32_t index, platform::RectTransform& view)> OnItemRecycle;

    // Initialises on first use, then refreshes from AdjustItemCount: now when
    // `immediately`, else once in the next frame (later calls before then are merged).
    void UpdateData(bool immediately);
    // Scrolls so item `index` (clamped to the list) starts at the viewport's top
    // (left) edge as far as the content allows, then refreshes every view.
    // With the content exactly as long as the viewport the position stays.
    void ScrollTo(std::int32_t index);

    ItemObjectPool& itemPool() { return pool; }
    // "<object name> (InfiniteScroll)".
    std::string Describe() const;

    bool Initialized() const { return initialized; }
    bool WillUpdateData() const { return willUpdateData; }
    std::int32_t DataCount() const { return m_dataCount; }
    // The view showing item `index`, or null.
    platform::RectTransform* ViewAt(std::int32_t index) const;
    // The first and last index of the visible run and the two next to it
    // (clamped into the list), indexed by CriticalItemType; -1, -1 for the first
    // two when nothing is visible.
    std::array<std::int32_t, 4> CriticalItems() const;
    // Item `index`'s rectangle, computed now if it is not known.
    ItemRect ItemRectAt(std::int32_t index);
    // The viewport in the content frame, with the content at anchored position (0, 0).
    ItemRect RefRect() const { return refRect; }
    // Bytes held for item rectangles (they stay when the count shrinks).
    std::size_t RectMemory() const;

    void ReadFields(platform::ComponentFields& fields) override;
    void WriteFields(platform::ComponentFieldWriter& fields) const override;

protected:
    void SetContentAnchoredPosition(glm::vec2 position) override;
    void OnFrame() override;
    void OnRemoved() override;

private:
    bool ScrollsVertically() const { return (static_cast<std::int32_t>(m_layoutType) & flagScrollDirection) != 0; }
    void InitScrollView();
    void UpdateRefRect();
    void InternalUpdateData();

    glm::vec2 ItemSize(std::int32_t index);
    // Advances the top-left corner `pos` over an item of size `size`.
    void MovePos(glm::vec2& pos, glm::vec2 size) const;
    void EnsureItemRect(std::int32_t index);
    bool ShouldItemSeenAtIndex(std::int32_t index);
    // The same, for the viewport's bottom-left corner `origin` in the content frame.
    bool Seen(std::int32_t index, glm::vec2 origin);
    glm::vec2 ViewOrigin() const;
    // Along the scroll axis, measured from the content's start (downward for a
    // vertical view): the viewport's start and end, an item's start and its far edge.
    glm::vec2 ViewSpan(glm::vec2 origin) const;
    float ItemStart(const ItemRect& r) const;
    float ItemReach(const ItemRect& r) const;
    std::string ObjectName() const;

    platform::RectTransform* GetNewItem(std::int32_t index);
    void SetDataForItemAtIndex(platform::RectTransform& view, std::int32_t index);
    void RecycleOldItem(std::int32_t index, platform::RectTransform* view);

    // Recycles the whole run and finds the visible run afresh.
    void ResetCriticalItems();
    // A move toward later (forward) or earlier items: the run's ends only.
    void UpdateRunEnds(bool forward);
    void RequestDelayedUpdate();
    void TearDown();

    std::int32_t m_dataCount = 0;
    // Item rectangles; the first cleanCount are known. Grows only: records past a
    // shrunk count stay (unknown) for a later growth.
    std::vector<ItemRect> rects;
    // reach[i]: the furthest extent along the scroll axis of items 0..i (non-decreasing).
    std::vector<float> reach;
    std::int32_t cleanCount = 0;
    glm::vec2 cleanEndPos{0.0f};  // the top-left corner after the last known rectangle

    // The visible run: runFirst, runFirst + 1, ...; an entry is null when the
    // item could not get a view.
    std::int32_t runFirst = 0;
    std::deque<platform::Ref<platform::RectTransform>> runViews;

    ItemRect refRect{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec2 m_prevPosition{0.0f};
    glm::vec2 m_curDelta{0.0f};
    ItemObjectPool pool;
    platform::Ref<platform::SceneObject> poolObject;  // the inactive "POOL" child

    bool initialized = false;
    bool willUpdateData = false;
    // A pass that calls out is running; a scroll or refresh asked for meanwhile
    // sets pendingRefresh and is done as one refresh when it ends.
    bool busy = false;
    bool pendingRefresh = false;
    std::uint64_t updateRequestedFrame = 0;
};

}  // namespace slidekit::ui
