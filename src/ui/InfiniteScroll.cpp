/*
 * Scrolls a long list with views for just the consecutive items that overlap the viewport.
 * UpdateData sets the view up on first use and leads to InternalUpdateData, which reads the item
 * count and has ResetCriticalItems rebuild the run; scrolling arrives through
 * SetContentAnchoredPosition and usually moves just the ends of the run in UpdateRunEnds. Item
 * rectangles are laid out on demand from the first item on, and runViews[k] belongs to item
 * runFirst + k. Views that leave the run go to the pool, which GetNewItem tries before CreateItem.
 * Callbacks run while `busy` is set, so requests they make are put off until the pass is over.
 */
#include "ui/InfiniteScroll.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/GameClock.h"
#include "platform/LogConsole.h"
#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::ui {

using platform::RectTransform;
using platform::SceneObject;

namespace {

// Shares its order with LAYOUTS below: a choice is an index into both, so a new layout needs an
// entry at the same place in each.
const std::vector<std::string_view> LAYOUT_NAMES = {"Vertical", "Horizontal", "VerticalThenHorizontal",
                                                    "HorizontalThenVertical"};
const ItemLayoutType LAYOUTS[] = {ItemLayoutType::Vertical, ItemLayoutType::Horizontal,
                                  ItemLayoutType::VerticalThenHorizontal, ItemLayoutType::HorizontalThenVertical};

// A value outside the table falls back to index 0, the vertical layout.
int LayoutChoice(ItemLayoutType type) {
    for (int i = 0; i < 4; ++i)
        if (LAYOUTS[i] == type) return i;
    return 0;
}

// Marks a callback-calling pass so that a callback that scrolls or refreshes
// the view again cannot change the run under it.
class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag(flag), was(flag) { flag = true; }
    // Restores the earlier value instead of clearing the flag: when a callback calls ScrollTo in
    // the middle of a pass, the inner scope must leave the outer pass marked busy.
    ~BusyScope() { flag = was; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag;
    bool was;
};

}  // namespace

// A view needs an item index to be created, which the pool does not have, so creation is left to
// CreateItem. TakeLive checks the count before it pops and so does not end up here.
platform::Ref<RectTransform> ItemObjectPool::New() {
    throw std::logic_error("ItemObjectPool: views are only taken from a pool that holds some");
}

// Views destroyed while they lay in the pool come out as null references and are dropped until a
// live one turns up or the pool is empty.
RectTransform* ItemObjectPool::TakeLive() {
    while (Count() > 0)
        if (auto* view = Pop().Get()) return view;
    return nullptr;
}

void InfiniteScroll::RegisterKind() { platform::ComponentRegistry::Register<InfiniteScroll>("InfiniteScroll"); }

// Copies the settings alone; callbacks, laid-out items and pooled views stay with the original.
InfiniteScroll::InfiniteScroll(const InfiniteScroll& other)
    : ComponentOf(other),
      m_layoutType(other.m_layoutType),
      defaultItemSize(other.defaultItemSize),
      poolSize(other.poolSize),
      itemTemplate(other.itemTemplate) {}

InfiniteScroll::~InfiniteScroll() = default;

void InfiniteScroll::ReadFields(platform::ComponentFields& f) {
    ScrollRect::ReadFields(f);
    m_layoutType = LAYOUTS[f.Choice("layoutType", LAYOUT_NAMES, LayoutChoice(m_layoutType))];
    defaultItemSize = f.Vec2("defaultItemSize", defaultItemSize);
    poolSize = f.Int("poolSize", poolSize);
    itemTemplate.SetPath(f.String("itemTemplate", itemTemplate.Path()));
}

void InfiniteScroll::WriteFields(platform::ComponentFieldWriter& f) const {
    ScrollRect::WriteFields(f);
    f.Choice("layoutType", LAYOUT_NAMES, LayoutChoice(m_layoutType));
    f.Vec2("defaultItemSize", defaultItemSize);
    f.Int("poolSize", poolSize);
    f.String("itemTemplate", itemTemplate.Path());
}

void InfiniteScroll::InitScrollView() {
    initialized = true;
    vertical = ScrollsVertically();
    horizontal = !vertical;
    auto* content = Content();
    if (!content) {
        platform::Log::ErrorFormat("InfiniteScroll {0}: the scroll view has no content", {ObjectName()});
        return;
    }
    // With the pivot at the top-left corner, content coordinates run right with x and down with
    // negative y, which the whole layout relies on.
    content->SetPivot({0.0f, 1.0f});
    auto poolHolder = SceneObject::CreateDetached("POOL", true);
    poolHolder->SetActive(false);
    poolHolder->SetParent(GetSceneObject(), false);
    poolObject = poolHolder;
    pool.Dispose();
    UpdateRefRect();
    // Starts the movement tracking at the present position, so the first scroll is measured from
    // here.
    glm::vec2 now = content->AnchoredPosition();
    m_curDelta = now - m_prevPosition;
    m_prevPosition = now;
}

// Stores the viewport as a rectangle in content coordinates. For a 300 by 200 viewport with the
// content scrolled up by 50, the bottom corner converts to y = -250; adding the 50 back gives the
// stored {0, -200, 300, 200}.
void InfiniteScroll::UpdateRefRect() {
    auto* content = Content();
    auto* view = Viewport();
    if (!content || !view) return;
    auto r = view->GetRect();
    glm::vec3 b = content->InverseTransformPoint(view->TransformPoint({r.x, r.y, 0.0f}));
    glm::vec3 t = content->InverseTransformPoint(view->TransformPoint({r.x + r.width, r.y + r.height, 0.0f}));
    // Kept for the content at anchored position (0, 0), so the view is right
    // even when it was first filled while scrolled.
    glm::vec2 p = content->AnchoredPosition();
    refRect = {b.x + p.x, b.y + p.y, t.x - b.x, t.y - b.y};
}

std::string InfiniteScroll::ObjectName() const {
    auto* object = GetSceneObject();
    return object ? object->Name() : std::string();
}

std::string InfiniteScroll::Describe() const { return ObjectName() + " (InfiniteScroll)"; }

// The callback is asked for existing items only and may decline by giving no size; both other
// cases use the default.
glm::vec2 InfiniteScroll::ItemSize(std::int32_t index) {
    if (AdjustItemSize && index >= 0 && index < m_dataCount)
        if (auto size = AdjustItemSize(index)) return *size;
    return defaultItemSize;
}

// Steps from an item's top-left corner to the next one's. The two wrapping layouts test after the
// step: with a viewport 200 high and items 100 tall, y goes 0, -100, -200, and the last value
// wraps to the top of the next column. The new column is offset by the width of the item just
// placed.
void InfiniteScroll::MovePos(glm::vec2& pos, glm::vec2 size) const {
    switch (m_layoutType) {
        case ItemLayoutType::Vertical:
            pos.y -= size.y;
            break;
        case ItemLayoutType::Horizontal:
            pos.x += size.x;
            break;
        case ItemLayoutType::VerticalThenHorizontal:
            pos.y -= size.y;
            if (pos.y <= -refRect.height) {
                pos.y = 0.0f;
                pos.x += size.x;
            }
            break;
        case ItemLayoutType::HorizontalThenVertical:
            pos.x += size.x;
            if (pos.x >= refRect.width) {
                pos.x = 0.0f;
                pos.y -= size.y;
            }
            break;
    }
}

// Distance from the content's start to the item's near edge along the scroll axis, positive in
// both directions. The rectangle {0, -150, 100, 50} starts at 100 in a vertical view, and
// ItemReach gives its far edge, 150.
float InfiniteScroll::ItemStart(const ItemRect& r) const { return ScrollsVertically() ? -(r.y + r.height) : r.x; }

float InfiniteScroll::ItemReach(const ItemRect& r) const { return ScrollsVertically() ? -r.y : r.x + r.width; }

// Lays out every item from the first unknown one up to `index`, since a position depends on all
// the sizes before it. Items below cleanCount are already known and cost nothing; an index outside
// the records is ignored.
void InfiniteScroll::EnsureItemRect(std::int32_t index) {
    if (index < cleanCount || index >= static_cast<std::int32_t>(rects.size())) return;
    glm::vec2 pos = cleanEndPos;
    glm::vec2 size{0.0f};
    for (std::int32_t i = cleanCount; i <= index; ++i) {
        size = ItemSize(i);
        // `pos` is the top-left corner, while the record holds the bottom-left one, hence the
        // subtraction.
        rects[i] = {pos.x, pos.y - size.y, size.x, size.y};
        float r = ItemReach(rects[i]);
        // A running maximum, so the values never decrease even when items in one row or column
        // differ in size. The binary search in ResetCriticalItems needs that order.
        reach[i] = i == 0 ? r : std::max(reach[i - 1], r);
        MovePos(pos, size);
    }
    cleanCount = index + 1;
    cleanEndPos = pos;
    auto* content = Content();
    if (!content) return;
    // The content covers the items known so far; a 0 on the cross axis leaves
    // that axis to the content's anchors.
    glm::vec2 extent(std::abs(pos.x), std::abs(pos.y));
    switch (m_layoutType) {
        case ItemLayoutType::Vertical:
        case ItemLayoutType::Horizontal:
            break;
        case ItemLayoutType::VerticalThenHorizontal:
            // An unfinished column still takes its width.
            extent = {pos.y != 0.0f ? extent.x + size.x : extent.x, refRect.height};
            break;
        case ItemLayoutType::HorizontalThenVertical:
            extent = {refRect.width, pos.x != 0.0f ? extent.y + size.y : extent.y};
            break;
    }
    content->SetSizeDelta(extent);
}

ItemRect InfiniteScroll::ItemRectAt(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(rects.size())) return {0.0f, 0.0f, 0.0f, 0.0f};
    EnsureItemRect(index);
    return rects[index];
}

// The viewport's bottom-left corner in content coordinates at the current scroll: a stored y of
// -200 with the content at 50 gives -250.
glm::vec2 InfiniteScroll::ViewOrigin() const {
    auto* content = Content();
    glm::vec2 p = content ? content->AnchoredPosition() : glm::vec2(0.0f);
    return {refRect.x - p.x, refRect.y - p.y};
}

// The viewport's start and end along the scroll axis, in the same positive distances as ItemStart
// and ItemReach: an origin y of -250 and a height of 200 give 50 to 250.
glm::vec2 InfiniteScroll::ViewSpan(glm::vec2 origin) const {
    if (ScrollsVertically()) return {-(origin.y + refRect.height), -origin.y};
    return {origin.x, origin.x + refRect.width};
}

bool InfiniteScroll::Seen(std::int32_t index, glm::vec2 origin) {
    if (index < 0 || index >= m_dataCount) return false;
    EnsureItemRect(index);
    const ItemRect& r = rects[index];
    // The comparisons are strict, so an item that merely touches the viewport's edge does not
    // count as seen.
    return r.x + r.width > origin.x && r.x < origin.x + refRect.width && r.y + r.height > origin.y &&
           r.y < origin.y + refRect.height;
}

bool InfiniteScroll::ShouldItemSeenAtIndex(std::int32_t index) { return Seen(index, ViewOrigin()); }

// Gives item `index` a placed and filled view, reusing a pooled one where possible. A null result
// is allowed: callers still store it, so the run's slots keep matching item indices.
RectTransform* InfiniteScroll::GetNewItem(std::int32_t index) {
    RectTransform* view = pool.TakeLive();
    if (!view) {
        if (!CreateItem) {
            platform::Log::ErrorFormat("InfiniteScroll {0}: CreateItem is not set, item {1} has no view",
                                       {ObjectName(), index});
            return nullptr;
        }
        view = CreateItem(index);
        if (!platform::IsAlive(view) || !view->GetSceneObject()) {
            platform::Log::ErrorFormat("InfiniteScroll {0}: CreateItem gave no view for item {1}",
                                       {ObjectName(), index});
            return nullptr;
        }
    }
    auto* content = Content();
    SceneObject* object = view->GetSceneObject();
    if (content && object->Parent() != content->GetSceneObject()) object->SetParent(content->GetSceneObject(), false);
    // Anchored to the content's top-left corner with its own pivot at the bottom left, so a view's
    // local position is simply the x and y of its item's rectangle.
    view->SetAnchorMin({0.0f, 1.0f});
    view->SetAnchorMax({0.0f, 1.0f});
    view->SetPivot({0.0f, 0.0f});
    // Pooled views were hidden when recycled; this comes before the update callback, so that
    // callback meets an active object.
    object->SetActive(true);
    SetDataForItemAtIndex(*view, index);
    return view;
}

void InfiniteScroll::SetDataForItemAtIndex(RectTransform& view, std::int32_t index) {
    // The callback may destroy the view, so it is reached through a reference afterwards and not
    // through the argument. Position and size are applied after the callback and override what it
    // set.
    platform::Ref<RectTransform> keep(&view);
    if (OnItemUpdate) OnItemUpdate(index, view);
    auto* live = keep.Get();
    if (!live) return;
    EnsureItemRect(index);
    const ItemRect& r = rects[index];
    live->SetLocalPosition({r.x, r.y, 0.0f});
    live->SetSizeDelta({r.width, r.height});
}

// Reports the view to the callback, then hides and pools it. A view already dead is skipped
// without a callback, and one the callback destroys is not pooled.
void InfiniteScroll::RecycleOldItem(std::int32_t index, RectTransform* view) {
    if (!platform::IsAlive(view)) return;
    platform::Ref<RectTransform> keep(view);
    if (OnItemRecycle) OnItemRecycle(index, *view);
    auto* live = keep.Get();
    if (!live) return;
    // Hidden here, so a view the callback leaves as it is never shows stale data.
    if (auto* object = live->GetSceneObject()) object->SetActive(false);
    pool.Push(keep);
}

// Finds the run of seen items afresh and rebinds the views to it. A call made during a pass leaves
// a note in pendingRefresh, which the running pass picks up.
void InfiniteScroll::ResetCriticalItems() {
    if (busy) {
        pendingRefresh = true;
        return;
    }
    do {
        pendingRefresh = false;
        BusyScope scope(busy);
        glm::vec2 origin = ViewOrigin();
        glm::vec2 span = ViewSpan(origin);
        // Items before the first whose reach passes the viewport's start cannot be seen.
        auto known = reach.begin() + cleanCount;
        // With reaches 100, 200, 300 and a viewport starting at 200, the search gives item 2, as
        // item 1 ends exactly on the edge. If no known item reaches far enough, the scan starts at
        // the first one not yet laid out.
        auto from = static_cast<std::int32_t>(std::upper_bound(reach.begin(), known, span.x) - reach.begin());
        // These values mean an empty run until an item is seen.
        std::int32_t first = -1, last = -2;
        for (std::int32_t i = from; i < m_dataCount; ++i) {
            EnsureItemRect(i);
            // Item starts never decrease along the flow: none after this one is seen.
            if (ItemStart(rects[i]) >= span.y) break;
            if (Seen(i, origin)) {
                if (first < 0) first = i;
                last = i;
            } else if (first >= 0) {
                // The run must be consecutive, so the first unseen item after a seen one ends it.
                break;
            }
        }
        std::deque<platform::Ref<RectTransform>> old;
        old.swap(runViews);
        std::int32_t oldFirst = runFirst;
        auto kept = [&](std::int32_t i) { return first >= 0 && i >= first && i <= last; };
        // Views that drop out are recycled before new ones are requested, so the loop below can
        // take them from the pool at once.
        for (std::size_t k = 0; k < old.size(); ++k) {
            auto i = oldFirst + static_cast<std::int32_t>(k);
            if (!kept(i)) RecycleOldItem(i, old[k].Get());
        }
        runFirst = first >= 0 ? first : 0;
        // Items in both the old and the new run keep their view but get their data again. From old
        // run 3 to 6 and new run 5 to 8, items 5 and 6 keep theirs while 7 and 8 go through
        // GetNewItem.
        for (std::int32_t i = first; first >= 0 && i <= last; ++i) {
            RectTransform* view = nullptr;
            auto k = static_cast<std::size_t>(i - oldFirst);
            if (i >= oldFirst && k < old.size()) view = old[k].Get();
            if (view) SetDataForItemAtIndex(*view, i);
            else view = GetNewItem(i);
            runViews.emplace_back(view);
        }
    } while (pendingRefresh);
}

// Moves the run by its ends without touching the views that stay. Forward with run 3 to 6, item 3
// may leave at the front and 7 join at the back; backward is the mirror image. Trimming precedes
// adding so that the freed views are reused.
void InfiniteScroll::UpdateRunEnds(bool forward) {
    {
        // The enclosing block ends this scope before the refresh at the bottom, which would
        // otherwise be merely noted as pending.
        BusyScope scope(busy);
        glm::vec2 origin = ViewOrigin();
        if (forward) {
            while (!runViews.empty() && !Seen(runFirst, origin)) {
                RecycleOldItem(runFirst, runViews.front().Get());
                runViews.pop_front();
                ++runFirst;
            }
            for (auto next = runFirst + static_cast<std::int32_t>(runViews.size()); Seen(next, origin); ++next)
                runViews.emplace_back(GetNewItem(next));
        } else {
            while (!runViews.empty() && !Seen(runFirst + static_cast<std::int32_t>(runViews.size()) - 1, origin)) {
                RecycleOldItem(runFirst + static_cast<std::int32_t>(runViews.size()) - 1, runViews.back().Get());
                runViews.pop_back();
            }
            for (auto previous = runFirst - 1; Seen(previous, origin); --previous) {
                runViews.emplace_front(GetNewItem(previous));
                runFirst = previous;
            }
        }
    }
    // A jump past the whole run leaves nothing next to it to show: look afresh.
    if ((runViews.empty() && m_dataCount > 0) || pendingRefresh) ResetCriticalItems();
}

void InfiniteScroll::SetContentAnchoredPosition(glm::vec2 position) {
    ScrollRect::SetContentAnchoredPosition(position);
    auto* content = Content();
    if (!content) return;
    // Read back from the content instead of taken from the argument, so the movement is what
    // really happened. It is recorded before the early returns, which keeps the next movement
    // correct when this one is not acted on.
    glm::vec2 now = content->AnchoredPosition();
    m_curDelta = now - m_prevPosition;
    m_prevPosition = now;
    if (!initialized) return;
    float delta = ScrollsVertically() ? m_curDelta.y : -m_curDelta.x;
    // Movement across the scroll axis alone leaves the run as it is.
    if (delta == 0.0f) return;
    if (busy) {
        pendingRefresh = true;
        return;
    }
    // Up for a vertical view, left for a horizontal one: toward later items.
    UpdateRunEnds(delta > 0.0f);
}

void InfiniteScroll::InternalUpdateData() {
    if (busy) {
        // A callback asked for it mid-pass: run it in the next frame instead.
        RequestDelayedUpdate();
        return;
    }
    // Cleared before the callbacks run, so a delayed update they request is kept for a later
    // frame.
    willUpdateData = false;
    // Without a callback, or with a negative count, the list is empty.
    std::int32_t count = AdjustItemCount ? std::max(0, AdjustItemCount()) : 0;
    auto records = static_cast<std::int32_t>(rects.size());
    if (count != records || count != m_dataCount) {
        cleanCount = 0;
        cleanEndPos = {0.0f, 0.0f};
        // The records grow but do not shrink, so their length can exceed the item count;
        // m_dataCount is the limit for what is shown.
        if (count > records) {
            rects.resize(static_cast<std::size_t>(count));
            reach.resize(static_cast<std::size_t>(count));
        }
        BusyScope scope(busy);
        // Takes views off the end whose items no longer exist: with run 5 to 9 and a new count of
        // 8, items 9 and 8 are recycled and 5 to 7 stay for the refresh.
        while (!runViews.empty() && runFirst + static_cast<std::int32_t>(runViews.size()) > count) {
            RecycleOldItem(runFirst + static_cast<std::int32_t>(runViews.size()) - 1, runViews.back().Get());
            runViews.pop_back();
        }
    }
    m_dataCount = count;
    ResetCriticalItems();
}

void InfiniteScroll::RequestDelayedUpdate() {
    // Further requests before the update runs join the first one and do not push it back.
    if (willUpdateData) return;
    willUpdateData = true;
    updateRequestedFrame = platform::Clock().frameCount;
}

void InfiniteScroll::UpdateData(bool immediately) {
    if (!initialized) InitScrollView();
    if (immediately) InternalUpdateData();
    else RequestDelayedUpdate();
}

void InfiniteScroll::OnFrame() {
    // Strictly later than the request: one made in frame 10 runs in frame 11 at the earliest, even
    // if this method is still to come in frame 10.
    if (willUpdateData && platform::Clock().frameCount > updateRequestedFrame) InternalUpdateData();
}

// Brings an item to the viewport's start, or as near as the end of the content allows. The index
// is clamped to the list; nothing happens before the first UpdateData or with an empty list.
void InfiniteScroll::ScrollTo(std::int32_t index) {
    auto* content = Content();
    if (!initialized || m_dataCount <= 0 || !content) return;
    index = std::clamp(index, 0, m_dataCount - 1);
    EnsureItemRect(index);
    ItemRect target = rects[index];
    // Know the items that fill one viewport after the target, so the content
    // reaches far enough for the target to come to the top (left) edge.
    float viewLength = ScrollsVertically() ? refRect.height : refRect.width;
    float end = ItemStart(target) + viewLength;
    for (auto i = index + 1; i < m_dataCount && ItemStart(rects[i - 1]) < end; ++i) EnsureItemRect(i);
    // Read after the layout above, which may have enlarged the content.
    auto r = content->GetRect();
    {
        // One refresh below instead of one for the move and one after it.
        BusyScope scope(busy);
        if (ScrollsVertically()) {
            float hidden = r.height - refRect.height;
            if (std::abs(hidden) > 1e-4f)
                SetVerticalNormalizedPosition(std::clamp((target.y + target.height) / hidden + 1.0f, 0.0f, 1.0f));
        } else {
            float hidden = r.width - refRect.width;
            if (std::abs(hidden) > 1e-4f) SetHorizontalNormalizedPosition(std::clamp(target.x / hidden, 0.0f, 1.0f));
        }
    }
    // The move above noted a refresh while busy; the full one on the next line covers it, so the
    // note would cause a second pass.
    pendingRefresh = false;
    ResetCriticalItems();
}

// Null for an item outside the run, and for one inside it whose view could not be made or has been
// destroyed.
RectTransform* InfiniteScroll::ViewAt(std::int32_t index) const {
    auto k = static_cast<std::size_t>(index - runFirst);
    if (index < runFirst || k >= runViews.size()) return nullptr;
    return runViews[k].Get();
}

// First and last shown item, then their neighbours kept within the list: run 3 to 6 of 20 items
// gives {3, 6, 2, 7}. An empty run gives -1 for the first two.
std::array<std::int32_t, 4> InfiniteScroll::CriticalItems() const {
    std::int32_t first = runViews.empty() ? -1 : runFirst;
    std::int32_t last = runViews.empty() ? -1 : runFirst + static_cast<std::int32_t>(runViews.size()) - 1;
    return {first, last, std::max(first - 1, 0), std::min(last + 1, m_dataCount - 1)};
}

std::size_t InfiniteScroll::RectMemory() const {
    // Uses the capacity, so room reserved beyond the records in use is counted too.
    return rects.capacity() * sizeof(ItemRect) + reach.capacity() * sizeof(float);
}

void InfiniteScroll::TearDown() {
    OnItemUpdate = nullptr;
    AdjustItemSize = nullptr;
    AdjustItemCount = nullptr;
    CreateItem = nullptr;
    OnItemRecycle = nullptr;
    pool.Dispose();
}

void InfiniteScroll::OnRemoved() {
    // The callbacks are dropped before the base class handles the removal, so nothing it does can
    // reach them.
    TearDown();
    ScrollRect::OnRemoved();
}

}  // namespace slidekit::ui
