// 3D objects placed and sized over UI rectangles, by call and by UI3DBehaviour.
#include "ui/UI3DUtility.h"

#include <gtest/gtest.h>

#include "platform/scene/Transform.h"
#include "platform/ui/Camera.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"
#include "ui/UI3DBehaviour.h"

namespace slidekit::ui {
namespace {

using platform::Camera;
using platform::SceneObject;

constexpr float SCREEN_W = 1080, SCREEN_H = 1920;

// UI3DUtility remembers the canvas size between calls, so it is reset on both sides of a test; a
// size kept from one test would otherwise scale the objects of the next. The scene member is built
// before the constructor body runs, so the screen size is set with the scene already in place.
class UI3DUtilityTest : public ::testing::Test {
protected:
    UI3DUtilityTest() {
        platform::Screen().width = static_cast<int>(SCREEN_W);
        platform::Screen().height = static_cast<int>(SCREEN_H);
        UI3DUtility::Reset();
    }
    ~UI3DUtilityTest() override { UI3DUtility::Reset(); }

    // The camera stands away from the origin so that a placement that ignores its x and y misses
    // the expected point. The orthographic size is half the view's height, so 6 gives a view 12
    // units high at any distance.
    Camera& MainCamera(bool orthographic) {
        auto object = SceneObject::Create("Main Camera");
        object->GetTransform().SetPosition({3.0f, -2.0f, -1.0f});
        auto* camera = object->AddComponent<Camera>();
        camera->isMain = true;
        camera->orthographic = orthographic;
        camera->orthographicSize = 6.0f;
        return *camera;
    }
    SceneObject& Cube() {
        auto object = SceneObject::Create("Cube");
        object->GetTransform().SetPosition({7.0f, 7.0f, 7.0f});
        return *object;
    }

    testing::UiScene scene;
};

TEST_F(UI3DUtilityTest, TheObjectCoversTheRectangleAtTheDistanceFromTheCamera) {
    scene.Canvas();
    struct Case {
        bool orthographic;
        bool fromScreenCorner;
        float x, y, width, height;
        int distance;
        float screenX, screenY;  // where the rectangle's centre is on the screen
    };
    // Without fromScreenCorner, x and y count from the canvas centre: -300 and 500 become 540 -
    // 300 = 240 and 960 + 500 = 1460. With it they already are the screen position.
    const Case cases[] = {
        {true, false, 0, 0, 192, 96, 10, 540, 960},
        {true, false, -300, 500, 100, 300, 10, 240, 1460},
        {true, true, 100, 200, 50, 50, 4, 100, 200},
        {false, false, 250, -400, 200, 100, 20, 790, 560},
        {false, true, 0, 0, 60, 60, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rectangle at " << c.x << ", " << c.y);
        Camera& camera = MainCamera(c.orthographic);
        SceneObject& cube = Cube();
        if (c.fromScreenCorner)
            UI3DUtility::Set3DPositionWithScreenPosition(cube, c.x, c.y, c.width, c.height, c.distance);
        else
            UI3DUtility::Set3DPosition(cube, c.x, c.y, c.width, c.height, c.distance);

        // The scale is measured at this distance because a perspective camera covers more world
        // per pixel the farther away the plane is. For the orthographic camera it is 12 / 1920 =
        // 0.00625, so the first rectangle, 192 by 96, gives a scale of 1.2 by 0.6.
        auto d = static_cast<float>(c.distance);
        // World units per pixel at the distance, from the engine's own mapping.
        float k = (camera.ScreenToWorldPoint({0, SCREEN_H, d}).y - camera.ScreenToWorldPoint({0, 0, d}).y) / SCREEN_H;
        glm::vec3 centre = camera.ScreenToWorldPoint({c.screenX, c.screenY, d});
        glm::vec3 position = cube.GetTransform().Position();
        EXPECT_NEAR(position.x, centre.x, 1e-4f);
        EXPECT_NEAR(position.y, centre.y, 1e-4f);
        // The centre comes forward by half the object's depth, which equals its scaled width. The
        // first case gives 10 - 0.6 = 9.4; counting from the camera's z of -1 would give 8.4.
        EXPECT_NEAR(position.z, d - k * c.width * 0.5f, 1e-4f) << "the distance from the camera at 0, not the camera's z";
        glm::vec3 scale = cube.GetTransform().LocalScale();
        EXPECT_NEAR(scale.x, k * c.width, 1e-5f);
        EXPECT_NEAR(scale.y, k * c.height, 1e-5f);
        EXPECT_NEAR(scale.z, k * c.width, 1e-5f);
        // Both go at once, so the next case does not start with two main cameras.
        SceneObject::DestroyImmediate(camera.GetSceneObject());
        SceneObject::DestroyImmediate(&cube);
    }
}

TEST_F(UI3DUtilityTest, TheCanvasSizeIsTakenOnceAndKept) {
    // The zero is not kept: the next call, with a canvas but no Reset in between, already returns
    // the real size.
    EXPECT_EQ(UI3DUtility::CanvasWithHeight(), glm::vec2(0.0f)) << "no canvas yet";
    auto& canvas = scene.Canvas();
    EXPECT_EQ(UI3DUtility::CanvasWithHeight(), glm::vec2(SCREEN_W, SCREEN_H));
    platform::Screen().width = 720;
    platform::Screen().height = 1280;
    // Shows that the canvas itself has changed, so the old size in the next check has to come from
    // the stored value.
    ASSERT_EQ(canvas.GetRectTransform()->GetRect().width, 720.0f) << "the overlay canvas follows the screen";
    EXPECT_EQ(UI3DUtility::CanvasWithHeight(), glm::vec2(SCREEN_W, SCREEN_H));
    UI3DUtility::Reset();
    EXPECT_EQ(UI3DUtility::CanvasWithHeight(), glm::vec2(720, 1280));
}

TEST_F(UI3DUtilityTest, WithoutACanvasOrACameraTheObjectStaysAsItWas) {
    testing::LogCapture log;
    SceneObject& cube = Cube();
    MainCamera(true);
    UI3DUtility::Set3DPosition(cube, 0, 0, 100, 100, 10);
    EXPECT_TRUE(log->Contains("UI3DUtility.Set3DPosition: 'Cube' stays where it is: no canvas with a height to measure against"));

    UI3DUtility::Reset();
    auto& zeroHigh = scene.Canvas("Flat");
    zeroHigh.GetRectTransform()->SetSizeDelta({100, 0});
    zeroHigh.GetRectTransform()->SetAnchorMin({0, 0});
    zeroHigh.GetRectTransform()->SetAnchorMax({0, 0});
    // The second call has neither a main camera nor a canvas that was given any height; its
    // message must name the camera.
    SceneObject::DestroyImmediate(Camera::Main()->GetSceneObject());
    UI3DUtility::Set3DPositionWithScreenPosition(cube, 0, 0, 100, 100, 10);
    EXPECT_TRUE(log->Contains("UI3DUtility.Set3DPositionWithScreenPosition: 'Cube' stays where it is: no main camera"));
    EXPECT_EQ(cube.GetTransform().Position(), glm::vec3(7.0f));
    EXPECT_EQ(cube.GetTransform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(UI3DUtilityTest, ABehaviourKeepsItsChildOverItsRectangleEveryFrame) {
    auto& canvas = scene.Canvas();
    Camera& camera = MainCamera(true);
    // This camera is not the main one. The behaviour needs an object of this name, but the
    // expected positions are still taken from the main camera.
    SceneObject::Create("UICamera")->AddComponent<Camera>();
    auto& slot = testing::UiScene::Rect(canvas, "Slot", {300, 400}, {120, 80}, false);
    auto child = SceneObject::CreateDetached("Model");
    child->SetParent(&slot, false);
    slot.AddComponent<UI3DBehaviour>();

    scene.Frames(1);
    // Reads the child's position afresh at each call. The depth of 10 does not affect x and y
    // under an orthographic camera, and z is not checked here.
    auto expectOver = [&](glm::vec2 screen) {
        glm::vec3 centre = camera.ScreenToWorldPoint({screen.x, screen.y, 10.0f});
        glm::vec3 position = child->GetTransform().Position();
        EXPECT_NEAR(position.x, centre.x, 1e-4f);
        EXPECT_NEAR(position.y, centre.y, 1e-4f);
    };
    // Local position from the canvas centre: the rectangle's centre on the screen.
    expectOver({300, 400});
    float k = 12.0f / SCREEN_H;
    EXPECT_NEAR(child->GetTransform().LocalScale().x, k * 120, 1e-5f);
    EXPECT_NEAR(child->GetTransform().LocalScale().y, k * 80, 1e-5f);

    // Moving the rectangle after the first frame catches a behaviour that places its child only
    // once.
    slot.GetRectTransform()->SetAnchoredPosition({900, 1500});
    scene.Frames(1);
    expectOver({900, 1500});
}

TEST_F(UI3DUtilityTest, ABehaviourWithoutUICameraOrChildSaysSoAndMovesNothing) {
    auto& canvas = scene.Canvas();
    MainCamera(true);
    testing::LogCapture log;
    auto& slot = testing::UiScene::Rect(canvas, "Slot", {300, 400}, {120, 80}, false);
    auto child = SceneObject::CreateDetached("Model");
    child->SetParent(&slot, false);
    child->GetTransform().SetLocalPosition({1, 2, 3});
    slot.AddComponent<UI3DBehaviour>();
    auto& empty = testing::UiScene::Rect(canvas, "Empty", {300, 400}, {120, 80}, false);
    // Created after the behaviour on 'Slot' but before the frames run, so the message for 'Slot'
    // has to come from a lookup made when the behaviour was added. The child staying put for two
    // frames shows that the object's later arrival changes nothing.
    SceneObject::Create("UICamera");
    empty.AddComponent<UI3DBehaviour>();
    scene.Frames(2);

    EXPECT_TRUE(log->Contains("UI3DBehaviour on 'Slot': no object named UICamera in the scene"));
    EXPECT_TRUE(log->Contains("UI3DBehaviour on 'Empty': no child to place over the rectangle"));
    EXPECT_EQ(child->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(child->GetTransform().LocalScale(), glm::vec3(1));
}

}  // namespace
}  // namespace slidekit::ui
