/*
 * Checks the layout arithmetic of RectTransform: size from anchors, parent size and size delta,
 * conversion between anchored and local position, and mapping of screen points. The tests attach a
 * child to a parent or canvas, set its anchors and read back the derived values. The last test
 * covers an object that swaps its plain Transform for a rect one.
 */
#include "platform/scene/Transform.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "support/FreshProcess.h"

namespace slidekit::platform {
namespace {

class RectLayout : public testing::FreshProcessTest {
protected:
    void SetUp() override {
        parent = SceneObject::Create("parent", true);
        // The expected numbers below build on this 400 by 200 size.
        parent->GetRectTransform()->SetSizeDelta({400, 200});
    }
    // The parent member is still held at this point; it is released when the fixture is destroyed.
    void TearDown() override { ResetProcess(); }
    std::shared_ptr<SceneObject> parent;
};

TEST_F(RectLayout, SizeFollowsAnchorsAndParentRectangle) {
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, sizeDelta;
        float width, height;
    } cases[] = {
        {"point anchors measure the size delta", {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 60}, 50, 60},
        {"full stretch adds the delta to the parent", {0, 0}, {1, 1}, {-20, -10}, 380, 190},
        {"horizontal stretch only", {0, 0.5f}, {1, 0.5f}, {0, 30}, 400, 30},
        {"half anchors", {0.25f, 0}, {0.75f, 0.5f}, {10, 0}, 210, 100},
    };
    for (const auto& c : cases) {
        auto child = SceneObject::Create("child", true);
        child->SetParent(parent.get(), false);
        auto* rect = child->GetRectTransform();
        rect->SetAnchorMin(c.anchorMin);
        rect->SetAnchorMax(c.anchorMax);
        rect->SetSizeDelta(c.sizeDelta);
        // Each side is the parent's side times the anchor span, plus the size delta. For "half
        // anchors" the width is 400 * (0.75 - 0.25) + 10 = 210 and the height 200 * 0.5 + 0 = 100.
        auto r = rect->GetRect();
        EXPECT_FLOAT_EQ(r.width, c.width) << c.what;
        EXPECT_FLOAT_EQ(r.height, c.height) << c.what;
        SceneObject::DestroyImmediate(child.get());
    }
}

TEST_F(RectLayout, ParentResizeReflowsStretchedChildren) {
    auto child = SceneObject::Create("child", true);
    child->SetParent(parent.get(), false);
    auto* rect = child->GetRectTransform();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    // The parent changes after the child is set up, so the child's rectangle must follow without a
    // call on the child.
    parent->GetRectTransform()->SetSizeDelta({100, 50});
    EXPECT_FLOAT_EQ(rect->GetRect().width, 100);
    EXPECT_FLOAT_EQ(rect->GetRect().height, 50);
}

TEST_F(RectLayout, AnchoredPositionIsMeasuredFromTheAnchorReference) {
    auto child = SceneObject::Create("child", true);
    child->SetParent(parent.get(), false);
    auto* rect = child->GetRectTransform();
    rect->SetAnchorMin({1, 1});  // top-right corner of the parent
    rect->SetAnchorMax({1, 1});
    rect->SetAnchoredPosition({-10, -20});
    // The parent's pivot is its centre: its corner is at (200, 100).
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(190, 80, 0));
    // The opposite direction: local (0, 0) lies (-200, -100) from the corner at (200, 100). The z
    // of 3 has no part in the anchored position and must survive.
    rect->SetLocalPosition({0, 0, 3});
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(-200, -100));
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(0, 0, 3));
    EXPECT_FLOAT_EQ(rect->GetRect().x, -50);  // pivot 0.5 of the default 100 wide
}

TEST_F(RectLayout, OverlayRootCoversTheScreenAndConvertsScreenPoints) {
    // Screen() is shared state, so it is saved here and put back at the end. The checks between
    // are EXPECTs, which do not leave the test early.
    ScreenInfo saved = Screen();
    Screen().width = 800;
    Screen().height = 600;
    auto canvas = SceneObject::Create("Canvas", true);
    canvas->GetRectTransform()->SetOverlayRoot(true);
    auto r = canvas->GetRectTransform()->GetRect();
    EXPECT_FLOAT_EQ(r.width, 800);
    EXPECT_FLOAT_EQ(r.height, 600);

    auto panel = SceneObject::Create("panel", true);
    panel->SetParent(canvas.get(), false);
    auto* rect = panel->GetRectTransform();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0, 0});
    rect->SetAnchoredPosition({100, 50});
    rect->SetLocalScale({2, 2, 1});
    // The screen's lower-left corner is the canvas's (0, 0) corner.
    glm::vec2 local = rect->ScreenPointToLocalPoint({120, 70});
    // The panel's origin is at screen (100, 50) and its scale is 2, so (120 - 100) / 2 = 10 and
    // (70 - 50) / 2 = 10.
    EXPECT_NEAR(local.x, 10, 1e-4);
    EXPECT_NEAR(local.y, 10, 1e-4);
    Screen() = saved;
}

TEST_F(RectLayout, UseRectTransformKeepsTheValues) {
    auto object = SceneObject::Create("o");
    object->GetTransform().SetLocalPosition({3, 4, 5});
    object->GetTransform().SetLocalScale({2, 2, 2});
    Ref<Transform> old(&object->GetTransform());
    auto& rect = object->UseRectTransform();
    EXPECT_EQ(object->GetRectTransform(), &rect);
    EXPECT_EQ(rect.LocalPosition(), glm::vec3(3, 4, 5));
    EXPECT_EQ(rect.LocalScale(), glm::vec3(2, 2, 2));
    // The old Transform is gone after the swap and the Ref notices it. Code must fetch the
    // transform again after UseRectTransform.
    EXPECT_FALSE(old);
}

}  // namespace
}  // namespace slidekit::platform
