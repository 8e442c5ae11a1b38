/*
 * Checks how ReadTemplate turns JSON text into a tree of scene objects, and how it refuses text it
 * cannot accept. The tests pass the JSON inline with a path, and that path comes back at the head
 * of the error messages. Component entries reach the local Label type through ComponentRegistry,
 * so the fixture registers it before a test reads anything. Accepted templates are checked through
 * the returned root; refused ones must throw TemplateError, whose text is compared.
 */
#include "platform/scene/TemplateReader.h"

#include <gtest/gtest.h>

#include "platform/scene/ComponentFields.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

namespace slidekit::platform {
namespace {

// ReadFields hands each member's current value to the reader and stores the result back. The keys
// it asks for are the ones a Label entry may use besides the general ones: a misspelt "txet" is
// reported as an unknown field.
struct Label : ComponentOf<Label, Behaviour> {
    std::string text;
    int fontSize = 14;
    glm::vec4 color{1.0f};
    void ReadFields(ComponentFields& f) override {
        text = f.String("text", text);
        fontSize = f.Int("fontSize", fontSize);
        color = f.Vec4("color", color);
    }
};

class Templates : public ::testing::Test {
protected:
    // SetUp runs before each test, so one process may register the same kind several times.
    void SetUp() override { ComponentRegistry::Register<Label>("Label"); }
};

TEST_F(Templates, ReadsObjectsTransformsComponentsAndChildren) {
    auto root = ReadTemplate(R"({
        "name": "Panel",
        "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10], "pivot": [0, 1]},
        "components": [{"kind": "Label", "text": "Hi", "fontSize": 20, "enabled": false}],
        "children": [
            {"name": "@Title", "active": false, "transform": {"position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 2]}},
            {"name": "Icon"}
        ]
    })", "UI/Panel.prefab");
    EXPECT_EQ(root->Name(), "Panel");
    // A template that has been read belongs to no scene; the returned pointer holds the tree.
    EXPECT_EQ(root->GetScene(), nullptr);
    auto* rect = root->GetRectTransform();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(rect->Pivot(), glm::vec2(0, 1));
    auto* label = root->GetComponent<Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Hi");
    EXPECT_EQ(label->fontSize, 20);
    // Label::ReadFields never asks for "enabled", yet the value has to arrive at the component.
    EXPECT_FALSE(label->Enabled());
    ASSERT_EQ(root->ChildCount(), 2);
    auto* title = root->GetChild(0);
    EXPECT_EQ(title->Name(), "@Title");
    EXPECT_FALSE(title->ActiveSelf());
    // This child was given "transform", so it has no rect transform, unlike its parent.
    EXPECT_EQ(title->GetRectTransform(), nullptr);
    EXPECT_EQ(title->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // Only the angle gets a tolerance; position and scale must come through exactly.
    EXPECT_NEAR(title->GetTransform().LocalEulerAngles().z, 90, 1e-3);
    EXPECT_EQ(title->GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(root->GetChild(1)->Name(), "Icon");

    // The ends of the ranges are values like any other.
    auto edges = ReadTemplate(R"({"name": "E", "components": [{"kind": "Label", "fontSize": -2147483648}],
        "transform": {"scale": [3.4e38, 1, 1]}})", "UI/E.prefab");
    // The lowest 32-bit value is accepted here; the next test refuses the number one below it.
    EXPECT_EQ(edges->GetComponent<Label>()->fontSize, INT32_MIN);
    EXPECT_FLOAT_EQ(edges->GetTransform().LocalScale().x, 3.4e38f);
}

// Whole messages are compared, so the format of the place is fixed: root name, then .children[i]
// with the child's name, then .components[i]. The kind follows in brackets only once it is known,
// which is why 'Imgae' has none. The fontSize 4294967316 is 2^32 + 20, so cutting it to 32 bits
// would quietly give 20.
TEST_F(Templates, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"name": "P", "components": [{"kind": "Imgae"}]})",
         "template 'UI/P.prefab': 'P'.components[0]: unknown component kind 'Imgae'"},
        {R"({"name": "P", "children": [{"name": "A", "components": [{"kind": "Label", "txet": "x"}]}]})",
         "template 'UI/P.prefab': 'P'.children[0] 'A'.components[0] (Label): unknown field \"txet\""},
        {R"({"name": "P", "components": [{"kind": "Label", "color": [1, 2]}]})",
         "template 'UI/P.prefab': 'P'.components[0] (Label): field 'color' must be an array of 4 numbers"},
        {R"({"name": "P", "transform": {"position": "here"}})",
         "template 'UI/P.prefab': 'P'.transform: field 'position' must be an array of 3 numbers"},
        {R"({"name": "P", "components": [{"kind": "Label", "fontSize": 4294967316}]})",
         "template 'UI/P.prefab': 'P'.components[0] (Label): field 'fontSize' must be a 32-bit integer"},
        {R"({"name": "P", "components": [{"kind": "Label", "fontSize": -2147483649}]})",
         "template 'UI/P.prefab': 'P'.components[0] (Label): field 'fontSize' must be a 32-bit integer"},
        {R"({"name": "P", "components": [{"kind": "Label", "fontSize": 12.5}]})",
         "template 'UI/P.prefab': 'P'.components[0] (Label): field 'fontSize' must be a 32-bit integer"},
        {R"({"name": "P", "transform": {"scale": [1, 1e300, 1]}})",
         "template 'UI/P.prefab': 'P'.transform: field 'scale' must be an array of 3 numbers within float range"},
        {R"({"name": "P", "colour": 1})", "template 'UI/P.prefab': 'P': unknown entry \"colour\""},
        {R"({"active": true})", "template 'UI/P.prefab': \"name\" must be a string"},
        {R"({"name": "P", "components": [{"kind": "Transform"}]})",
         "template 'UI/P.prefab': 'P'.components[0]: component kind 'Transform' cannot be listed; use the object's own entry"},
        {R"({"name": "P", "transform": {}, "rectTransform": {}})",
         "template 'UI/P.prefab': 'P': give \"transform\" or \"rectTransform\", not both"},
    };
    for (const auto& c : cases) {
        try {
            ReadTemplate(c.json, "UI/P.prefab");
            // Reached only when nothing was thrown. It does not stop the loop, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const TemplateError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Nesting as deep as the limit reads; one level more is refused by name, not by a crash,
// however deep the file goes.
TEST_F(Templates, NestingBeyondTheDepthLimitIsATemplateError) {
    // Builds a chain of objects with one child each around a leaf: levels = 2 gives n, n, leaf, so
    // there is always one object more than there are levels.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf"})";
        for (int i = 0; i < levels; ++i) text += "]}";
        return text;
    };
    auto deepest = ReadTemplate(nested(MAX_TEMPLATE_DEPTH), "UI/Deep.prefab");
    int depth = 0;
    // Counts the steps from parent to first child, which equals the levels asked for and not the
    // number of objects.
    for (SceneObject* o = deepest.get(); o->ChildCount() > 0; o = o->GetChild(0)) ++depth;
    EXPECT_EQ(depth, MAX_TEMPLATE_DEPTH);
    for (int levels : {MAX_TEMPLATE_DEPTH + 1, 10'000}) {
        try {
            ReadTemplate(nested(levels), "UI/Deep.prefab");
            ADD_FAILURE() << "accepted " << levels << " levels";
        } catch (const TemplateError& e) {
            std::string message = e.what();
            // rfind with position 0 tests for a prefix. The full path grows with the nesting, so
            // only its start is compared and printed.
            EXPECT_EQ(message.rfind("template 'UI/Deep.prefab': 'n'.children[0] 'n'", 0), 0u) << message.substr(0, 80);
            // The 100 is written out here, not taken from MAX_TEMPLATE_DEPTH.
            EXPECT_NE(message.find("objects nest deeper than 100 levels"), std::string::npos) << levels;
        }
    }
}

TEST_F(Templates, MalformedJsonIsATemplateError) {
    // A number no type can hold is malformed too, not an error of another kind.
    for (const char* text : {"{\"name\": ", R"({"name": "P", "transform": {"scale": [1e99999, 1, 1]}})"}) {
        try {
            ReadTemplate(text, "broken.prefab");
            ADD_FAILURE() << "accepted " << text;
        } catch (const TemplateError& e) {
            // Only the start of the message is fixed; what follows "malformed JSON" is left open.
            EXPECT_EQ(std::string(e.what()).rfind("template 'broken.prefab': malformed JSON", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace slidekit::platform
