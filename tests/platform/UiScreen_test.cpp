// One screen from a template, worked by one input timeline: a button, a scroll
// view, an input field and a drop-down, seen through their listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/TemplateReader.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ObjectPath.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

// A 1080 x 1920 screen: Play at the bottom, a list in the middle, a name field
// and a level drop-down at the top (anchors at the lower-left corner).
const char* SCREEN = R"({"name": "Menu", "rectTransform": {}, "components": [{"kind": "Canvas"}], "children": [
  {"name": "Play", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 200], "sizeDelta": [400, 120]},
   "components": [{"kind": "Image"}, {"kind": "Button"}]},
  {"name": "Levels", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 900], "sizeDelta": [800, 600]},
   "components": [{"kind": "Image"}, {"kind": "RectMask2D"}, {"kind": "ScrollRect", "content": "Content", "horizontal": false}],
   "children": [{"name": "Content", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 2000]}}]},
  {"name": "Name", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 1500], "sizeDelta": [600, 100]},
   "components": [{"kind": "Image"}, {"kind": "InputField", "characterLimit": 10, "textComponent": "Text"}],
   "children": [{"name": "Text", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                 "components": [{"kind": "Text", "raycastTarget": false}]}]},
  {"name": "Level", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [540, 1750], "sizeDelta": [600, 80]},
   "components": [{"kind": "Image"}, {"kind": "Dropdown", "itemHeight": 80, "captionText": "Label",
                   "options": [{"text": "Easy"}, {"text": "Normal"}, {"text": "Hard"}]}],
   "children": [{"name": "Label", "rectTransform": {}, "components": [{"kind": "Text", "raycastTarget": false}]}]}
]})";

// Plays a single timeline of presses, moves, text and a key against a screen read from a template,
// and collects what the widgets report in one list of strings. The listeners are attached before
// the timeline runs, since an event raised earlier would be missed. Sharing one list checks the
// order across widgets as well as the events themselves, and the state left in the tree is
// examined afterwards.
TEST(UiScreen, OneTimelineClicksScrollsTypesAndPicks) {
    testing::UiScene ui;
    auto tree = ReadTemplate(SCREEN, "menu.prefab");
    SceneManager::Instance().ActiveScene().AddRoot(tree);
    auto* root = tree.get();
    auto at = [root](const char* path) { return ObjectPath::Follow(root, path); };
    std::vector<std::string> events;
    at("Play")->GetComponent<Button>()->onClick.AddListener([&] { events.push_back("play clicked"); });
    auto* scroll = at("Levels")->GetComponent<ScrollRect>();
    auto* field = at("Name")->GetComponent<InputField>();
    field->onEndEdit.AddListener([&](const std::string& t) { events.push_back("name " + t); });
    auto* level = at("Level")->GetComponent<Dropdown>();
    level->onValueChanged.AddListener([&](int v) { events.push_back("level " + std::to_string(v)); });

    // The points follow from the template. The list spans y 600 to 1200, so the whole drag from
    // 800 to 930 stays inside it. The drop-down is 80 high around 1750 and ends at 1710; with
    // items of 80 below that edge, Hard covers 1470 to 1550 and 1510 is its middle. The name field
    // spans 1450 to 1550 and lies under the same point, so the open list has to take that tap.
    ui.Drive(
        "1 down 540 200\n2 up 540 200\n"                                   // tap Play
        "3 down 540 800\n4 move 540 830\n5 move 540 930\n6 up 540 930\n"   // drag the list up by 100
        "8 down 540 1500\n8 up 540 1500\n9 text Ada Lovelace\n10 key Return\n"  // 10 units fit
        "11 down 540 1750\n11 up 540 1750\n12 down 540 1510\n12 up 540 1510\n",  // open, pick the third
        1);
    // The comparison is of the whole list, so an extra event fails as well as a missing one. The
    // last tap, for instance, must not start and end a second edit of the name.
    std::vector<std::string> expected = {"play clicked", "name Ada Lovela", "level 2"};
    EXPECT_EQ(events, expected);
    EXPECT_GE(at("Levels/Content")->GetRectTransform()->AnchoredPosition().y, 100.0f) << "dragged, then coasting";
    // The position is 1 at the top of the content. A content of 2000 in a view of 600 leaves 1400
    // to travel, so 100 units bring it to about 0.93.
    EXPECT_LT(scroll->NormalizedPosition().y, 1.0f);
    EXPECT_EQ(at("Name/Text")->GetComponent<Text>()->text, "Ada Lovela");
    EXPECT_EQ(at("Level/Label")->GetComponent<Text>()->text, "Hard");
    EXPECT_FALSE(level->IsExpanded());
}

}  // namespace
}  // namespace slidekit::platform
