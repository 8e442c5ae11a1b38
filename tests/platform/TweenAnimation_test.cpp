/*
 * Runs TweenAnimation components the way a scene does: a template is read, a copy is placed, and
 * the host advances frame by frame while the animated property is sampled. SceneManager and
 * TweenEngine are shared by the whole process, so the fixture resets both before and after each
 * test. The expected values follow from 60 frames per second, which makes 0.25 seconds 15 frames.
 * The last test only reads templates and checks the messages for bad fields.
 */
#include "platform/tween/TweenAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateReader.h"
#include "platform/tween/TweenEngine.h"

namespace slidekit::platform {
namespace {

class TweenAnimationTest : public ::testing::Test {
protected:
    TweenAnimationTest() {
        SceneManager::Instance().Reset();
        TweenEngine::Instance().Reset();
    }
    // The host is a member, so it is still alive while this body resets the engine and the scene.
    ~TweenAnimationTest() override {
        TweenEngine::Instance().Reset();
        SceneManager::Instance().Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host.RunFrame();
    }
    // A copy of the template, placed in the scene.
    static SceneObject& Place(const std::string& json) {
        // The original dies when this function returns; the reference handed out is to the copy.
        auto original = ReadTemplate(json, "UI/Anim.prefab");
        return *SceneObject::Instantiate(*original);
    }

    EngineHost host;
};

TEST_F(TweenAnimationTest, ATemplatePlacesItAndItPlaysFromTheFirstFrameWithItsDelayAndLoops) {
    SceneObject& object = Place(R"({"name": "Hint", "transform": {"position": [0, 10, 0]},
        "components": [{"kind": "TweenAnimation", "property": "localMove", "to": [0, 40, 0], "duration": 0.5,
                        "delay": 0.25, "ease": "Linear", "loops": 2}]})");
    auto* animation = object.GetComponent<TweenAnimation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetSettings().loops, 2);
    EXPECT_EQ(animation->KindName(), "TweenAnimation");
    Frames(15);  // started in the first frame, before that frame's tween update: the delay is over
    EXPECT_NEAR(object.GetTransform().LocalPosition().y, 10.0f, 1e-4f);
    // 15 of the 30 frames of movement are done: 10 + 30 * 0.5 = 25.
    Frames(15);  // half way
    EXPECT_NEAR(object.GetTransform().LocalPosition().y, 25.0f, 1e-3f);
    // 29 of 30 frames: 10 + 30 * 29 / 30 = 39, one frame before the loop ends.
    Frames(14);
    EXPECT_NEAR(object.GetTransform().LocalPosition().y, 39.0f, 1e-3f);
    Frames(1);  // the first loop ends; the second starts over, delay included
    EXPECT_NEAR(object.GetTransform().LocalPosition().y, 10.0f, 1e-3f);
    // This uses up the second loop's delay, so the object is still at its start value.
    Frames(15);
    EXPECT_NEAR(object.GetTransform().LocalPosition().y, 10.0f, 1e-3f);
    EXPECT_TRUE(animation->CurrentTween()->IsActive());
    // Frame 90 is the end of two loops of 15 + 30 frames; the object stays at the target.
    Frames(30);
    EXPECT_NEAR(object.GetTransform().LocalPosition().y, 40.0f, 1e-3f);
    EXPECT_FALSE(animation->CurrentTween()->IsActive());
}

TEST_F(TweenAnimationTest, RestartKillsWithoutCompletingAndPlaysAgainFromTheStartValue) {
    SceneObject& object = Place(R"({"name": "Badge", "components": [{"kind": "TweenAnimation", "property": "scale",
        "to": [3, 3, 3], "duration": 1, "ease": "Linear", "loops": -1}]})");
    auto* animation = object.GetComponent<TweenAnimation>();
    Frames(30);
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 2.0f, 1e-3f);
    int completions = 0;
    animation->CurrentTween()->SetOnComplete([&] { ++completions; });
    // Holds on to the first tween, since CurrentTween gives another one after Restart.
    auto first = animation->CurrentTween();
    animation->Restart();
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(completions, 0);
    // Back to the scale before the first play. Had the new tween started from the 2.0 reached so
    // far, 15 frames would give 2.25 and not the 1.5 expected below.
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 1.0f, 1e-5f);
    Frames(15);
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 1.5f, 1e-3f);
    // The killed tween no longer counts.
    EXPECT_EQ(TweenEngine::Instance().ActiveCount(), 1);
}

TEST_F(TweenAnimationTest, WithoutAutoPlayItWaitsAndTheTweenEndsWithTheComponent) {
    SceneObject& object = Place(R"({"name": "Still", "rectTransform": {"sizeDelta": [10, 10]},
        "components": [{"kind": "TweenAnimation", "property": "sizeDelta", "to": [50, 30, 0], "duration": 0.5,
                        "ease": "Linear", "snapping": true, "autoPlay": false}]})");
    auto* animation = object.GetComponent<TweenAnimation>();
    Frames(10);
    EXPECT_EQ(animation->CurrentTween(), nullptr);
    animation->Restart();  // plays an animation never played
    Frames(15);
    // Half way from (10, 10) to (50, 30); the third number of "to" has no place in a size.
    EXPECT_EQ(object.GetRectTransform()->SizeDelta(), glm::vec2(30, 20));
    // Only the component is destroyed, not its object, and its running tween must go with it.
    SceneObject::DestroyImmediate(animation);
    EXPECT_EQ(TweenEngine::Instance().ActiveCount(), 0);
}

TEST_F(TweenAnimationTest, BadFieldsAreTemplateErrorsNamingTheField) {
    struct Case {
        std::string fields, message;
    } cases[] = {
        {R"("property": "wobble")", "field 'property' must be one of \"localMove\", \"move\", \"scale\", \"localRotate\", \"rotate\", \"sizeDelta\", got \"wobble\""},
        {R"("ease": "outQuad")", "field 'ease' must name an easing curve (\"Linear\", \"OutQuad\", ...), got \"outQuad\""},
        {R"("rotateMode": 4)", "field 'rotateMode' must be 0, 1, 2 or 3, got 4"},
        {R"("speed": 4)", "unknown field"},
    };
    for (const auto& c : cases) {
        try {
            ReadTemplate(R"({"name": "A", "components": [{"kind": "TweenAnimation", )" + c.fields + "}]}", "UI/A.prefab");
            ADD_FAILURE() << c.fields;
        } catch (const TemplateError& e) {
            // Searches for a part of the message, so the file and place before it are not checked
            // here. "outQuad" being refused shows that ease names are case-sensitive.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace slidekit::platform
