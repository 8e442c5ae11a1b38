// Value widgets reaching scripts through real input: toggles, sliders,
// scrollbars, scroll views, drop-downs and input fields. Each setter replaces
// the listeners set before it; the Clear functions silence the event.
#include <gtest/gtest.h>

#include "WidgetEventsFixture.h"
#include "script/api/LuaBehaviourExtensions_Dropdown.h"
#include "script/api/LuaBehaviourExtensions_InputField.h"
#include "script/api/LuaBehaviourExtensions_ScrollRect.h"
#include "script/api/LuaBehaviourExtensions_Scrollbar.h"
#include "script/api/LuaBehaviourExtensions_Slider.h"
#include "script/api/LuaBehaviourExtensions_Toggle.h"

namespace slidekit::script {
namespace {

// Formats a number with two decimals, so that float values can be compared as part of a recorded
// text. It is put in front of the chunk given to Screen, which makes `num` available to the
// listeners set later.
const char* NUM = "function num(v) return string.format('%.2f', v) end\n";

// One widget and its whole story: how it is built, which listeners it gets, what the player does,
// and what must be recorded before and after clearing.
struct Case {
    const char* name;
    std::string children;
    std::string setup;     // run after binding; the first listener it sets is replaced by the second
    std::string timeline;  // the player's input
    std::string after;     // run after the input (the value setters fire the event too)
    std::string expected;  // what the listeners recorded
    std::string clear;     // after it, the same input and `after` record nothing
};

class ValueWidgetsTest : public WidgetEventsTest {};

// Input and value setters share the same listeners, so `expected` holds the records of the
// timeline followed by those of `after`. Setting a value that is already present fires nothing:
// the toggle is set to false twice but records it once. In the input field, Backspace removes one
// character and leaves the trailing space in "Zoë ", and Return then reports that text as the end
// of the edit.
TEST_F(ValueWidgetsTest, EachWidgetCallsTheLastListenerSetWithItsValue) {
    // The expected values follow from the geometry. The slider spans x 100 to 500, so a press at
    // 200 gives 0.25 and a move to 400 gives 0.75. The scrollbar's handle covers a quarter of 400,
    // leaving 300 to travel. Pressing at 160 lands on the handle and changes nothing, and dragging
    // 150 further gives 0.5. The scroll view can move 1200 - 400 = 800. From the first move at 420
    // to 460 is 40, or 0.05, and the position counts down from 1 at the top, hence 0.95.
    const Case cases[] = {
        {"toggle", WidgetAt("@Sound", 100, 100, R"({"kind": "Toggle", "isOn": true})"),
         "LuaBehaviourExtensions_Toggle.SetToggleValueChanged(behaviour, View.ID.Sound, function() rec('replaced') end)\n"
         "behaviour:SetToggleValueChanged(View.ID.Sound, function(view, on) rec('toggle', view == View, on) end)",
         "1 down 100 100\n1 up 100 100\n2 down 100 100\n2 up 100 100\n",
         "behaviour:SetToggleValue(View.ID.Sound, false) behaviour:SetToggleValue(View.ID.Sound, false)",
         "toggle true false | toggle true true | toggle true false",
         "behaviour:ClearToggleValueChanged(View.ID.Sound) behaviour:SetToggleValue(View.ID.Sound, true)"},
        {"slider", WidgetAt("@Volume", 300, 100, R"({"kind": "Slider"})", "", 400, 40),
         "LuaBehaviourExtensions_Slider.SetSliderValueChanged(behaviour, View.ID.Volume, function() rec('replaced') end)\n"
         "behaviour:SetSliderValueChanged(View.ID.Volume, function(view, v) rec('slider', view == View, num(v)) end)",
         "1 down 200 100\n2 move 400 100\n3 up 400 100\n", "behaviour:SetSliderValue(View.ID.Volume, 0.5)",
         "slider true 0.25 | slider true 0.75 | slider true 0.50",
         "behaviour:ClearSliderValueChanged(View.ID.Volume) behaviour:SetSliderValue(View.ID.Volume, 0)"},
        {"scrollbar",
         WidgetAt("@Bar", 300, 100, R"({"kind": "Scrollbar", "handleRect": "Area/Handle", "size": 0.25, "value": 0})",
                  R"({"name": "Area", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0], "sizeDelta": [0, 0]},
                      "children": [{"name": "Handle", "rectTransform": {"sizeDelta": [0, 0]}, "components": [{"kind": "Image"}]}]})",
                  400, 20),
         "LuaBehaviourExtensions_Scrollbar.SetScrollbarValueChanged(behaviour, View.ID.Bar, function() rec('replaced') end)\n"
         "behaviour:SetScrollbarValueChanged(View.ID.Bar, function(view, v) rec('bar', view == View, num(v)) end)",
         "1 down 160 100\n2 move 310 100\n3 up 310 100\n", "behaviour:SetScrollbarValue(View.ID.Bar, 1)",
         "bar true 0.50 | bar true 1.00",
         "behaviour:ClearScrollbarValueChanged(View.ID.Bar) behaviour:SetScrollbarValue(View.ID.Bar, 0)"},
        {"scroll view",
         WidgetAt("@List", 300, 500,
                  R"({"kind": "ScrollRect", "content": "Content", "horizontal": false, "movementType": "Clamped", "inertia": false})",
                  R"({"name": "Content", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 1200]}})",
                  400, 400),
         "LuaBehaviourExtensions_ScrollRect.SetScrollValueChanged(behaviour, View.ID.List, function() rec('replaced') end)\n"
         "behaviour:SetScrollValueChanged(View.ID.List, function(view, x, y) View.last = {view == View, num(x), num(y)} end)",
         "1 down 300 400\n2 move 300 420\n3 move 300 440\n4 move 300 460\n5 up 300 460\n",
         "if View.last then rec('scroll', table.unpack(View.last)) View.last = nil end", "scroll true 0.00 0.95",
         "behaviour:ClearScrollValueChanged(View.ID.List)"},
        {"drop-down",
         WidgetAt("@Level", 300, 1000,
                  R"({"kind": "Dropdown", "captionText": "Label", "itemHeight": 50, "options": [{"text": "Easy"}, {"text": "Normal"}, {"text": "Hard"}]})",
                  R"({"name": "Label", "components": [{"kind": "Text"}]})", 400, 60),
         "LuaBehaviourExtensions_Dropdown.SetDropdownValueChanged(behaviour, View.ID.Level, function() rec('replaced') end)\n"
         "behaviour:SetDropdownValueChanged(View.ID.Level, function(view, i) rec('level', view == View, math.type(i), i) end)",
         // Opens the list, then picks the third item (the list hangs below: 945, 895, 845).
         "1 down 300 1000\n1 up 300 1000\n3 down 300 845\n3 up 300 845\n", "behaviour:SetDropdownValue(View.ID.Level, 0)",
         "level true integer 2 | level true integer 0",
         "behaviour:ClearDropdownValueChanged(View.ID.Level) behaviour:SetDropdownValue(View.ID.Level, 1)"},
        {"input field", WidgetAt("@Name", 300, 300, R"({"kind": "InputField"})", "", 400, 60),
         "LuaBehaviourExtensions_InputField.SetInputFieldValueChanged(behaviour, View.ID.Name, function() rec('replaced') end)\n"
         "LuaBehaviourExtensions_InputField.SetInputFieldEndEdit(behaviour, View.ID.Name, function() rec('replaced') end)\n"
         "behaviour:SetInputFieldValueChanged(View.ID.Name, function(view, text) rec('typed', view == View, text) end)\n"
         "behaviour:SetInputFieldEndEdit(View.ID.Name, function(view, text) rec('done', view == View, text) end)",
         "1 down 300 300\n1 up 300 300\n2 text Zoë b\n3 key Backspace\n4 key Return\n", "",
         "typed true Zoë b | typed true Zoë  | done true Zoë ",
         "behaviour:ClearInputFieldValueChanged(View.ID.Name) behaviour:ClearInputFieldEndEdit(View.ID.Name)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own screen and an empty `View`, so listeners and values left by one
        // widget cannot reach the next.
        Screen(c.children, std::string(NUM) + "View = {}");
        // Setup installs two listeners in a row for each event. The first would record "replaced",
        // so its absence from the result shows that the second took its place.
        Run(c.setup);
        ui.Drive(c.timeline, 1);
        // The scroll view's listener only remembers the latest position, since a drag may report
        // several. This step records that position once and empties it, so the pass after clearing
        // starts with nothing to report.
        Run(c.after);
        // Reading the calls also empties the record, which lets the second half of the loop
        // compare with an empty string.
        EXPECT_EQ(Calls(), c.expected);

        // Where the clearing chunk also sets a value, it does so after removing the listener. That
        // makes the setter itself a check that the event is silent.
        Run(c.clear);
        // The same input still works the widget and changes its value, so silence here means the
        // listeners are gone, not that nothing happened.
        ui.Drive(c.timeline, 1);
        Run(c.after);
        EXPECT_EQ(Calls(), "") << "cleared";
        EXPECT_TRUE(log->Messages(platform::LogLevel::Error).empty());
    }
}

TEST_F(ValueWidgetsTest, ATemplateListenerNamingAFunctionOfTheBoundTableCallsItWithTheValue) {
    // The target ".." leads from the widget to its parent "Board", whose bound table supplies the
    // methods. OnVolume receives the slider's value as its single argument, whereas OnFixed
    // receives the string written in the template in its place. The last two names cannot be
    // called: one is absent from the table and the other holds the number 3.
    Screen(WidgetAt("@Volume", 300, 100, R"({"kind": "Slider", "onValueChanged": [
               {"target": "..", "method": "OnVolume"},
               {"target": "..", "method": "OnFixed", "string": "fixed"},
               {"target": "..", "method": "Missing"},
               {"target": "..", "method": "NotAFunction"}]})", "", 400, 40) + "," +
               WidgetAt("@List", 300, 500, R"({"kind": "ScrollRect", "content": "Content", "horizontal": false,
                         "movementType": "Clamped", "inertia": false,
                         "onValueChanged": [{"target": "..", "method": "OnScroll"}]})",
                        R"({"name": "Content", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 1200]}})",
                        400, 400),
           std::string(NUM) +
               "View = {NotAFunction = 3}\n"
               "function View:OnVolume(...) rec('volume', self == View, select('#', ...), num(...)) end\n"
               "function View:OnFixed(...) rec('fixed', self == View, ...) end\n"
               "function View:OnScroll(x, y) View.scrolled = {num(x), num(y)} end");
    // Drops whatever was recorded while the screen was being built, so the next comparison covers
    // the click alone.
    Calls();
    ui.Drive("1 down 200 100\n1 up 200 100\n");
    // The two valid listeners run in the order of the template, and the two that cannot be
    // resolved are logged without stopping them.
    EXPECT_EQ(Calls(), "volume true 1 0.25 | fixed true fixed");
    EXPECT_TRUE(log->Contains("persistent listener: 'Board' has no method 'Missing' taking that argument"));
    EXPECT_TRUE(log->Contains("persistent listener: 'Board' has no method 'NotAFunction' taking that argument"));

    // The same drag as in the scroll view case above, so the final position is again 40 of 800
    // below the top.
    ui.Drive("1 down 300 400\n2 move 300 420\n3 move 300 440\n4 move 300 460\n5 up 300 460\n", 1);
    // OnScroll overwrites its stored pair on each event, so only the last position is recorded,
    // after the drag has ended.
    Run("rec('scroll', table.unpack(View.scrolled))");
    EXPECT_EQ(Calls(), "scroll 0.00 0.95") << "a vector arrives as x, y";
}

}  // namespace
}  // namespace slidekit::script
