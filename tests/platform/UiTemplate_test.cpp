// Templates with the UI component kinds: their fields and defaults, the
// written form reading back to the same values, and malformed fields refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateReader.h"
#include "platform/scene/TemplateWriter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace slidekit::platform {
namespace {

// One object per kind, every field away from its default where it has one.
const char* EVERY_KIND = R"({
  "name": "Screen",
  "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [
    {"kind": "Canvas", "renderMode": "camera", "sortingOrder": 5, "overrideSorting": true,
     "worldCamera": "Cam", "planeDistance": 50},
    {"kind": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false, "ignoreParentGroups": true}
  ],
  "children": [
    {"name": "Cam", "transform": {"position": [0, 0, -10]},
     "components": [{"kind": "Camera", "orthographic": false, "orthographicSize": 8, "fieldOfView": 45,
                     "nearClipPlane": 0.5, "farClipPlane": 500, "depth": 2, "backgroundColor": [0, 0, 0, 1],
                     "targetTexture": "RT/Effect", "main": true}]},
    {"name": "Icon", "rectTransform": {"sizeDelta": [64, 64]},
     "components": [{"kind": "Image", "enabled": false, "sprite": "UI/icon", "color": [1, 0, 0, 0.5],
                     "type": "Filled", "fillMethod": "Vertical", "fillOrigin": 1, "fillAmount": 0.25,
                     "fillClockwise": false, "preserveAspect": true, "raycastTarget": false}]},
    {"name": "Photo", "rectTransform": {},
     "components": [{"kind": "RawImage", "texture": "UI/photo", "uvRect": [0.5, 0, 0.5, 1]}]},
    {"name": "Title", "rectTransform": {},
     "components": [{"kind": "Text", "text": "Niveau 1 \u2605", "font": "Fonts/Round", "fontSize": 48,
                     "fontStyle": "Bold", "alignment": "MiddleCenter", "richText": false, "lineSpacing": 1.5,
                     "color": [0.2, 0.4, 0.6, 1]}]},
    {"name": "Play", "rectTransform": {},
     "components": [{"kind": "Image"},
                    {"kind": "Button", "interactable": false, "targetGraphic": ".",
                     "pressedColor": [0.5, 0.5, 0.5, 1],
                     "onClick": [{"target": "../Title", "method": "SetText", "string": "go"},
                                 {"target": "../Icon", "method": "SetActive", "bool": false},
                                 {"method": "SetFillAmount", "float": 0.5},
                                 {"method": "SetValue", "int": 2}]}]},
    {"name": "Options", "rectTransform": {}, "components": [{"kind": "ToggleGroup", "allowSwitchOff": true}],
     "children": [
       {"name": "Sound", "rectTransform": {},
        "components": [{"kind": "Toggle", "isOn": false, "group": "..", "graphic": "Mark",
                        "onValueChanged": [{"target": "../../Icon", "method": "SetActive"}]}],
        "children": [{"name": "Mark", "rectTransform": {}, "components": [{"kind": "Image"}]}]}]},
    {"name": "Volume", "rectTransform": {},
     "components": [{"kind": "Slider", "minValue": 1, "maxValue": 10, "wholeNumbers": true, "value": 4,
                     "direction": "TopToBottom", "fillRect": "Fill", "handleRect": "Handle"}],
     "children": [{"name": "Fill", "rectTransform": {}}, {"name": "Handle", "rectTransform": {}}]},
    {"name": "List", "rectTransform": {},
     "components": [{"kind": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
                     "horizontal": false, "movementType": "Clamped", "elasticity": 0.2, "inertia": false,
                     "decelerationRate": 0.5, "verticalScrollbar": "Bar"}],
     "children": [
       {"name": "Viewport", "rectTransform": {}, "components": [{"kind": "RectMask2D"}],
        "children": [{"name": "Content", "rectTransform": {}, "components": [{"kind": "Mask", "showMaskGraphic": false}]}]},
       {"name": "Bar", "rectTransform": {},
        "components": [{"kind": "Scrollbar", "value": 0.75, "size": 0.3, "numberOfSteps": 5,
                        "direction": "BottomToTop", "handleRect": "Handle"}],
        "children": [{"name": "Handle", "rectTransform": {}}]}]},
    {"name": "Level", "rectTransform": {},
     "components": [{"kind": "Dropdown", "options": [{"text": "Easy", "image": "UI/easy"}, {"text": "Hard"}],
                     "value": 1, "captionText": "Label", "captionImage": "", "itemHeight": 40}],
     "children": [{"name": "Label", "rectTransform": {}, "components": [{"kind": "Text"}]}]},
    {"name": "Name", "rectTransform": {},
     "components": [{"kind": "InputField", "text": "Ada", "characterLimit": 8, "readOnly": true,
                     "textComponent": "Text", "placeholder": "Hint",
                     "onEndEdit": [{"target": "../Title", "method": "SetText"}]}],
     "children": [{"name": "Text", "rectTransform": {}, "components": [{"kind": "Text"}]},
                  {"name": "Hint", "rectTransform": {}}]},
    {"name": "Star", "transform": {},
     "components": [{"kind": "Animation", "clip": "Anim/Spin", "clips": ["Anim/Spin", "Anim/Pulse"],
                     "playAutomatically": false},
                    {"kind": "Animator", "controller": "Anim/Star", "speed": 2},
                    {"kind": "VideoPlayer", "clip": "Video/Intro", "targetTexture": "RT/Video",
                     "playOnAwake": false, "isLooping": true, "playbackSpeed": 0.5}]}
  ]
})";

// Reads templates into object trees and checks the trees by path lookup, by writing them out and
// reading them again, by instantiating them, and by the errors raised for bad fields. The scene
// manager is a singleton shared by the whole test process, so it is reset both before and after
// each test and no scene state passes from one to the next. The tests hold their trees in locals,
// and the component pointers they take out are good only while those trees live.
class UiTemplate : public ::testing::Test {
protected:
    void SetUp() override { SceneManager::Instance().Reset(); }
    void TearDown() override { SceneManager::Instance().Reset(); }
    // Looks an object up by its path from the given root. The check has to be an EXPECT, because
    // the ASSERT macros work only in functions returning void; it prints the path but does not
    // stop the test, so callers must pass paths that exist in the template. The reference returned
    // belongs to the tree and must not outlive it.
    static SceneObject& At(SceneObject& root, const char* path) {
        auto* found = ObjectPath::Follow(&root, path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
};

// Reads the large template once and samples fields of most kinds. Because the template sets values
// away from the defaults, a field the reader ignored would show its default here and fail.
TEST_F(UiTemplate, EveryKindReadsItsFields) {
    auto root = ReadTemplate(EVERY_KIND, "every.prefab");
    auto* canvas = root->GetComponent<Canvas>();
    // An ASSERT, since the lines below dereference the pointer and a null one would crash instead
    // of reporting.
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, Canvas::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->sortingOrder, 5);
    // The template names the camera by a path, which is resolved from the object carrying the
    // canvas. The result is compared by address with the object itself, not with its Camera
    // component.
    EXPECT_EQ(canvas->worldCamera.Resolve(root.get()), &At(*root, "Cam"));
    auto* group = root->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->blocksRaycasts);

    auto* camera = At(*root, "Cam").GetComponent<Camera>();
    EXPECT_FALSE(camera->orthographic);
    EXPECT_TRUE(camera->isMain);
    EXPECT_EQ(camera->targetTexture.Name(), "RT/Effect");

    auto* image = At(*root, "Icon").GetComponent<Image>();
    // The flag is written on the component, so it is the image that is switched off and not the
    // object Icon.
    EXPECT_FALSE(image->Enabled());
    EXPECT_EQ(image->sprite.Name(), "UI/icon");
    EXPECT_EQ(image->type, Image::Type::Filled);
    EXPECT_EQ(image->fillMethod, Image::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    EXPECT_FALSE(image->raycastTarget);

    auto* text = At(*root, "Title").GetComponent<Text>();
    // In the raw string of the template the escape stays as six plain characters and is decoded by
    // the template reader, while in this ordinary literal the compiler decodes it. The two agree
    // only if the reader produces the same encoded character.
    EXPECT_EQ(text->text, "Niveau 1 \u2605");
    EXPECT_EQ(text->fontSize, 48);
    EXPECT_EQ(text->alignment, Text::Alignment::MiddleCenter);
    EXPECT_EQ(text->font.Name(), "Fonts/Round");

    auto* button = At(*root, "Play").GetComponent<Button>();
    // The count must hold before the calls are indexed below. The template lists four calls, one
    // for each argument type: string, bool, float and int.
    ASSERT_EQ(button->onClick.PersistentCalls().size(), 4u);
    // Getting the argument by type throws if it holds another alternative, so this checks the type
    // chosen for the key as well as the value.
    EXPECT_EQ(std::get<std::string>(button->onClick.PersistentCalls()[0].argument), "go");
    EXPECT_EQ(std::get<bool>(button->onClick.PersistentCalls()[1].argument), false);

    auto* slider = At(*root, "Volume").GetComponent<Slider>();
    // The value 4 is whole and lies between 1 and 10, so neither the range nor whole-number
    // rounding may alter it, in whatever order the fields are applied.
    EXPECT_FLOAT_EQ(slider->Value(), 4.0f);
    EXPECT_TRUE(slider->WholeNumbers());
    auto* scroll = At(*root, "List").GetComponent<ScrollRect>();
    // The content path is relative to List, the object with the scroll view, and leads two levels
    // down. The scroll view keeps the rect transform of the object found there.
    EXPECT_EQ(scroll->Content(), At(*root, "List/Viewport/Content").GetRectTransform());
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    auto* bar = At(*root, "List/Bar").GetComponent<Scrollbar>();
    // Five steps spread evenly over 0 to 1 lie 0.25 apart, so 0.75 is itself a step and snapping
    // leaves it alone.
    EXPECT_FLOAT_EQ(bar->Value(), 0.75f);
    auto* dropdown = At(*root, "Level").GetComponent<Dropdown>();
    ASSERT_EQ(dropdown->options.size(), 2u);
    EXPECT_EQ(dropdown->options[0].image.Name(), "UI/easy");
    // With two options the valid indexes are 0 and 1, so this is the highest one the template may
    // give. One past the end is refused, as the malformed cases show.
    EXPECT_EQ(dropdown->Value(), 1);
    auto* field = At(*root, "Name").GetComponent<InputField>();
    EXPECT_EQ(field->GetText(), "Ada");
    EXPECT_EQ(field->characterLimit, 8);
    EXPECT_NE(At(*root, "List/Viewport").GetComponent<RectMask2D>(), nullptr);
    EXPECT_FALSE(At(*root, "List/Viewport/Content").GetComponent<Mask>()->showMaskGraphic);
    auto* video = At(*root, "Star").GetComponent<VideoPlayer>();
    EXPECT_TRUE(video->isLooping);
    EXPECT_EQ(At(*root, "Star").GetComponent<Animation>()->clips.size(), 2u);
}

// Lists nine kinds with nothing but their names, all on one object, so each value read back is a
// default. Templates leave such fields out and rely on them, so changing a default changes every
// template that omits the field.
TEST_F(UiTemplate, NewComponentsHaveTheDocumentedDefaults) {
    auto root = ReadTemplate(R"({"name": "D", "rectTransform": {}, "components": [
        {"kind": "Image"}, {"kind": "Text"}, {"kind": "Slider"}, {"kind": "ScrollRect"}, {"kind": "CanvasGroup"},
        {"kind": "Canvas"}, {"kind": "Camera"}, {"kind": "Toggle"}, {"kind": "Scrollbar"}]})",
                             "defaults.prefab");
    auto* image = root->GetComponent<Image>();
    // One float fills all four components, which makes the default colour opaque white.
    EXPECT_EQ(image->color, glm::vec4(1.0f));
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_EQ(image->type, Image::Type::Simple);
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
    auto* text = root->GetComponent<Text>();
    EXPECT_EQ(text->fontSize, 14);
    EXPECT_EQ(text->alignment, Text::Alignment::UpperLeft);
    auto* slider = root->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->MinValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->MaxValue(), 1.0f);
    auto* scroll = root->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Elastic);
    EXPECT_FLOAT_EQ(scroll->elasticity, 0.1f);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.135f);
    EXPECT_TRUE(scroll->inertia);
    auto* group = root->GetComponent<CanvasGroup>();
    // Both flags start on, so a newly added group blocks nothing until a template says so.
    EXPECT_TRUE(group->interactable && group->blocksRaycasts);
    EXPECT_EQ(root->GetComponent<Canvas>()->renderMode, Canvas::RenderMode::ScreenSpaceOverlay);
    EXPECT_FLOAT_EQ(root->GetComponent<Camera>()->orthographicSize, 5.0f);
    EXPECT_TRUE(root->GetComponent<Toggle>()->IsOn());
    EXPECT_FLOAT_EQ(root->GetComponent<Scrollbar>()->Size(), 0.2f);
}

// Goes from text to tree to text, twice over. Comparing the two written texts covers the whole
// tree without needing an equality for every component type.
TEST_F(UiTemplate, WrittenTemplateReadsBackToTheSameTree) {
    auto first = ReadTemplate(EVERY_KIND, "every.prefab");
    std::string written = WriteTemplate(*first);
    auto second = ReadTemplate(written, "written.prefab");
    // This proves that writing is stable, but a field dropped by the reader or the writer would be
    // absent from both texts alike and still compare equal. The searches below look for values
    // from the original template to close that gap.
    EXPECT_EQ(WriteTemplate(*second), written);
    // Spot checks that the text is not merely stable but carries the values.
    EXPECT_NE(written.find("\"fillMethod\": \"Vertical\""), std::string::npos);
    EXPECT_NE(written.find("\"renderMode\": \"camera\""), std::string::npos);
    // The key carries the type of the argument, so it has to be written as a string argument for
    // the reader to restore the same alternative.
    EXPECT_NE(written.find("\"string\": \"go\""), std::string::npos);
    // The nearest float to 0.2, widened to a double and printed in full, would read 0.20000000298.
    // The comma in the searched text makes sure that the number ends after the 2.
    EXPECT_NE(written.find("\"elasticity\": 0.2,"), std::string::npos) << "floats are written in their short form";
    EXPECT_NE(written.find("\"showMaskGraphic\": false"), std::string::npos);
    // Taken from the second tree, so these values have passed through the reader, the writer and
    // the reader again.
    auto* image = ObjectPath::Follow(second.get(), "Icon")->GetComponent<Image>();
    EXPECT_FALSE(image->Enabled());
    EXPECT_FLOAT_EQ(image->FillAmount(), 0.25f);
    EXPECT_EQ(ObjectPath::Follow(second.get(), "Star")->GetComponent<VideoPlayer>()->targetTexture.Name(), "RT/Video");
    EXPECT_EQ(ObjectPath::Follow(second.get(), "Options/Sound")->GetComponent<Toggle>()->onValueChanged.PersistentCalls().size(), 1u);
}

// Compares with exact equality on purpose: the written numbers must have enough digits to give
// back the same floats. The rotation is the hard case, since any conversion between the angles in
// the template and the stored rotation must also come out the same the second time.
TEST_F(UiTemplate, TransformsRoundTripExactly) {
    auto root = ReadTemplate(R"({"name": "T", "transform": {"position": [1.5, -2, 3], "rotation": [10, 20, 30],
        "scale": [2, 2, 1]}, "children": [{"name": "R", "rectTransform": {"anchorMin": [0, 0.25], "pivot": [0, 1],
        "sizeDelta": [300, 40], "anchoredPosition": [5, -6], "position": [0, 0, 7]}}]})",
                             "t.prefab");
    auto again = ReadTemplate(WriteTemplate(*root), "t2.prefab");
    auto& a = root->GetTransform();
    auto& b = again->GetTransform();
    EXPECT_EQ(a.LocalPosition(), b.LocalPosition());
    EXPECT_EQ(a.LocalRotation(), b.LocalRotation());
    EXPECT_EQ(a.LocalScale(), b.LocalScale());
    // The child is checked against the literals of the template rather than against the first
    // tree, so an error made alike in both readings is caught too.
    auto* r = again->GetChild(0)->GetRectTransform();
    EXPECT_EQ(r->AnchorMin(), glm::vec2(0, 0.25f));
    EXPECT_EQ(r->Pivot(), glm::vec2(0, 1));
    EXPECT_EQ(r->AnchoredPosition(), glm::vec2(5, -6));
    // The anchored position has only x and y, so depth comes from the separate position field. Its
    // 7 must survive next to an anchored position of 5, -6.
    EXPECT_FLOAT_EQ(r->LocalPosition().z, 7.0f);
}

// Checks what a copy takes along: references between parts are redirected into the copy, calls
// listed in the template are kept, and listeners attached by code are left behind.
TEST_F(UiTemplate, InstantiatedCopiesReferToTheirOwnParts) {
    auto original = ReadTemplate(EVERY_KIND, "every.prefab");
    auto copy = SceneObject::Instantiate(*original);
    auto* scroll = ObjectPath::Follow(copy.get(), "List")->GetComponent<ScrollRect>();
    // Both sides are looked up from the copy. A content still pointing into the original would be
    // a different address and fail, although its values are the same.
    EXPECT_EQ(scroll->Content(), ObjectPath::Follow(copy.get(), "List/Viewport/Content")->GetRectTransform());
    auto* button = ObjectPath::Follow(copy.get(), "Play")->GetComponent<Button>();
    button->onClick.AddListener([] {});
    // Copies the copy, because the listener was added to that one and not to the original. The new
    // button must then show no listeners but still its four template calls, which shows that the
    // two are counted apart.
    auto again = SceneObject::Instantiate(*copy);
    EXPECT_EQ(ObjectPath::Follow(again.get(), "Play")->GetComponent<Button>()->onClick.ListenerCount(), 0)
        << "listeners added by code stay with their widget";
    EXPECT_EQ(ObjectPath::Follow(again.get(), "Play")->GetComponent<Button>()->onClick.PersistentCalls().size(), 4u);
}

// Each case breaks one rule in a single component, several of them just past the limit: a fill
// origin of 4 where 3 is the highest, or index 1 with only one option. When a listener gives both
// an int and a bool, the int is reported as an unknown field, since a call takes one argument.
TEST_F(UiTemplate, MalformedFieldsAreRefusedWithTheirPlace) {
    // Pairs the JSON of one component with a fragment that the error message must contain.
    struct Case {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"kind": "Image", "type": "Stretched"})", "field 'type' must be one of Simple, Sliced, Tiled, Filled, got 'Stretched'"},
        {R"({"kind": "Image", "fillOrigin": 4})", "field 'fillOrigin' must be 0 to 3"},
        {R"({"kind": "Text", "fontSize": 12.5})", "field 'fontSize' must be a 32-bit integer"},
        {R"({"kind": "Text", "fontSize": -1})", "field 'fontSize' must be 0 or more"},
        {R"({"kind": "Canvas", "renderMode": "world"})", "field 'renderMode' must be one of overlay, camera"},
        {R"({"kind": "Button", "onClick": [{"target": "x"}]})", "each listener needs a \"method\""},
        {R"({"kind": "Button", "onClick": [{"method": "M", "int": 1, "bool": true}]})", "unknown field \"onClick[0].int\""},
        {R"({"kind": "Button", "onClick": {"method": "M"}})", "field 'onClick' must be an array of objects"},
        {R"({"kind": "Dropdown", "options": [{"text": "a"}], "value": 1})", "field 'value' must be the index of an option"},
        {R"({"kind": "Dropdown", "options": [{"label": "a"}]})", "unknown field \"options[0].label\""},
        {R"({"kind": "InputField", "characterLimit": -2})", "field 'characterLimit' must be 0 or more"},
        {R"({"kind": "ScrollRect", "movementType": "Bouncy"})", "field 'movementType' must be one of Unrestricted, Elastic, Clamped"},
        {R"({"kind": "Graphic"})", "component kind 'Graphic' cannot be listed"},
    };
    for (auto& c : cases) {
        // Wraps the component in a minimal object, where it is the only entry. That fixes the
        // place each error must name as index 0 of the components of W.
        std::string text = std::string(R"({"name": "W", "rectTransform": {}, "components": [)") + c.component + "]}";
        try {
            ReadTemplate(text, "w.prefab");
            // Reached only when the reader did not throw. It records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.component << " was accepted";
        } catch (const TemplateError& e) {
            // Searches for the fragment instead of comparing the whole message, because the
            // message also holds the place, which is checked separately below.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The place names the template, the object and the component index, enough to find the
            // bad field in a large template.
            EXPECT_NE(std::string(e.what()).find("template 'w.prefab': 'W'.components[0]"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace slidekit::platform
