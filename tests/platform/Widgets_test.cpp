// Widgets worked by input timelines: buttons, toggles, sliders, scrollbars,
// scroll views, input fields and drop-downs, and their events.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

using testing::UiScene;

// GoogleTest builds a new fixture object for each test, so no test sees the UiScene member of
// another.
class Widgets : public ::testing::Test {
protected:
    UiScene ui;
};

// A timeline line is a step number, an action and its arguments, and each Drive call starts again
// from 1. The button is 100 by 100 around (100, 100), so it covers 50 to 150 both ways: (90, 90)
// still hits it, while a release at (300, 300) falls outside and makes no click.
TEST_F(Widgets, AButtonClicksOnlyWhenTappedAndInteractable) {
    struct Case {
        const char* name;
        // Runs once the button and its listener are in place, so each case changes a button that
        // would otherwise click.
        void (*arrange)(SceneObject& button);
        const char* timeline;
        int clicks;
    } cases[] = {
        {"a tap", [](SceneObject&) {}, "1 down 100 100\n2 up 100 100\n", 1},
        {"two taps", [](SceneObject&) {}, "1 down 100 100\n2 up 100 100\n3 down 90 90\n3 up 90 90\n", 2},
        {"released outside", [](SceneObject&) {}, "1 down 100 100\n2 up 300 300\n", 0},
        {"not interactable", [](SceneObject& b) { b.GetComponent<Button>()->interactable = false; },
         "1 down 100 100\n2 up 100 100\n", 0},
        {"in a canvas group that is not interactable",
         [](SceneObject& b) { b.Parent()->AddComponent<CanvasGroup>()->interactable = false; },
         "1 down 100 100\n2 up 100 100\n", 0},
        {"disabled", [](SceneObject& b) { b.GetComponent<Button>()->SetEnabled(false); }, "1 down 100 100\n2 up 100 100\n",
         0},
    };
    for (auto& c : cases) {
        // Each case builds its scene anew. A button left from the case before would lie at the
        // same spot, with a listener that refers to a `clicks` that has gone out of scope.
        UiScene::Reset();
        auto& canvas = ui.Canvas();
        // The panel stands between canvas and button, so the canvas group case has a parent to put
        // its group on. It spans (0, 0) to (1080, 1920), which leaves the button at (100, 100) on
        // the screen.
        auto& panel = UiScene::Rect(canvas, "Panel", {540, 960}, {1080, 1920}, false);
        auto& object = UiScene::Rect(panel, "Play", {100, 100}, {100, 100});
        auto* button = object.AddComponent<Button>();
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        c.arrange(object);
        ui.Drive(c.timeline);
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(Widgets, ClearingTheCodesListenersKeepsTheTemplates) {
    auto& canvas = ui.Canvas();
    auto& object = UiScene::Rect(canvas, "Play", {100, 100}, {100, 100});
    auto& label = UiScene::Rect(canvas, "Label", {500, 500}, {100, 100}, false);
    label.AddComponent<Text>();
    auto* button = object.AddComponent<Button>();
    // A persistent call names its target by a path from the button's own object: up to the canvas,
    // then down to "Label". It is looked up by name, along with the method and the value to pass.
    button->onClick.PersistentCalls().push_back({"../Label", "SetText", std::string("pressed")});
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Drops what AddListener added and leaves the persistent calls, so the tap below still sets
    // the label but no longer counts.
    button->onClick.RemoveAllListeners();
    ui.Drive("1 down 100 100\n1 up 100 100\n");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(label.GetComponent<Text>()->text, "pressed");
}

// A method persistent listeners can call that destroys the widget's object.
struct Vanishes : ComponentOf<Vanishes, Behaviour>, IMethodTarget {
    // Returns false for a method name it does not know and true once it has acted.
    bool InvokeMethod(std::string_view method, const EventValue&) override {
        if (method != "Vanish") return false;
        // This destroys the object that the component itself belongs to, so nothing after it may
        // touch a member; the return does not.
        SceneObject::DestroyImmediate(GetSceneObject());
        return true;
    }
};

TEST_F(Widgets, AListenerThatDestroysTheWidgetEndsItsTemplateListeners) {
    testing::LogCapture log;
    auto& canvas = ui.Canvas();
    auto& object = UiScene::Rect(canvas, "Quit", {100, 100}, {100, 100});
    object.AddComponent<Vanishes>();
    auto* button = object.AddComponent<Button>();
    // The order matters: the first call destroys the button's object, so by the time the second is
    // due its target is gone. The event has to notice this and stop the persistent calls instead
    // of looking for the target and logging that it is missing.
    button->onClick.PersistentCalls().push_back({"", "Vanish", {}});
    button->onClick.PersistentCalls().push_back({"", "SetActive", true});
    int ran = 0;
    button->onClick.AddListener([&] { ++ran; });
    // The second tap lands where the button was. It must find nothing there, which is why `ran`
    // stays at 1.
    ui.Drive("1 down 100 100\n1 up 100 100\n2 down 100 100\n2 up 100 100\n");
    EXPECT_EQ(EventSystem::Instance().Raycast({100, 100}), nullptr);
    EXPECT_EQ(ran, 1) << "the code's listeners of that click still run, once";
    EXPECT_FALSE(log->Contains("persistent listener: no object '' from 'Quit'"));
}

TEST_F(Widgets, ListenersChangingTheListDuringAnEventNeitherSkipNorRepeat) {
    testing::LogCapture log;
    UiEvent<int> event;
    std::vector<std::string> ran;
    // Declared ahead of the first listener, which captures it by reference; the real id is stored
    // further down, before the event is invoked.
    UiEvent<int>::ListenerId second = 0;
    event.AddListener([&](int) {
        ran.push_back("first");
        event.RemoveListener(second);               // removing the next one
        event.AddListener([&](int) { ran.push_back("added"); });  // and adding one
    });
    second = event.AddListener([&](int) { ran.push_back("second"); });
    event.AddListener([&](int) {
        // Recorded before the throw, so the list shows that this listener ran. The exception is
        // logged and must not keep the fourth from running.
        ran.push_back("third");
        throw std::runtime_error("broken listener");
    });
    event.AddListener([&](int v) { ran.push_back("fourth " + std::to_string(v)); });
    event.Invoke(nullptr, 7);
    // The event goes by the listeners it had when it began: "second" still runs although it was
    // just removed, and "added" has to wait.
    std::vector<std::string> expected = {"first", "second", "third", "fourth 7"};
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(log->Contains("event listener failed: broken listener"));
    ran.clear();
    event.Invoke(nullptr, 8);
    // Now "second" is gone and the "added" of the first round runs once. The first listener adds
    // another one in this round too, which again does not run yet.
    expected = {"first", "third", "fourth 8", "added"};
    EXPECT_EQ(ran, expected) << "the changes apply from the next event";
}

TEST_F(Widgets, TogglesFlipAndAGroupKeepsOneOn) {
    auto& canvas = ui.Canvas();
    auto& groupObject = UiScene::Rect(canvas, "Group", {540, 960}, {1080, 1920}, false);
    auto* group = groupObject.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        // The toggle is built detached and joins the group's object only when its state, group
        // path and listener are set. The path ".." leads to the group only once there is a parent.
        auto object = SceneObject::CreateDetached("T" + std::to_string(i), true);
        auto* rect = object->GetRectTransform();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetAnchoredPosition({100.0f + 200.0f * static_cast<float>(i), 100});
        object->AddComponent<Image>();
        auto* toggle = object->AddComponent<Toggle>();
        toggle->SetIsOnWithoutNotify(false);
        toggle->group.SetPath("..");
        // `i` is captured by value because the loop goes on changing it; the listener runs long
        // after.
        toggle->onValueChanged.AddListener([&changes, i](bool on) {
            changes.push_back("T" + std::to_string(i) + (on ? " on" : " off"));
        });
        object->SetParent(&groupObject, false);
        toggles.push_back(toggle);
    }
    // `changes` is not cleared after this, so the exact list checked below also shows that the
    // group turned T0 on without an event.
    EXPECT_TRUE(toggles[0]->IsOn()) << "a group that needs one turns the first on";
    ui.Drive("1 down 300 100\n1 up 300 100\n");
    // The tap at x = 300 hits T1, as the toggles sit at 100, 300 and 500. The one that was on
    // reports its change before the new one does.
    std::vector<std::string> expected = {"T0 off", "T1 on"};
    EXPECT_EQ(changes, expected);
    changes.clear();
    ui.Drive("1 down 300 100\n1 up 300 100\n");
    EXPECT_TRUE(changes.empty()) << "the last one on stays on";
    EXPECT_TRUE(toggles[1]->IsOn());
    group->allowSwitchOff = true;
    ui.Drive("1 down 300 100\n1 up 300 100\n");
    EXPECT_EQ(changes, std::vector<std::string>{"T1 off"});
    changes.clear();
    // No toggle is on at this point, so turning T2 on switches nothing else off and gives a single
    // event.
    toggles[2]->SetIsOn(true);
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(changes, std::vector<std::string>{"T2 on"}) << "fires on change only, from code too";
}

// A horizontal slider 400 wide from x = 100 to 500 at y = 100, handle in a track.
struct SliderParts {
    Slider* slider;
    RectTransform* handle;
    RectTransform* fill;
};
// Builds the slider with its handle and fill. The pointers returned belong to objects in the
// canvas and are good only as long as those live.
SliderParts MakeSlider(SceneObject& canvas) {
    auto& object = UiScene::Rect(canvas, "Slider", {300, 100}, {400, 40});
    auto* slider = object.AddComponent<Slider>();
    auto& area = UiScene::Rect(object, "Handle Area", {0, 0}, {0, 0}, false);
    // With anchors at the far corner and a size of 0, the area takes on the slider's full size, so
    // handle positions along it are fractions of 400 pixels.
    area.GetRectTransform()->SetAnchorMax({1, 1});
    area.GetRectTransform()->SetAnchoredPosition({0, 0});
    area.GetRectTransform()->SetPivot({0, 0});
    auto& handle = UiScene::Rect(area, "Handle", {0, 0}, {20, 0});
    auto& fill = UiScene::Rect(object, "Fill", {0, 0}, {0, 0});
    slider->handleRect.Set(&object, &handle);
    slider->fillRect.Set(&object, &fill);
    return {slider, handle.GetRectTransform(), fill.GetRectTransform()};
}

TEST_F(Widgets, ASliderFollowsThePointerAndShowsItsValue) {
    auto& canvas = ui.Canvas();
    auto parts = MakeSlider(canvas);
    std::vector<float> values;
    parts.slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // The value is (x - 100) / 400: 200 gives 0.25, 203 gives 0.2575, 400 gives 0.75, and 800
    // gives 1.75, which is cut to 1. At value 0 the handle is centred on x = 100 and 20 wide, so
    // the press at 200 lands beside it and the value jumps there.
    ui.Drive("1 down 200 100\n2 move 203 100\n3 move 400 100\n4 move 800 100\n5 up 800 100\n");
    ASSERT_EQ(values.size(), 4u) << "moves under the drag threshold count for sliders";
    EXPECT_FLOAT_EQ(values[0], 0.25f);
    EXPECT_NEAR(values[1], 0.2575f, 1e-5);
    EXPECT_FLOAT_EQ(values[2], 0.75f);
    EXPECT_FLOAT_EQ(values[3], 1.0f) << "clamped at the end";
    EXPECT_EQ(parts.fill->AnchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(parts.handle->AnchorMin().x, 1.0f);

    values.clear();
    parts.slider->SetMinValue(0);
    parts.slider->SetMaxValue(10);
    parts.slider->SetWholeNumbers(true);
    // Cleared again so that an event from changing the range or the rounding is not counted with
    // those of the presses.
    values.clear();
    ui.Drive("1 down 321 100\n1 up 321 100\n");
    EXPECT_EQ(values, std::vector<float>{6.0f}) << "5.525 rounds to a whole 6";
    // The handle now stands at x = 340, from 330 to 350, so 322 is a press on the track and is
    // worked out afresh: 222 / 400 * 10 = 5.55, again 6.
    ui.Drive("1 down 322 100\n1 up 322 100\n");
    EXPECT_EQ(values.size(), 1u) << "still 6: no change, no event";
    // The fill shows the share of the range, 6 of 10, and not the value itself.
    EXPECT_FLOAT_EQ(parts.fill->AnchorMax().x, 0.6f);
}

TEST_F(Widgets, ASliderGrabbedByItsHandleDoesNotJump) {
    auto& canvas = ui.Canvas();
    auto parts = MakeSlider(canvas);
    parts.slider->SetValue(0.5f);  // handle centre at x = 300
    // The press at 305 is 5 right of the handle's centre, and that distance is kept: the centre
    // goes to 405 - 5 = 400, which is 0.75. Placing the centre under the pointer would give
    // 0.7625.
    ui.Drive("1 down 305 100\n2 move 405 100\n3 up 405 100\n");
    EXPECT_FLOAT_EQ(parts.slider->Value(), 0.75f) << "moved by the 100 pixels the pointer moved";
}

TEST_F(Widgets, AScrollbarHandleFollowsThePointer) {
    auto& canvas = ui.Canvas();
    auto& object = UiScene::Rect(canvas, "Bar", {300, 100}, {400, 20});
    auto* bar = object.AddComponent<Scrollbar>();
    auto& track = UiScene::Rect(object, "Sliding Area", {0, 0}, {0, 0}, false);
    track.GetRectTransform()->SetAnchorMax({1, 1});
    track.GetRectTransform()->SetPivot({0, 0});
    // A size of 0 leaves the handle's extent wholly to its anchors, which the scrollbar sets from
    // its size and value.
    auto& handle = UiScene::Rect(track, "Handle", {0, 0}, {0, 0});
    bar->handleRect.Set(&object, &handle);
    bar->SetSize(0.25f);  // 100 of the 400 pixels; 300 left to travel
    bar->SetValueWithoutNotify(0.0f);
    EXPECT_EQ(handle.GetRectTransform()->AnchorMax().x, 0.25f);
    std::vector<float> values;
    bar->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // At value 0 the handle spans 100 to 200 with its centre at 150. Moving the pointer to 310
    // puts the centre at 300 and the left edge at 250, so the value is (250 - 100) / 300 = 0.5. As
    // a fraction of the whole track the left edge is 150 / 400 = 0.375.
    ui.Drive("1 down 160 100\n2 move 310 100\n3 up 310 100\n");  // took the handle 10 right of its centre
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(bar->Value(), 0.5f);
    EXPECT_FLOAT_EQ(handle.GetRectTransform()->AnchorMin().x, 0.375f);
}

// A vertical list: viewport 400 x 400 at (300, 500); content 400 x 1200 hanging from the viewport's top.
struct ScrollParts {
    ScrollRect* scroll;
    RectTransform* content;
};
// The content is anchored and pivoted at the viewport's top edge, so its anchored y is the
// distance scrolled: 0 at the top and 1200 - 400 = 800 at the bottom. Its width follows the
// viewport, because the anchors span it and the size added is 0.
ScrollParts MakeScrollView(SceneObject& canvas) {
    auto& view = UiScene::Rect(canvas, "Scroll View", {300, 500}, {400, 400});
    auto* scroll = view.AddComponent<ScrollRect>();
    scroll->horizontal = false;
    auto content = SceneObject::CreateDetached("Content", true);
    auto* rect = content->GetRectTransform();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, 1200});
    rect->SetAnchoredPosition({0, 0});
    content->SetParent(&view, false);
    scroll->content.Set(&view, content.get());
    return {scroll, rect};
}

TEST_F(Widgets, AScrollViewDragsThenCoastsWithInertia) {
    auto& canvas = ui.Canvas();
    auto parts = MakeScrollView(canvas);
    std::vector<glm::vec2> positions;
    parts.scroll->onValueChanged.AddListener([&](glm::vec2 p) { positions.push_back(p); });
    // The pointer is still down when this call ends, so the position can be checked during the
    // drag. The first move, to 420, only starts the drag; the content then follows by 460 - 420 =
    // 40.
    ui.Drive("1 down 300 400\n2 move 300 420\n3 move 300 440\n4 move 300 460\n");
    EXPECT_FLOAT_EQ(parts.content->AnchoredPosition().y, 40.0f) << "followed from where the drag began (420)";
    EXPECT_FLOAT_EQ(parts.content->AnchoredPosition().x, 0.0f) << "horizontal scrolling is off";
    ASSERT_FALSE(positions.empty());
    ui.Drive("1 up 300 460\n");
    float released = parts.content->AnchoredPosition().y;
    EXPECT_GT(released, 40.0f) << "the frame of the release already coasts";
    ui.Frames(10);
    float coasted = parts.content->AnchoredPosition().y;
    EXPECT_GT(coasted, released + 10.0f) << "it keeps going after the release";
    ui.Frames(300);
    float rest = parts.content->AnchoredPosition().y;
    // A few more frames tell real rest from a slow drift.
    ui.Frames(5);
    EXPECT_FLOAT_EQ(parts.content->AnchoredPosition().y, rest) << "and comes to rest";
    EXPECT_EQ(parts.scroll->Velocity(), glm::vec2(0.0f));
    EXPECT_LE(rest, 800.0f);
    EXPECT_NEAR(positions.back().y, 1.0f - rest / 800.0f, 1e-4) << "normalized: 1 at the top, 0 at the bottom";
}

TEST_F(Widgets, AScrollViewPulledPastItsEndSpringsBack) {
    auto& canvas = ui.Canvas();
    auto parts = MakeScrollView(canvas);
    // Pull the top edge down by 210 pixels (the content may not go below 0).
    ui.Drive("1 down 300 600\n2 move 300 580\n3 move 300 390\n");
    float stretched = parts.content->AnchoredPosition().y;
    EXPECT_LT(stretched, 0.0f);
    // The drag begins at 580, so the pointer pulls 580 - 390 = 190 past the edge and the content
    // must give way by less.
    EXPECT_GT(stretched, -190.0f) << "an elastic view gives way less than the pointer moves";
    ui.Drive("1 up 300 390\n");
    ui.Frames(3);
    float returning = parts.content->AnchoredPosition().y;
    EXPECT_GT(returning, stretched);
    // After three frames it is on its way back but not there yet: the spring takes time and does
    // not snap.
    EXPECT_LT(returning, 0.0f);
    ui.Frames(120);
    EXPECT_NEAR(parts.content->AnchoredPosition().y, 0.0f, 1e-3) << "back at the edge, not beyond";
}

TEST_F(Widgets, AClampedScrollViewNeverLeavesItsContent) {
    auto& canvas = ui.Canvas();
    auto parts = MakeScrollView(canvas);
    parts.scroll->movementType = ScrollRect::MovementType::Clamped;
    // The same pull as in the elastic test, but here the content must not move at all, nor coast
    // after the release.
    ui.Drive("1 down 300 600\n2 move 300 580\n3 move 300 390\n4 up 300 390\n", 30);
    EXPECT_FLOAT_EQ(parts.content->AnchoredPosition().y, 0.0f);
    // The normalized position runs against the anchored one: 0 is the bottom of the list, where
    // the content has moved up by 800.
    parts.scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(parts.content->AnchoredPosition().y, 800.0f);
    EXPECT_NEAR(parts.scroll->NormalizedPosition().y, 0.0f, 1e-6);
}

// The step that moves the content can be replaced (as an infinite list does).
struct CountingScroll : ComponentOf<CountingScroll, ScrollRect> {
    int steps = 0;
    // ScrollRect sends its content moves through this virtual step. The override counts the call,
    // rounds the position to whole units and leaves the actual move to the base class.
    void SetContentAnchoredPosition(glm::vec2 position) override {
        ++steps;
        ScrollRect::SetContentAnchoredPosition(glm::round(position));
    }
};

TEST_F(Widgets, TheContentStepCanBeReplaced) {
    auto& canvas = ui.Canvas();
    auto& view = UiScene::Rect(canvas, "View", {300, 500}, {400, 400});
    auto& content = UiScene::Rect(view, "Content", {0, 0}, {400, 1200}, false);
    auto* scroll = view.AddComponent<CountingScroll>();
    scroll->content.Set(&view, &content);
    scroll->horizontal = false;
    ui.Drive("1 down 300 400\n2 move 300 420\n3 move 300 453\n4 up 300 453\n", 5);
    EXPECT_GT(scroll->steps, 1);
    // The pointer moves by whole pixels, so fractions come from the coasting after the release. A
    // whole y shows that those moves pass through the override too.
    float y = content.GetRectTransform()->AnchoredPosition().y;
    EXPECT_EQ(y, std::round(y));
}

TEST_F(Widgets, AnInputFieldTakesFocusTextAndEndsTheEdit) {
    auto& canvas = ui.Canvas();
    auto& object = UiScene::Rect(canvas, "Name", {300, 300}, {400, 80});
    auto* field = object.AddComponent<InputField>();
    auto& shown = UiScene::Rect(object, "Text", {0, 0}, {400, 80}, false);
    shown.AddComponent<Text>();
    auto& hint = UiScene::Rect(object, "Hint", {0, 0}, {400, 80}, false);
    field->textComponent.Set(&object, &shown);
    field->placeholder.Set(&object, &hint);
    // The limit counts UTF-16 units. "Zoë " is four and the emoji two, which makes six, so the "x"
    // typed after it is dropped. Later "Zoë" leaves room for three, and "abcdef" is cut to "abc".
    field->characterLimit = 6;
    std::vector<std::string> changed, ended;
    field->onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });

    ui.Drive("1 text ignored before focus\n");
    EXPECT_TRUE(changed.empty());
    ui.Drive("1 down 300 300\n1 up 300 300\n2 text Zoë \n3 text 🙂x\n4 key Backspace\n5 key Backspace\n6 text abcdef\n7 key Return\n");
    // One event for each step that changes the text, not for each letter; the dropped letters
    // cause none.
    std::vector<std::string> expected = {"Zoë ", "Zoë 🙂", "Zoë ", "Zoë", "Zoëabc"};
    EXPECT_EQ(changed, expected) << "the emoji takes two of the six units; Backspace takes it whole";
    EXPECT_EQ(ended, std::vector<std::string>{"Zoëabc"});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(shown.GetComponent<Text>()->text, "Zoëabc");
    // The placeholder is hidden while the field holds text.
    EXPECT_FALSE(hint.ActiveSelf());
    ui.Drive("1 text more\n");
    EXPECT_EQ(field->GetText(), "Zoëabc") << "no focus, no typing";
}

TEST_F(Widgets, PressingElsewhereEndsTheEditAndEscapePutsTheTextBack) {
    auto& canvas = ui.Canvas();
    auto& object = UiScene::Rect(canvas, "Name", {300, 300}, {400, 80});
    auto* field = object.AddComponent<InputField>();
    field->SetTextWithoutNotify("old");
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    // The press at (900, 1500) is outside the field. It ends the edit and keeps what was typed.
    ui.Drive("1 down 300 300\n1 up 300 300\n2 text !\n3 down 900 1500\n3 up 900 1500\n");
    EXPECT_EQ(ended, std::vector<std::string>{"old!"});
    EXPECT_EQ(field->GetText(), "old!");
    ui.Drive("1 down 300 300\n1 up 300 300\n2 text ??\n3 key Escape\n");
    EXPECT_EQ(ended.back(), "old!");
    EXPECT_EQ(field->GetText(), "old!");
}

TEST_F(Widgets, ADropdownOpensItsListAndPicksAnOption) {
    auto& canvas = ui.Canvas();
    auto& object = UiScene::Rect(canvas, "Level", {300, 1000}, {400, 60});
    auto* dropdown = object.AddComponent<Dropdown>();
    auto& caption = UiScene::Rect(object, "Label", {0, 0}, {400, 60}, false);
    caption.AddComponent<Text>();
    dropdown->captionText.Set(&object, &caption);
    for (const char* option : {"Easy", "Normal", "Hard"}) dropdown->options.push_back({option, {}});
    dropdown->itemHeight = 50;
    // The options were put straight into the list, so the caption has to be brought up to date by
    // hand. The value is still 0, hence "Easy".
    dropdown->RefreshShownValue();
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Easy");
    // Lies where the third item will appear and is added after the dropdown. The pick below works
    // only if the open list takes the press ahead of it.
    UiScene::Rect(canvas, "Under the list", {300, 845}, {400, 100}).AddComponent<Button>();
    std::vector<int> picks;
    dropdown->onValueChanged.AddListener([&](int v) { picks.push_back(v); });

    ui.Drive("1 down 300 1000\n1 up 300 1000\n");
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->List()->ChildCount(), 3);
    // The list hangs below the dropdown (bottom edge 970): items at 945, 895, 845.
    ui.Drive("1 down 300 845\n1 up 300 845\n", 1);
    EXPECT_EQ(picks, std::vector<int>{2});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(caption.GetComponent<Text>()->text, "Hard");

    // Opens the list again and presses at (900, 200), away from both the list and the dropdown, so
    // it closes without a pick.
    ui.Drive("1 down 300 1000\n1 up 300 1000\n2 down 900 200\n2 up 900 200\n", 1);
    EXPECT_FALSE(dropdown->IsExpanded()) << "a press beside the list closes it";
    EXPECT_EQ(picks.size(), 1u);
    dropdown->SetValue(2);
    EXPECT_EQ(picks.size(), 1u) << "no change, no event";
    // With three options the highest index is 2, so 7 is pulled back to the value already set.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->Value(), 2) << "clamped to the options";
}

}  // namespace
}  // namespace slidekit::platform
