// The developer's jump check: driven by key presses from an input timeline.
#include "ui/Test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/EventSystem.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

// Highest local y over `frames` frames, and the y after them.
struct Path {
    float peak;
    float last;
};

Path Follow(testing::UiScene& scene, const platform::SceneObject& object, int frames) {
    Path path{-1e9f, 0.0f};
    for (int i = 0; i < frames; ++i) {
        scene.Frames(1);
        path.last = object.GetTransform().LocalPosition().y;
        path.peak = std::max(path.peak, path.last);
    }
    return path;
}

TEST(TestBehaviour, PressingPJumpsTheObjectUpAndBackOnce) {
    testing::UiScene scene;
    auto object = platform::SceneObject::Create("Jumper");
    object->GetTransform().SetLocalPosition({5, 20, 0});
    object->AddComponent<ui::Test>();

    scene.Drive("1 key Space\n2 key 7", 30);
    EXPECT_EQ(object->GetTransform().LocalPosition(), glm::vec3(5, 20, 0)) << "other keys do nothing";

    scene.Drive("1 key P");
    // 0.2 s up (12 frames at 60 a second), then 1 s down.
    Path rise = Follow(scene, *object, 11);
    EXPECT_NEAR(rise.last, 120.0f, 1.0f);
    Path fall = Follow(scene, *object, 62);
    EXPECT_NEAR(fall.peak, 120.0f, 1.0f);
    EXPECT_EQ(fall.last, 20.0f);
    EXPECT_EQ(object->GetTransform().LocalPosition().x, 5.0f);

    // A press during a jump does not start another from higher up.
    scene.Drive("1 key P");
    scene.Frames(4);
    scene.Drive("1 key P");
    Path again = Follow(scene, *object, 90);
    EXPECT_NEAR(again.peak, 120.0f, 1.0f);
    EXPECT_EQ(again.last, 20.0f);
}

TEST(TestBehaviour, AKeyIsDownOnlyInTheFrameOfItsPress) {
    testing::UiScene scene;
    auto& events = platform::EventSystem::Instance();
    scene.Drive("1 key P");
    EXPECT_TRUE(events.GetKeyDown("P"));
    EXPECT_FALSE(events.GetKeyDown("p"));
    scene.Frames(1);
    EXPECT_FALSE(events.GetKeyDown("P"));
}

}  // namespace
}  // namespace slidekit::ui
