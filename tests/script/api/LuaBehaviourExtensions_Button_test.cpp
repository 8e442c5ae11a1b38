// Button clicks reaching scripts: the naming rule, run-time and template
// listeners, a click that rewires its own button, errors inside listeners.
#include "script/api/LuaBehaviourExtensions_Button.h"

#include "WidgetEventsFixture.h"

namespace slidekit::script {
namespace {

const std::string BUTTON = R"({"kind": "Button"})";

class ButtonEventsTest : public WidgetEventsTest {};

TEST_F(ButtonEventsTest, SetAllButtonEventWiresEachIndexedButtonToItsOnClickField) {
    Screen(WidgetAt("@Play", 100, 100, BUTTON) + "," + WidgetAt("@Close(Clone)", 300, 100, BUTTON) + "," +
               WidgetAt("@Sh@op", 500, 100, BUTTON) + "," + WidgetAt("Plain", 700, 100, BUTTON) + "," +
               WidgetAt("@Odd", 900, 100, BUTTON) + "," + WidgetAt("@Label", 100, 300, ""),
           "View = {Odd = 1}\n"
           "function View:OnClick_Play(...) rec('play', self == View, select('#', ...)) end\n"
           "function View:OnClick_Close(...) rec('close', self == View, select('#', ...)) end\n"
           "function View:OnClick_Shop() rec('shop') end\n"
           "function View:OnClick_Plain() rec('plain: not indexed') end\n"
           "View.OnClick_Odd = 'not a function'\n"
           "function View:OnClick_Label() rec('label: no button') end");
    Run("behaviour:SetAllButtonEvent()");
    // Read once: a function assigned later is not picked up, nor a replaced one.
    Run("function View:OnClick_Odd() rec('odd: too late') end\n"
        "function View:OnClick_Shop() rec('shop: replaced too late') end");
    for (int x : {100, 300, 500, 700, 900}) Click(x, 100);
    Click(100, 300);
    EXPECT_EQ(Calls(), "play true 0 | close true 0 | shop");

    Run("behaviour:SetAllButtonEvent()");
    Click(100, 100);
    EXPECT_EQ(Calls(), "play true 0 | play true 0") << "twice wires twice";
}

TEST_F(ButtonEventsTest, RunTimeListenersRunInOrderAfterTheTemplatesAndClearingKeepsTheTemplates) {
    Screen(WidgetAt("@Play", 100, 100, R"({"kind": "Button", "onClick": [{"target": "..", "method": "OnTemplate"}]})"),
           "View = {}\nfunction View:OnTemplate(...) rec('template', self == View, select('#', ...)) end");
    Run("behaviour:SetButtonEvent(View.ID.Play, function(view) rec('first', view == View) end)\n"
        "behaviour:SetButtonEvent(View.ID.Play, function() rec('second') end)\n"
        "LuaBehaviourExtensions_Button.SetButtonEvent(behaviour, View.ID.Play, function() rec('third') end)");
    Click(100, 100);
    EXPECT_EQ(Calls(), "template true 0 | first true | second | third");

    Run("behaviour:ClearButtonEvent(View.ID.Play)");
    Click(100, 100);
    EXPECT_EQ(Calls(), "template true 0");

    Run("behaviour:SetButtonEvent(View.ID.Play, function() rec('again') end) behaviour:ClearAllButtonEvent()");
    Click(100, 100);
    EXPECT_EQ(Calls(), "template true 0");
}

TEST_F(ButtonEventsTest, AClickThatRewiresItsOwnButtonNeitherSkipsNorRepeatsAListener) {
    Screen(WidgetAt("@Play", 100, 100, BUTTON),
           "View = {}\n"
           "function View:Rewire() rec('rewire') behaviour:ClearButtonEvent(View.ID.Play)\n"
           "  behaviour:SetButtonEvent(View.ID.Play, function() rec('added') end) end");
    Run("behaviour:SetButtonEvent(View.ID.Play, View.Rewire)\n"
        "behaviour:SetButtonEvent(View.ID.Play, function() rec('after') end)");
    Click(100, 100);
    EXPECT_EQ(Calls(), "rewire | after") << "the click runs the listeners it began with";
    Click(100, 100);
    EXPECT_EQ(Calls(), "added");

}

TEST_F(ButtonEventsTest, AnErrorInAListenerIsLoggedWithItsTracebackAndTheOthersAndInputGoOn) {
    Screen(WidgetAt("@Play", 100, 100, R"({"kind": "Button", "onClick": [{"target": "..", "method": "Broken"}]})") +
               "," + WidgetAt("@Next", 300, 100, BUTTON),
           "View = {}\n"
           "function View:Broken() error('template boom') end\n"
           "local function explode()\n  error('boom')\nend\n"
           "function View:Fail() explode() end");
    Run("behaviour:SetButtonEvent(View.ID.Play, View.Fail)\n"
        "behaviour:SetButtonEvent(View.ID.Play, function() rec('after the failure') end)\n"
        "behaviour:SetButtonEvent(View.ID.Next, function() rec('next') end)");
    Click(100, 100);
    Click(300, 100);
    EXPECT_EQ(Calls(), "after the failure | next");
    bool runTime = false, persistent = false;
    for (const auto& record : log->Records()) {
        if (record.level != platform::LogLevel::Error) continue;
        const auto& m = record.message;
        if (m.find("'@Play' onClick listener") != std::string::npos && m.find("test:4: boom") != std::string::npos &&
            m.find("stack traceback:") != std::string::npos && m.find("test:6:") != std::string::npos)
            runTime = true;
        if (m.find("Broken") != std::string::npos && m.find("test:2: template boom") != std::string::npos &&
            m.find("stack traceback:") != std::string::npos)
            persistent = true;
    }
    EXPECT_TRUE(runTime) << "the run-time listener's error with its traceback";
    EXPECT_TRUE(persistent) << "the template listener's error with its traceback";
}

TEST_F(ButtonEventsTest, InteractableNilFunctionsAndUnknownIds) {
    Screen(WidgetAt("@Play", 100, 100, BUTTON) + "," + WidgetAt("@Label", 300, 100, ""));
    Run("behaviour:SetButtonEvent(View.ID.Play, function() rec('click') end)\n"
        "behaviour:SetButtonEvent(View.ID.Play, nil)\n"
        "behaviour:SetButtonInteractable(View.ID.Play, false)");
    Click(100, 100);
    EXPECT_EQ(Calls(), "") << "not interactable";
    Run("behaviour:SetButtonInteractable(View.ID.Play, true)");
    Click(100, 100);
    EXPECT_EQ(Calls(), "click") << "the nil listener does nothing";

    // An object without a button is passed over without a word; an id that is
    // not indexed gets the behaviour's error line.
    log->Clear();
    Run("behaviour:SetButtonEvent(View.ID.Label, function() end) behaviour:ClearButtonEvent(View.ID.Label)");
    EXPECT_TRUE(log->Records().empty());
    Run("behaviour:SetButtonEvent(424242, function() end)");
    EXPECT_TRUE(log->Contains("Board没有找到id为424242的sceneObject"));

    EXPECT_EQ(ErrorOf("behaviour:SetButtonEvent('Play', nil)"),
              "test:1: LuaBehaviour.SetButtonEvent: argument 2 (id) must be an integer, got string");
    EXPECT_NE(ErrorOf("behaviour:SetButtonEvent(View.ID.Play, 'OnClick')").find("argument 3 (onClick)"),
              std::string::npos);
}

TEST_F(ButtonEventsTest, TheButtonHoldsItsListenersFunctionUntilItLetsGo) {
    Screen(WidgetAt("@Play", 100, 100, BUTTON));
    Run("held = setmetatable({}, {__mode = 'v'})\n"
        "held[1] = function() rec('click') end\n"
        "behaviour:SetButtonEvent(View.ID.Play, held[1])\n"
        "collectgarbage() collectgarbage()");
    EXPECT_EQ(std::get<bool>(Run("return held[1] ~= nil")[0]), true) << "alive while the button holds it";
    Click(100, 100);
    EXPECT_EQ(Calls(), "click");
    Run("behaviour:ClearButtonEvent(View.ID.Play) collectgarbage() collectgarbage()");
    EXPECT_EQ(std::get<bool>(Run("return held[1] == nil")[0]), true) << "released with the listener";
}

}  // namespace
}  // namespace slidekit::script
