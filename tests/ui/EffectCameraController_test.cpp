// The effect camera made to see one world unit per screen pixel.
#include "ui/EffectCameraController.h"

#include <gtest/gtest.h>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

using platform::Camera;
using platform::SceneObject;

TEST(EffectCameraController, AtItsStartTheCameraCentresOnTheScreenWithHalfItsHeightAsSize) {
    struct Case {
        int width, height;
        float size;  // half the height, in whole pixels
    };
    const Case cases[] = {{1080, 1920, 960}, {641, 1081, 540}};
    for (const Case& c : cases) {
        testing::UiScene scene;
        platform::Screen().width = c.width;
        platform::Screen().height = c.height;
        auto object = SceneObject::Create("Effect Camera");
        object->GetTransform().SetLocalPosition({1, 2, -30});
        auto* camera = object->AddComponent<Camera>();
        auto* controller = object->AddComponent<EffectCameraController>();
        EXPECT_EQ(controller->EffectCamera(), camera);
        // The size at creation counts, not a later one.
        platform::Screen().width = 10;
        platform::Screen().height = 10;
        scene.Frames(1);
        EXPECT_EQ(object->GetTransform().LocalPosition(), glm::vec3(c.width * 0.5f, c.height * 0.5f, -30));
        EXPECT_EQ(camera->orthographicSize, c.size);
        // One unit a pixel: the screen's corners are the world's (0, 0) and (width, height).
        platform::Screen().width = c.width;
        platform::Screen().height = c.height;
        glm::vec3 corner = camera->ScreenToWorldPoint({static_cast<float>(c.width), static_cast<float>(c.height), 30});
        EXPECT_NEAR(corner.x, static_cast<float>(c.width), 1.0f);
        EXPECT_NEAR(corner.y, 2.0f * c.size + (c.height % 2) * 0.5f, 0.01f);
    }
}

TEST(EffectCameraController, WithoutACameraItSaysSo) {
    testing::UiScene scene;
    testing::LogCapture log;
    auto object = SceneObject::Create("Plain");
    object->AddComponent<EffectCameraController>();
    scene.Frames(1);
    EXPECT_TRUE(log->Contains("EffectCameraController on 'Plain': no Camera on the object"));
    EXPECT_EQ(object->GetTransform().LocalPosition(), glm::vec3(0));
}

}  // namespace
}  // namespace slidekit::ui
