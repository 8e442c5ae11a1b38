// The virtualised list view: which items have views and where, the content it
// sizes, the recycling of views, scrolling by drags, flings and ScrollTo, and
// the delayed, merged refresh.
#include "ui/InfiniteScroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/TemplateReader.h"
#include "platform/ui/Graphic.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

using platform::RectTransform;
using platform::SceneObject;
using testing::UiScene;

// A scroll view on the screen's centre (540, 960) whose content hangs from the
// viewport's top-left corner, with views made, filled and recycled by recording
// callbacks.
struct List {
    // UiScene cannot be copied, so a List cannot be either, and the `this` that the callbacks
    // below capture stays valid for as long as the list lives. As the first member it is also
    // destroyed last, after the views held in `made`.
    UiScene ui;
    SceneObject* view = nullptr;
    RectTransform* content = nullptr;
    InfiniteScroll* scroll = nullptr;
    std::int32_t count = 0;
    int created = 0;
    int counted = 0;                                  // AdjustItemCount calls
    // Keyed by view, not by index: when a recycled view is filled for another item its entry is
    // overwritten, so a view that moved without being refilled still carries its old index and
    // fails ExpectViewsMatch.
    std::map<const RectTransform*, std::int32_t> data;  // the index each view was last filled for
    std::vector<std::int32_t> recycled;
    std::vector<std::int32_t> sizesAsked;
    std::vector<std::shared_ptr<SceneObject>> made;  // alive until the list takes them

    List(ItemLayoutType layout, glm::vec2 viewSize, glm::vec2 itemSize) {
        auto& canvas = ui.Canvas();
        view = &UiScene::Rect(canvas, "Levels", {540, 960}, viewSize);
        scroll = view->AddComponent<InfiniteScroll>();
        scroll->m_layoutType = layout;
        scroll->defaultItemSize = itemSize;
        // Elastic lets a drag pull the content past its ends and then springs it back, which the
        // tests of the return to the top and of shrinking wait for.
        scroll->movementType = platform::ScrollRect::MovementType::Elastic;
        auto object = SceneObject::CreateDetached("Content", true);
        content = object->GetRectTransform();
        bool verticalFlow = layout == ItemLayoutType::Vertical;
        bool horizontalFlow = layout == ItemLayoutType::Horizontal;
        // Stretched along the cross axis of a plain list, a point for the grids.
        content->SetAnchorMin(horizontalFlow ? glm::vec2(0, 0) : glm::vec2(0, 1));
        content->SetAnchorMax(verticalFlow ? glm::vec2(1, 1) : glm::vec2(0, 1));
        // Deliberately not the (0, 1) that the first UpdateData sets, so the set-up test can see
        // the pivot change. Positions are only compared after an update, when the content's origin
        // is its top-left corner.
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({0, 0});
        object->SetParent(view, false);
        scroll->content.Set(view, object.get());
        // Reads `count` at the moment of the refresh, so a test can change the number of items
        // first and `counted` tells how many refreshes really ran.
        scroll->AdjustItemCount = [this] {
            ++counted;
            return count;
        };
        scroll->CreateItem = [this](std::int32_t) {
            auto item = SceneObject::CreateDetached("Item", true);
            item->AddComponent<platform::Image>();
            // The item is created detached and only a raw pointer is returned, so without this
            // reference it would be gone before the list could parent it. Entries are never
            // removed, which lets a test destroy the pooled views through them later.
            made.push_back(item);
            ++created;
            return item->GetRectTransform();
        };
        scroll->OnItemUpdate = [this](std::int32_t index, RectTransform& v) { data[&v] = index; };
        scroll->OnItemRecycle = [this](std::int32_t index, RectTransform&) { recycled.push_back(index); };
    }

    // Sets the number of items and refreshes at once. The count has to be stored first because the
    // refresh asks AdjustItemCount during the call; UpdateData(false) would leave it to the next
    // frame.
    void Show(std::int32_t n) {
        count = n;
        scroll->UpdateData(true);
    }

    // Asks for each index up to the count of the last refresh, so a gap in the visible run shows
    // as a missing number rather than being hidden by a first and last index.
    std::vector<std::int32_t> Shown() const {
        std::vector<std::int32_t> shown;
        for (std::int32_t i = 0; i < scroll->DataCount(); ++i)
            if (scroll->ViewAt(i)) shown.push_back(i);
        return shown;
    }
    // Counts active children of the content itself instead of asking the list, which also catches
    // a view left on screen that the list no longer ties to an index.
    int ActiveViews() const {
        int active = 0;
        for (int i = 0; i < content->GetSceneObject()->ChildCount(); ++i)
            active += content->GetSceneObject()->GetChild(i)->ActiveSelf();
        return active;
    }
    // Grows as the list moves on, since the content hangs from the top and rises to reveal later
    // items. Horizontal lists move along x instead, towards negative values.
    float Scrolled() const { return content->AnchoredPosition().y; }
};

// Both ends are included: Range(0, 8) is nine indices, and a last below the first gives an empty
// list.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> r;
    for (auto i = first; i <= last; ++i) r.push_back(i);
    return r;
}

// For a vertical list of items `h` high in a viewport `viewH` high scrolled by
// `y`: the items that overlap the viewport, edges that only touch excluded.
std::vector<std::int32_t> ExpectedVisible(float y, float viewH, float h, std::int32_t count) {
    // With y = 100, viewH = 250 and h = 100 the window is 100..350: item 0 ends at 100 and is out,
    // items 1 to 3 are in, item 4 starts at 400 and is out. A negative y, the content pulled below
    // the top, works the same way.
    std::vector<std::int32_t> r;
    for (std::int32_t i = 0; i < count; ++i)
        if (i * h < y + viewH && (i + 1) * h > y) r.push_back(i);
    return r;
}

// Every visible item of a vertical list has one active view, filled for its
// index and placed at its rectangle; no other view under the content is active.
void ExpectViewsMatch(const List& list, float viewH, float h) {
    auto expected = ExpectedVisible(list.Scrolled(), viewH, h, list.scroll->DataCount());
    // The assertion leaves only this helper; the calling test carries on. It must hold before the
    // loop, which uses each expected view without a null check.
    ASSERT_EQ(list.Shown(), expected) << "scrolled by " << list.Scrolled();
    for (auto i : expected) {
        auto* v = list.scroll->ViewAt(i);
        EXPECT_EQ(list.data.at(v), i);
        EXPECT_TRUE(v->GetSceneObject()->ActiveSelf());
        EXPECT_EQ(v->GetSceneObject()->Parent(), list.content->GetSceneObject());
        // A view sits at its lower-left corner, measured down from the content's top: with h =
        // 100, item 2 is at y = -300, not -200.
        EXPECT_EQ(glm::vec2(v->LocalPosition()), glm::vec2(0, -(i + 1) * h)) << "item " << i;
    }
    EXPECT_EQ(list.ActiveViews(), static_cast<int>(expected.size()));
}

struct LayoutCase {
    const char* name;
    ItemLayoutType layout;
    glm::vec2 viewSize, itemSize;
    std::int32_t count;
    std::vector<std::int32_t> shown;
    // A size delta is added to the span of the anchors, so the stretched axis of a plain list
    // stays 0 and only the scrolling axis holds a length.
    glm::vec2 contentSize;  // the content's size delta after the refresh
    // -1 skips the check, for a list that has no item to look at.
    std::int32_t probe;     // an item whose rectangle is checked
    ItemRect probeRect;
};

// The content reaches over the shown items and the first one found out of view. The vertical list
// shows three and measures a fourth, giving 4 * 100 = 400. In the grid of columns, item 9 opens a
// fourth column at x = 450, past the 400 wide viewport, so the width is 4 * 150 = 600. When
// everything is visible nothing is added: six items make two columns, 300.
const LayoutCase LAYOUT_CASES[] = {
    // Item 2 spans -300..-200 and meets a viewport 250 high; item 3 is tested, so known.
    {"vertical list", ItemLayoutType::Vertical, {400, 250}, {400, 100}, 100, {0, 1, 2}, {0, 400},
     2, {0, -300, 400, 100}},
    {"an edge that only touches is not seen", ItemLayoutType::Vertical, {400, 200}, {400, 100}, 100, {0, 1},
     {0, 300}, 1, {0, -200, 400, 100}},
    {"fewer items than fit", ItemLayoutType::Vertical, {400, 250}, {400, 100}, 2, {0, 1}, {0, 200},
     1, {0, -200, 400, 100}},
    {"empty list", ItemLayoutType::Vertical, {400, 250}, {400, 100}, 0, {}, {0, 0}, -1, {}},
    {"horizontal list", ItemLayoutType::Horizontal, {250, 100}, {100, 100}, 100, {0, 1, 2}, {400, 0},
     2, {200, -100, 100, 100}},
    // Columns of three (tops 0, -100, -200); the fourth item opens the next column one item width to the right.
    {"columns, then to the right", ItemLayoutType::VerticalThenHorizontal, {400, 250}, {150, 100}, 10, Range(0, 8),
     {600, 250}, 3, {150, -100, 150, 100}},
    // Rows of three (x 0, 100, 200 < 250); the last item starts a fourth row beyond the viewport.
    {"rows, then down", ItemLayoutType::HorizontalThenVertical, {250, 250}, {100, 100}, 10, Range(0, 8), {250, 400}, 3,
     {0, -200, 100, 100}},
    // A finished last column adds no empty one.
    {"whole columns only", ItemLayoutType::VerticalThenHorizontal, {400, 250}, {150, 100}, 6, Range(0, 5),
     {300, 250}, 5, {150, -300, 150, 100}},
};

TEST(InfiniteScroll, LayoutsGiveViewsToTheVisibleItemsOnly) {
    for (const auto& c : LAYOUT_CASES) {
        SCOPED_TRACE(c.name);
        List list(c.layout, c.viewSize, c.itemSize);
        list.Show(c.count);
        EXPECT_EQ(list.Shown(), c.shown);
        // The pool starts out empty, so the first pass has to create each view; an extra one would
        // mean that the item tested just past the edge was given a view too.
        EXPECT_EQ(list.created, static_cast<int>(c.shown.size())) << "one view made per visible item";
        EXPECT_EQ(list.ActiveViews(), static_cast<int>(c.shown.size()));
        EXPECT_EQ(list.content->SizeDelta(), c.contentSize);
        EXPECT_TRUE(list.recycled.empty());
        if (c.probe >= 0) {
            auto r = list.scroll->ItemRectAt(c.probe);
            EXPECT_EQ(glm::vec4(r.x, r.y, r.width, r.height),
                      glm::vec4(c.probeRect.x, c.probeRect.y, c.probeRect.width, c.probeRect.height));
            auto* v = list.scroll->ViewAt(c.probe);
            ASSERT_NE(v, nullptr);
            // The rectangle is the list's own calculation and the view is what the player sees, so
            // both are held against the same expected numbers.
            EXPECT_EQ(glm::vec2(v->LocalPosition()), glm::vec2(c.probeRect.x, c.probeRect.y));
            EXPECT_EQ(v->SizeDelta(), glm::vec2(c.probeRect.width, c.probeRect.height));
        }
        for (auto i : c.shown) EXPECT_EQ(list.data.at(list.scroll->ViewAt(i)), i);
    }
}

TEST(InfiniteScroll, SetsUpItsPoolObjectAndScrollAxisOnFirstUpdate) {
    List list(ItemLayoutType::VerticalThenHorizontal, {400, 250}, {150, 100});
    // Set to the wrong axis on purpose: columns that continue to the right scroll horizontally,
    // and the update has to switch both flags.
    list.scroll->vertical = true;
    EXPECT_EQ(list.view->FindChild("POOL"), nullptr);
    // The deferred form is enough, because set-up happens within the call and only the refresh of
    // the items waits for the next frame.
    list.scroll->UpdateData(false);
    auto* pool = list.view->FindChild("POOL");
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->ActiveSelf());
    EXPECT_TRUE(list.scroll->horizontal);
    EXPECT_FALSE(list.scroll->vertical);
    EXPECT_EQ(list.content->Pivot(), glm::vec2(0, 1));
    // The viewport as seen from the content's top-left corner, where y falls downwards: its lower
    // edge is at -250 and its top at 0.
    auto ref = list.scroll->RefRect();
    EXPECT_EQ(glm::vec4(ref.x, ref.y, ref.width, ref.height), glm::vec4(0, -250, 400, 250));
    list.scroll->UpdateData(true);
    EXPECT_EQ(list.view->ChildCount(), 2) << "the content and one POOL";
}

TEST(InfiniteScroll, ItemSizesComeFromTheCallbackForIndicesInTheList) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    // Heights repeat as 40, 70, 100. Item 4 would be 70 by this rule, so its default of 100 can be
    // told apart from a callback value.
    auto height = [](std::int32_t i) { return 40.0f + 30.0f * static_cast<float>(i % 3); };
    list.scroll->AdjustItemSize = [&](std::int32_t i) -> std::optional<glm::vec2> {
        list.sizesAsked.push_back(i);
        if (i == 4) return std::nullopt;  // the default for this one
        return glm::vec2(300, height(i));
    };
    list.Show(8);
    // Rectangles are worked out only as far as they are needed, and going to the last item makes
    // the list measure all eight.
    list.scroll->ScrollTo(7);
    float top = 0;
    // `top` is the running upper edge, and a rectangle's y is its lower one: item 0 gives -40,
    // item 1 gives -110. The eight heights add up to 560, which is the content length checked
    // after the loop.
    for (std::int32_t i = 0; i < 8; ++i) {
        float h = i == 4 ? 100.0f : height(i);
        auto r = list.scroll->ItemRectAt(i);
        EXPECT_EQ(glm::vec4(r.x, r.y, r.width, r.height), glm::vec4(0, top - h, i == 4 ? 400 : 300, h)) << i;
        top -= h;
    }
    EXPECT_EQ(list.content->SizeDelta().y, -top);
    ASSERT_FALSE(list.sizesAsked.empty());
    EXPECT_EQ(*std::max_element(list.sizesAsked.begin(), list.sizesAsked.end()), 7) << "never past the list";
    auto asked = list.sizesAsked.size();
    list.scroll->ScrollTo(0);
    list.Show(8);
    EXPECT_EQ(list.sizesAsked.size(), asked) << "the count stayed: the rectangles are kept";
    // A different count drops the stored rectangles even though items 0 to 5 were measured before.
    list.Show(6);
    EXPECT_GT(list.sizesAsked.size(), asked) << "a new count asks again";
}

TEST(InfiniteScroll, ScrollToBringsTheItemToTheTopAsFarAsTheContentAllows) {
    struct Case {
        std::int32_t index;
        float scrolled;  // the content's anchored y afterwards
    } cases[] = {
        {0, 0}, {1, 100}, {4999, 499900}, {9997, 999700}, {9998, 999750}, {9999, 999750}, {12000, 999750}, {-3, 0},
        {5000, 500000},
    };
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    // 10000 items of 100 in a viewport of 250 leave 1000000 - 250 = 999750 to scroll. Item 9997
    // still reaches the top at 999700; item 9998 would need 999800 and is held at the end, as is
    // an index past the list. A negative index goes to the start.
    list.Show(10000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        list.scroll->ScrollTo(c.index);
        // Near a million, neighbouring float values are 0.0625 apart, so the tolerance cannot be
        // much tighter. The cases share one list, each starting from where the last one ended.
        EXPECT_NEAR(list.Scrolled(), c.scrolled, 0.1f);
        ExpectViewsMatch(list, 250, 100);
    }
    // A window of 250 over items of 100 can touch four at once, for example 75..325 meets items 0
    // to 3.
    EXPECT_LE(list.created, 4) << "views are reused, never more than fit at once";
}

TEST(InfiniteScroll, ScrollToOnAHorizontalList) {
    List list(ItemLayoutType::Horizontal, {250, 100}, {100, 100});
    list.Show(50);
    list.scroll->ScrollTo(10);
    // Moving on to the right pulls the content left, hence the minus sign. Item 49 cannot reach
    // the left edge below: 50 * 100 - 250 = 4750 is the furthest, which leaves items 47 to 49 in
    // view.
    EXPECT_NEAR(list.content->AnchoredPosition().x, -1000.0f, 0.05f);
    EXPECT_EQ(list.Shown(), Range(10, 12));
    list.scroll->ScrollTo(49);
    EXPECT_NEAR(list.content->AnchoredPosition().x, -4750.0f, 0.05f);
    EXPECT_EQ(list.Shown(), Range(47, 49));
}

TEST(InfiniteScroll, ScrollToLeavesAContentAsLongAsTheViewportWhereItIs) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 50});
    // Five items of 50 fill the 250 high viewport exactly, so there is no distance to scroll and
    // item 3 stays below the top.
    list.Show(5);
    list.scroll->ScrollTo(3);
    EXPECT_EQ(list.Scrolled(), 0.0f);
    EXPECT_EQ(list.Shown(), Range(0, 4));
    // Building a second List resets the process-wide scenes, input and screen through UiScene, so
    // the first one is not used from here on.
    List empty(ItemLayoutType::Vertical, {400, 250}, {400, 50});
    empty.Show(0);
    empty.scroll->ScrollTo(3);
    EXPECT_EQ(empty.Scrolled(), 0.0f);
    EXPECT_EQ(empty.created, 0);
}

TEST(InfiniteScroll, DraggingThroughTenThousandItemsKeepsEveryViewOnItsItem) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    list.Show(10000);
    // Screen y 835..1085 is the viewport. Slow drags up, frame by frame, then a release that coasts.
    for (int round = 0; round < 3; ++round) {
        // The pointer stays down between Drive calls, because each call only adds its own events
        // from the next frame on. That allows a check after every single frame of one continuous
        // drag.
        list.ui.Drive("1 down 540 850\n2 move 540 870\n");
        for (int step = 1; step <= 20; ++step) {
            list.ui.Drive("1 move 540 " + std::to_string(870 + 10 * step) + "\n");
            ExpectViewsMatch(list, 250, 100);
        }
        list.ui.Drive("1 up 540 1070\n");
        for (int frame = 0; frame < 60; ++frame) {
            list.ui.Frames(1);
            ExpectViewsMatch(list, 250, 100);
        }
    }
    // Each round drags from 870 to 1070, so three rounds give 600 without any coasting; anything
    // above that comes from the releases.
    EXPECT_GT(list.Scrolled(), 600.0f);
    // And back down past the top: the elastic return shows item 0 again.
    list.ui.Drive("1 down 540 1000\n2 move 540 980\n3 move 540 400\n4 up 540 400\n");
    // Checked in every frame, so the views must also be right while the content is pulled past the
    // top, where fewer items overlap the viewport.
    for (int frame = 0; frame < 240; ++frame) {
        list.ui.Frames(1);
        ExpectViewsMatch(list, 250, 100);
    }
    EXPECT_NEAR(list.Scrolled(), 0.0f, 0.01f);
    EXPECT_LE(list.created, 4);
    EXPECT_FALSE(list.recycled.empty());
}

TEST(InfiniteScroll, AJumpLongerThanTheVisibleRunStillShowsTheItemsThere) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    list.Show(10000);
    // The content covers the items whose rectangles are known: know them all,
    // so the drag is not held back at a provisional end.
    list.scroll->ScrollTo(9999);
    list.scroll->ScrollTo(0);
    // 600 pixels in one frame: every item of the old run leaves, and the one
    // after it is out of view too.
    list.ui.Drive("1 down 540 850\n2 move 540 870\n3 move 540 1470\n");
    // The distance counts from the second event: 1470 - 870 = 600, the first 20 pixels only start
    // the drag. Items 0 to 2 were in view before and items 6 to 8 are now, so the two runs share
    // nothing.
    EXPECT_NEAR(list.Scrolled(), 600.0f, 0.01f);
    ExpectViewsMatch(list, 250, 100);
    list.ui.Drive("1 up 540 1470\n");
    for (int frame = 0; frame < 120; ++frame) {
        list.ui.Frames(1);
        ExpectViewsMatch(list, 250, 100);
    }
    EXPECT_GT(list.Scrolled(), 1000.0f) << "the fling coasted on";
    // Setting the position far away by hand, once the content knows every item.
    list.scroll->ScrollTo(9999);
    // Half of the scrollable distance is 499875. The window up to 500125 cuts into items 4998 and
    // 5001 at its edges, so this position needs four views.
    list.scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(list.Scrolled(), (1000000.0f - 250.0f) / 2, 0.1f);
    ExpectViewsMatch(list, 250, 100);
    EXPECT_LE(list.created, 4);
}

TEST(InfiniteScroll, ShrinkingHidesAndRecyclesTheViewsPastTheNewEndAndGrowingRefills) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    list.scroll->movementType = platform::ScrollRect::MovementType::Elastic;
    list.Show(10);
    list.scroll->ScrollTo(7);
    ASSERT_EQ(list.Shown(), Range(7, 9));
    std::vector<RectTransform*> old = {list.scroll->ViewAt(7), list.scroll->ViewAt(8), list.scroll->ViewAt(9)};
    // ScrollTo(7) has already recycled the views of the first items; clearing leaves only what the
    // shrinking itself gives back.
    list.recycled.clear();
    // The content is still scrolled by 700 while the five items end at 500, so for now none of
    // them is in view and all three views go to the pool, the last item first.
    list.Show(5);
    std::vector<std::int32_t> expected = {9, 8, 7};
    EXPECT_EQ(list.recycled, expected);
    for (auto* v : old) EXPECT_FALSE(v->GetSceneObject()->ActiveSelf()) << "no stale item stays on screen";
    EXPECT_EQ(list.Shown(), std::vector<std::int32_t>{});
    EXPECT_EQ(list.scroll->itemPool().Count(), 3);
    EXPECT_EQ(list.content->SizeDelta().y, 500.0f) << "only the five items are known now";
    // The elastic view springs back to the new end and shows its items with the pooled views.
    list.ui.Frames(120);
    // The new end is 500 - 250 = 250, where items 2 to 4 are visible: exactly the three pooled
    // views, so none has to be created.
    EXPECT_NEAR(list.Scrolled(), 250.0f, 0.01f);
    ExpectViewsMatch(list, 250, 100);
    EXPECT_EQ(list.created, 3);
    list.Show(10000);
    list.scroll->ScrollTo(9000);
    ExpectViewsMatch(list, 250, 100);
    EXPECT_LE(list.created, 4);
    list.Show(0);
    EXPECT_EQ(list.Shown(), std::vector<std::int32_t>{});
    EXPECT_EQ(list.ActiveViews(), 0);
}

TEST(InfiniteScroll, UpdatesThatWaitAreMergedIntoOneRefreshInTheNextFrame) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    // Set directly, since Show would refresh at once and leave nothing waiting to be merged.
    list.count = 20;
    list.scroll->UpdateData(false);
    list.scroll->UpdateData(false);
    EXPECT_TRUE(list.scroll->Initialized());
    EXPECT_TRUE(list.scroll->WillUpdateData());
    EXPECT_EQ(list.counted, 0);
    EXPECT_EQ(list.created, 0);
    list.ui.Frames(1);
    EXPECT_EQ(list.counted, 1);
    EXPECT_FALSE(list.scroll->WillUpdateData());
    EXPECT_EQ(list.Shown(), Range(0, 2));
    list.ui.Frames(3);
    EXPECT_EQ(list.counted, 1);
    // An immediate update settles a waiting one: no second refresh follows.
    list.scroll->UpdateData(false);
    // `counted` ends at 2: one for the merged refresh earlier and one for this call. A third would
    // mean that the waiting update still ran.
    list.scroll->UpdateData(true);
    list.ui.Frames(2);
    EXPECT_EQ(list.counted, 2);
}

TEST(InfiniteScroll, WithoutCreateItemTheIndicesStayWithoutViewsAndTheErrorIsLogged) {
    // Declared before the list so that it is destroyed after it and captures messages for the
    // list's whole life.
    testing::LogCapture log;
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    list.scroll->CreateItem = nullptr;
    list.Show(100);
    EXPECT_EQ(list.Shown(), std::vector<std::int32_t>{});
    EXPECT_TRUE(log->Contains("InfiniteScroll Levels: CreateItem is not set, item 0 has no view"));
    auto criticals = list.scroll->CriticalItems();
    // The run of visible items is kept by index, apart from the views: 0 is its first and 2 its
    // last, the same as when views exist.
    EXPECT_EQ(criticals[CriticalItemType::UpToHide], 0) << "the items are visible, only their views are missing";
    EXPECT_EQ(criticals[CriticalItemType::DownToHide], 2);
    // There is nothing to compare here; the drag and the 30 frames after it only have to get
    // through a visible run in which each view is null.
    list.ui.Drive("1 down 540 850\n2 move 540 870\n3 move 540 920\n4 up 540 920\n", 30);
    // A CreateItem that gives nothing is the same.
    list.scroll->CreateItem = [](std::int32_t) -> RectTransform* { return nullptr; };
    // Drops the earlier messages so that the next check can only be met by a message from this
    // ScrollTo.
    log->Clear();
    list.scroll->ScrollTo(50);
    EXPECT_TRUE(log->Contains("InfiniteScroll Levels: CreateItem gave no view for item 50"));
    EXPECT_EQ(list.Shown(), std::vector<std::int32_t>{});
}

TEST(InfiniteScroll, AViewDestroyedWhilePooledIsNotReused) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    list.Show(100);
    // An empty list sends all three views to the pool, where the list no longer shows them but
    // would hand them out again for the next items.
    list.Show(0);
    ASSERT_EQ(list.scroll->itemPool().Count(), 3);
    for (auto& m : list.made) SceneObject::DestroyImmediate(m.get());
    list.Show(100);
    ExpectViewsMatch(list, 250, 100);
    // Three from the first fill and three made anew: a destroyed view must be passed over when the
    // pool is asked, not filled again.
    EXPECT_EQ(list.created, 6);
}

TEST(InfiniteScroll, ACallbackThatScrollsAgainIsDoneAfterThePass) {
    List list(ItemLayoutType::Vertical, {400, 250}, {400, 100});
    bool once = true;
    list.scroll->OnItemUpdate = [&](std::int32_t index, RectTransform& v) {
        list.data[&v] = index;
        // Without the flag, each later fill of item 1 would ask for another scroll. The request
        // arrives while the list is still handing out views for items 0 to 2, so moving at once
        // would change the run under the pass that is walking it.
        if (index == 1 && once) {
            once = false;
            list.scroll->ScrollTo(40);
            list.scroll->UpdateData(true);
        }
    };
    list.Show(100);
    // Item 40 at the top is 40 * 100 = 4000, so the request was put off and not lost. The frame
    // run afterwards must not move or refill anything wrongly.
    EXPECT_NEAR(list.Scrolled(), 4000.0f, 0.05f);
    ExpectViewsMatch(list, 250, 100);
    list.ui.Frames(1);
    ExpectViewsMatch(list, 250, 100);
}

TEST(InfiniteScroll, ATemplateSetsTheLayoutAndACopyStartsFresh) {
    // The reader finds components by the name of their kind, so this has to come before the first
    // template that uses "InfiniteScroll".
    InfiniteScroll::RegisterKind();
    const char* json = R"({"name": "Levels", "rectTransform": {}, "components": [
        {"kind": "InfiniteScroll", "content": "Content", "layoutType": "HorizontalThenVertical",
         "defaultItemSize": [200, 80], "poolSize": 6, "movementType": "Clamped"}],
        "children": [{"name": "Content", "rectTransform": {}}]})";
    auto tree = platform::ReadTemplate(json, "levels.prefab");
    auto* scroll = tree->GetComponent<InfiniteScroll>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->m_layoutType, ItemLayoutType::HorizontalThenVertical);
    EXPECT_EQ(scroll->defaultItemSize, glm::vec2(200, 80));
    EXPECT_EQ(scroll->poolSize, 6);
    EXPECT_EQ(scroll->movementType, platform::ScrollRect::MovementType::Clamped);
    EXPECT_NE(tree->GetComponent<platform::ScrollRect>(), nullptr) << "it is a scroll view";
    // Given to the original only so that its absence on the copy proves something: settings such
    // as the layout are copied, while callbacks and the initialized state are not.
    scroll->AdjustItemCount = [] { return 3; };
    auto copy = SceneObject::Instantiate(*tree);
    auto* copied = copy->GetComponent<InfiniteScroll>();
    EXPECT_EQ(copied->m_layoutType, ItemLayoutType::HorizontalThenVertical);
    EXPECT_FALSE(copied->AdjustItemCount);
    EXPECT_FALSE(copied->Initialized());
    // An unknown layout name has to stop the reading with an error; falling back to a default
    // layout would hide the mistake in the template.
    EXPECT_THROW(platform::ReadTemplate(R"({"name": "L", "rectTransform": {}, "components": [
        {"kind": "InfiniteScroll", "layoutType": "Diagonal"}]})",
                                        "bad.prefab"),
                 std::exception);
}

}  // namespace
}  // namespace slidekit::ui
