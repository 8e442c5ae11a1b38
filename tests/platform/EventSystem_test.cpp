// Pointer input through the event system: what is hit, and which events reach
// which objects in which order, driven by input timelines.
#include "platform/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Mask.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

using testing::UiScene;

// Notes every pointer event it gets as "name:event@x,y".
struct Journal : ComponentOf<Journal, Behaviour>,
                 IPointerDownHandler, IPointerUpHandler, IPointerClickHandler, IPointerEnterHandler,
                 IPointerExitHandler, IBeginDragHandler, IDragHandler, IEndDragHandler {
    // Borrowed, and used by Note without a null check, so it has to be set before the first event
    // arrives; Listen does that.
    std::vector<std::string>* lines = nullptr;
    bool drags = true;
    void Note(const char* what, const PointerEventData& d) {
        // The casts drop any fraction, so the expected strings hold whole pixels.
        lines->push_back(GetSceneObject()->Name() + ":" + what + "@" + std::to_string(static_cast<int>(d.position.x)) +
                         "," + std::to_string(static_cast<int>(d.position.y)));
    }
    void OnPointerDown(PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(PointerEventData& d) override { Note("click", d); }
    void OnPointerEnter(PointerEventData& d) override { Note("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Note("exit", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("begin", d); }
    void OnDrag(PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note("end", d); }
};

// Takes clicks only (a button-like target inside a drag handler).
struct Clicks : ComponentOf<Clicks, Behaviour>, IPointerClickHandler, IPointerDownHandler, IPointerUpHandler {
    std::vector<std::string>* lines = nullptr;
    // Without any drag interface here, a drag that starts on this object goes to a parent that has
    // one, while the press and click stay with this object.
    void OnPointerClick(PointerEventData&) override { lines->push_back(GetSceneObject()->Name() + ":click"); }
    void OnPointerDown(PointerEventData&) override { lines->push_back(GetSceneObject()->Name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { lines->push_back(GetSceneObject()->Name() + ":up"); }
};

// Gives each test its scene and one shared list of event lines. Tests that loop over cases reuse
// the same fixture object, so they reset the scene and, where they record events, clear the list
// themselves.
class Pointer : public ::testing::Test {
protected:
    // Objects that listen all write to the same list, so a test can check the order of events
    // across objects and not just within one.
    Journal* Listen(SceneObject& o) {
        auto* j = o.AddComponent<Journal>();
        j->lines = &lines;
        return j;
    }
    UiScene ui;
    std::vector<std::string> lines;
};

// Each case starts from the same scene, changes one thing and names the object that must then be
// on top at (100, 100).
TEST_F(Pointer, HitTestingFollowsSortingOrderDrawingOrderAndWhatMayBeHit) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; they reach the scene through
        // these four objects, their parents and their components.
        void (*arrange)(SceneObject& low, SceneObject& high, SceneObject& front, SceneObject& back);
        const char* expected;  // the object hit at (100, 100)
    } cases[] = {
        {"the later sibling is drawn on top", [](SceneObject&, SceneObject&, SceneObject&, SceneObject&) {}, "Front"},
        {"the higher canvas wins over drawing order",
         [](SceneObject&, SceneObject& high, SceneObject&, SceneObject&) { high.GetComponent<Canvas>()->sortingOrder = 5; },
         "High"},
        {"a sibling moved last comes on top",
         [](SceneObject&, SceneObject&, SceneObject&, SceneObject& back) { back.SetAsLastSibling(); }, "Back"},
        {"raycast target off lets the pointer through",
         [](SceneObject&, SceneObject&, SceneObject& front, SceneObject&) {
             // Back has the same rectangle right below Front, so it is the next candidate.
             front.GetComponent<Image>()->raycastTarget = false;
         },
         "Back"},
        {"a disabled image is not hit",
         [](SceneObject&, SceneObject&, SceneObject& front, SceneObject&) { front.GetComponent<Image>()->SetEnabled(false); },
         "Back"},
        {"a canvas group that does not block raycasts hides its subtree",
         [](SceneObject&, SceneObject&, SceneObject& front, SceneObject&) {
             // The group goes on Panel, the parent of both Front and Back, so both drop out and
             // the image of the other canvas is left.
             front.Parent()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         "High"},
        {"an inactive parent hides its children",
         [](SceneObject&, SceneObject&, SceneObject& front, SceneObject&) { front.Parent()->SetActive(false); }, "High"},
        {"a disabled canvas is not hit",
         [](SceneObject& low, SceneObject&, SceneObject&, SceneObject&) { low.GetComponent<Canvas>()->SetEnabled(false); },
         "High"},
        {"an image outside every canvas is not hit",
         [](SceneObject&, SceneObject&, SceneObject&, SceneObject&) {
             // Loose has no Canvas above it but covers the tested point, so the answer must stay
             // Front.
             auto loose = SceneObject::Create("Loose", true);
             loose->GetRectTransform()->SetAnchoredPosition({100, 100});
             loose->AddComponent<Image>();
         },
         "Front"},
    };
    for (auto& c : cases) {
        UiScene::Reset();
        // Canvas "Low" (order 0) holds Panel > [Back, Front]; canvas "High" (order 0, made
        // first so drawn below) holds one image, all over (100, 100).
        auto& high = ui.Canvas("HighCanvas");
        UiScene::Rect(high, "High", {100, 100}, {50, 50});
        auto& low = ui.Canvas("LowCanvas");
        // Child positions count from the parent's lower-left corner. Panel spans -100 to 300 on
        // both axes, so a child at (200, 200) has its centre at (100, 100) on the screen.
        auto& panel = UiScene::Rect(low, "Panel", {100, 100}, {400, 400}, false);
        auto& back = UiScene::Rect(panel, "Back", {200, 200}, {100, 100});
        auto& front = UiScene::Rect(panel, "Front", {200, 200}, {100, 100});
        c.arrange(low, high, front, back);
        auto* hit = EventSystem::Instance().Raycast({100, 100});
        // Ends the test on a miss, because the next line dereferences the hit.
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_EQ(hit->Name(), c.expected) << c.name;
    }
}

TEST_F(Pointer, MissesOutsideRectanglesAndFindsRotatedOnes) {
    auto& canvas = ui.Canvas();
    // Spans x 80 to 120 and y 90 to 110, so (119, 109) is just inside and (121, 100) just outside.
    // After the quarter turn the spans swap: (109, 119) is inside and (119, 100) is not.
    auto& a = UiScene::Rect(canvas, "A", {100, 100}, {40, 20});
    EXPECT_EQ(EventSystem::Instance().Raycast({119, 109}), &a);
    EXPECT_EQ(EventSystem::Instance().Raycast({121, 100}), nullptr);
    a.GetTransform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ(EventSystem::Instance().Raycast({109, 119}), &a) << "turned a quarter, the long side is upright";
    EXPECT_EQ(EventSystem::Instance().Raycast({119, 100}), nullptr);
    auto hits = EventSystem::Instance().RaycastAll({100, 100});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].screenPosition, glm::vec2(100, 100));
}

TEST_F(Pointer, AMaskKeepsThePointerOffWhatLiesOutsideIt) {
    auto& canvas = ui.Canvas();
    // A viewport from y = 400 to 600 holding a list that reaches down to y = 100.
    auto& view = UiScene::Rect(canvas, "Viewport", {300, 500}, {400, 200});
    auto* mask = view.AddComponent<RectMask2D>();
    // Viewport's lower-left corner is (100, 400), so the list is centred on (300, 400) and spans y
    // 100 to 700. It is not a target itself; otherwise it would be hit at y = 590 in place of the
    // viewport.
    auto& list = UiScene::Rect(view, "List", {200, 0}, {400, 600}, false);
    // Positions below are from the list's lower-left corner at y = 100.
    auto& seen = UiScene::Rect(list, "Seen", {200, 350}, {400, 100});        // 400..500
    auto& hidden = UiScene::Rect(list, "Hidden", {200, 50}, {400, 100});     // 100..200
    auto& inner = UiScene::Rect(list, "Inner", {200, 430}, {400, 100}, false);  // 480..580
    inner.AddComponent<Mask>()->showMaskGraphic = false;
    auto& nested = UiScene::Rect(inner, "Nested", {200, 100}, {400, 100});  // 530..630 within 480..580
    EXPECT_EQ(EventSystem::Instance().Raycast({300, 450}), &seen);
    EXPECT_EQ(EventSystem::Instance().Raycast({300, 150}), nullptr) << "below the viewport";
    // y = 570 lies inside both masks, 400..600 and 480..580, and inside Nested. At 590 Nested's
    // rectangle still covers the point, but the inner mask cuts it off there.
    EXPECT_EQ(EventSystem::Instance().Raycast({300, 570}), &nested);
    EXPECT_EQ(EventSystem::Instance().Raycast({300, 590}), &view) << "outside the inner mask, inside the viewport";
    // The same point that missed above now finds Hidden, so it was the mask alone that kept the
    // pointer off.
    mask->SetEnabled(false);
    EXPECT_EQ(EventSystem::Instance().Raycast({300, 150}), &hidden);
}

TEST_F(Pointer, ATapSendsEnterDownUpClickExitInOrder) {
    auto& canvas = ui.Canvas();
    auto& button = UiScene::Rect(canvas, "Button", {100, 100}, {100, 100});
    Listen(button);
    // The release is 4 and 3 pixels off the press, a distance of 5, which is too short to begin a
    // drag, so the click still comes. The exit follows at the end because a lifted finger no
    // longer points at anything.
    ui.Drive("1 down 100 100\n2 up 104 103\n");
    std::vector<std::string> expected = {"Button:enter@100,100", "Button:down@100,100", "Button:up@104,103",
                                         "Button:click@104,103", "Button:exit@104,103"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Pointer, WithoutMultiTouchASecondFingerCountsOnlyOnceTheFirstIsUp) {
    // Both settings get the same timeline, so the two expected lists differ only through the flag.
    for (bool multiTouch : {true, false}) {
        ui.Reset();
        lines.clear();
        EventSystem::Instance().multiTouchEnabled = multiTouch;
        auto& canvas = ui.Canvas();
        for (const char* name : {"A", "B"}) {
            // A spans x 50 to 150 and B 350 to 450, so each finger can touch only its own object.
            // The last number of a timeline entry is the pointer id.
            auto* clicks = UiScene::Rect(canvas, name, {name[0] == 'A' ? 100.0f : 400.0f, 100}, {100, 100})
                               .AddComponent<Clicks>();
            clicks->lines = &lines;
        }
        // Finger 1 presses B while finger 0 holds A, then again once A is released.
        ui.Drive("1 down 100 100 0\n2 down 400 100 1\n3 up 400 100 1\n4 up 100 100 0\n5 down 400 100 1\n6 up 400 100 1\n");
        // With multi-touch off, the first press and release of finger 1 are dropped, not held back
        // for later: B gets nothing until the finger is pressed again after A's release.
        std::vector<std::string> expected =
            multiTouch ? std::vector<std::string>{"A:down", "B:down", "B:up", "B:click", "A:up", "A:click",
                                                  "B:down", "B:up", "B:click"}
                       : std::vector<std::string>{"A:down", "A:up", "A:click", "B:down", "B:up", "B:click"};
        EXPECT_EQ(lines, expected) << "multi-touch " << multiTouch;
    }
}

TEST_F(Pointer, EventsBubbleToTheFirstObjectThatHandlesThem) {
    auto& canvas = ui.Canvas();
    auto& card = UiScene::Rect(canvas, "Card", {100, 100}, {200, 200});
    // Covers the middle of Card, so the label is the topmost hit at (100, 100) although it has no
    // handler.
    UiScene::Rect(card, "Label", {100, 100}, {50, 50});
    Listen(card);
    ui.Drive("1 down 100 100\n1 up 100 100\n");
    // Guards the indexing below; the lines are enter, down, up and click, in that order.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Card:down@100,100") << "the label has no handler, its parent takes the press";
    EXPECT_EQ(lines[3], "Card:click@100,100");
}

TEST_F(Pointer, PressedAndReleasedOutsideGetsAnUpButNoClick) {
    auto& canvas = ui.Canvas();
    auto& button = UiScene::Rect(canvas, "Button", {100, 100}, {100, 100});
    UiScene::Rect(canvas, "Elsewhere", {500, 500}, {100, 100});
    Listen(button);
    // The button ends at 150, so the move to (300, 300) leaves it and also starts the drag: exit,
    // begin and the first drag come from that one move. The release at a new position sends one
    // more drag before the up, and the end of the drag comes last. Up goes to the pressed button
    // and not to Elsewhere, which lies under the finger by then.
    ui.Drive("1 down 100 100\n2 move 300 300\n3 up 500 500\n");
    std::vector<std::string> expected = {"Button:enter@100,100", "Button:down@100,100", "Button:exit@300,300",
                                         "Button:begin@300,300", "Button:drag@300,300", "Button:drag@500,500",
                                         "Button:up@500,500", "Button:end@500,500"};
    EXPECT_EQ(lines, expected);
}

// The drag begins somewhere between 9 and 11 pixels from the press. Once it has begun, returning
// to the starting point does not bring the click back.
TEST_F(Pointer, AClickNeedsTheReleaseOverThePressedObjectWithoutADrag) {
    struct Case {
        const char* timeline;
        bool clicked;
    } cases[] = {
        {"1 down 100 100\n2 move 109 100\n3 up 109 100\n", true},   // under the drag threshold
        {"1 down 100 100\n2 move 111 100\n3 up 100 100\n", false},  // a drag began, even back on the spot
        {"1 down 100 100\n2 up 100 100\n", true},
    };
    for (auto& c : cases) {
        UiScene::Reset();
        lines.clear();
        auto& canvas = ui.Canvas();
        auto& list = UiScene::Rect(canvas, "List", {100, 100}, {300, 300});
        // Spans 50 to 150 on the screen, so the finger is still over Item at x = 111 and only the
        // drag can be what cancels the click. Item handles no drags, so List receives them.
        auto& item = UiScene::Rect(list, "Item", {150, 150}, {100, 100});
        Listen(list);
        item.AddComponent<Clicks>()->lines = &lines;
        ui.Drive(c.timeline);
        bool clicked = std::find(lines.begin(), lines.end(), "Item:click") != lines.end();
        EXPECT_EQ(clicked, c.clicked) << c.timeline;
        // The pressed object must get its up in every case, even when the drag has gone to its
        // parent.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Item:up"), lines.end()) << c.timeline;
        bool dragged = std::find(lines.begin(), lines.end(), "List:begin@111,100") != lines.end();
        // Each case is either a click or a drag. The position in the searched line is that of the
        // move that started the drag.
        EXPECT_EQ(dragged, !c.clicked) << c.timeline;
    }
}

TEST_F(Pointer, DragEventsCarryPressPositionAndDelta) {
    auto& canvas = ui.Canvas();
    auto& area = UiScene::Rect(canvas, "Area", {200, 200}, {400, 400});
    struct Probe : ComponentOf<Probe, Behaviour>, IDragHandler {
        // Holds copies, so each element keeps the values its event had during the call.
        std::vector<PointerEventData> seen;
        void OnDrag(PointerEventData& d) override { seen.push_back(d); }
    };
    auto* probe = area.AddComponent<Probe>();
    ui.Drive("1 down 100 100 3\n2 move 130 100 3\n3 move 150 120 3\n4 up 150 120 3\n");
    // One drag for each move. The release is at the position of the last move and so adds none.
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_EQ(probe->seen[0].pressPosition, glm::vec2(100, 100));
    EXPECT_EQ(probe->seen[0].delta, glm::vec2(30, 0));
    EXPECT_EQ(probe->seen[1].position, glm::vec2(150, 120));
    // Counted from the previous position, (150 - 130, 120 - 100); counted from the press it would
    // be (50, 20).
    EXPECT_EQ(probe->seen[1].delta, glm::vec2(20, 20));
    EXPECT_EQ(probe->seen[1].pointerId, 3);
    EXPECT_TRUE(probe->seen[1].dragging);
}

TEST_F(Pointer, MovingAcrossNestedObjectsEntersAndExitsOnlyWhatChanged) {
    auto& canvas = ui.Canvas();
    // Spans 0 to 400 on both axes, with A at 50..150 and B at 250..350, so both test points inside
    // it lie on a child.
    auto& panel = UiScene::Rect(canvas, "Panel", {200, 200}, {400, 400});
    auto& a = UiScene::Rect(panel, "A", {100, 100}, {100, 100});
    auto& b = UiScene::Rect(panel, "B", {300, 300}, {100, 100});
    Listen(panel);
    Listen(a);
    Listen(b);
    // Going from A to B stays within Panel, so Panel gets neither exit nor enter there. When
    // several objects change at once, the child is told before its parent.
    ui.Drive("1 move 100 100\n2 move 300 300\n3 move 1000 1000\n");
    std::vector<std::string> expected = {"A:enter@100,100", "Panel:enter@100,100", "A:exit@300,300",
                                         "B:enter@300,300", "B:exit@1000,1000", "Panel:exit@1000,1000"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Pointer, AHandlerThatThrowsIsLoggedAndTheInputGoesOn) {
    testing::LogCapture log;
    auto& canvas = ui.Canvas();
    auto& button = UiScene::Rect(canvas, "Button", {100, 100}, {100, 100});
    struct Boom : ComponentOf<Boom, Behaviour>, IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { throw std::runtime_error("no luck"); }
    };
    // Added before the journal, so the journal's down line shows that the exception did not stop
    // delivery to the object's other components.
    button.AddComponent<Boom>();
    Listen(button);
    ui.Drive("1 down 100 100\n2 up 100 100\n");
    EXPECT_TRUE(log->Contains("pointer down handler failed: no luck"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Button:down@100,100"), lines.end())
        << "the other handler on the object still runs";
    // The click needs a remembered press, so the failed handler must not have lost it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Button:click@100,100"), lines.end());
}

TEST_F(Pointer, ADestroyedTargetDuringItsEventIsNotTouchedAgain) {
    auto& canvas = ui.Canvas();
    auto& button = UiScene::Rect(canvas, "Button", {100, 100}, {100, 100});
    struct Vanish : ComponentOf<Vanish, Behaviour>, IPointerDownHandler {
        // Destroys the object together with the component whose method is running, so nothing of
        // either may be used after this call.
        void OnPointerDown(PointerEventData&) override { SceneObject::DestroyImmediate(GetSceneObject()); }
    };
    button.AddComponent<Vanish>();
    // The 30 pixel move would begin a drag and the release would send an up, both for an object
    // that no longer exists. The timeline has to run through without reaching for it.
    ui.Drive("1 down 100 100\n2 move 130 100\n3 up 130 100\n");
    EXPECT_EQ(EventSystem::Instance().Raycast({100, 100}), nullptr);
}

TEST_F(Pointer, ACameraCanvasIsHitThroughItsCameraUnlessItDrawsIntoATexture) {
    auto& canvas = ui.Canvas();
    auto camObject = SceneObject::Create("Cam");
    auto* camera = camObject->AddComponent<Camera>();
    // The orthographic size is half the visible height: 2 * 960 units cover the 1920 pixels.
    camera->orthographicSize = 960;  // one world unit a pixel on the 1080 x 1920 screen
    camObject->GetTransform().SetPosition({1000, 0, -10});
    auto* c = canvas.GetComponent<Canvas>();
    c->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    c->worldCamera.Set(&canvas, camObject.get());
    canvas.GetRectTransform()->SetOverlayRoot(false);
    // The canvas root sits at the world origin; its child at world (1000, 0) is
    // what the middle of the screen shows.
    UiScene::Rect(canvas, "Seen", {1000, 0}, {100, 100});
    // With no size, the canvas's corner and centre coincide, so the child's (1000, 0) counts from
    // the world origin itself.
    canvas.GetRectTransform()->SetSizeDelta({0, 0});
    // A miss yields an empty name, so the test reports a failed comparison and does not
    // dereference null.
    EXPECT_EQ(EventSystem::Instance().Raycast({540, 960}) ? EventSystem::Instance().Raycast({540, 960})->Name() : "",
              "Seen");
    // This pixel is 440 left of and 860 below the middle, which is world (560, -860), far from
    // Seen at x 950 to 1050.
    EXPECT_EQ(EventSystem::Instance().Raycast({100, 100}), nullptr);

    // Drawn into a render texture instead, it is not on the screen to be touched.
    camera->targetTexture.Set(std::make_shared<RenderTexture>(1080, 1920, 0));
    // The point that was hit before; only the camera's target has changed.
    EXPECT_EQ(EventSystem::Instance().Raycast({540, 960}), nullptr);
}

TEST_F(Pointer, NoInputMeansNothingIsWalked) {
    auto& canvas = ui.Canvas();
    Listen(UiScene::Rect(canvas, "A", {100, 100}, {100, 100}));
    ui.Frames(3);
    EXPECT_TRUE(lines.empty());
    // No state exists for a pointer that has sent no input, so idle frames create none.
    EXPECT_EQ(EventSystem::Instance().Pointer(0), nullptr);
}

}  // namespace
}  // namespace slidekit::platform
