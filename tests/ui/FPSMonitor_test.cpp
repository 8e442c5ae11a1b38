// The frame counter's label, frame by frame over simulated time.
#include "ui/FPSMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

using platform::ImmediateGui;

TEST(FPSMonitor, TheLabelTextKeepsItsTagsAndTrailingSpace) {
    struct Case {
        float fps;
        const char* text;
    };
    const Case cases[] = {
        {60, "<color=white>FPS : 60</color> "},
        {0, "<color=white>FPS : 0</color> "},
        {1234, "<color=white>FPS : 1234</color> "},
    };
    for (const Case& c : cases) EXPECT_EQ(FPSMonitor::LabelText(c.fps), c.text);
}

TEST(FPSMonitor, TheFirstReadingCountsEveryFrameSinceStartThenEachSecondsFrames) {
    testing::UiScene scene;
    scene.Frames(100);  // the game ran before the counter appeared
    auto object = platform::SceneObject::Create("Counter");
    auto* monitor = object->AddComponent<FPSMonitor>();
    monitor->Visible = true;

    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) {
        scene.Frames(1);
        const auto& labels = ImmediateGui::Instance().Labels();
        ASSERT_EQ(labels.size(), 1u) << "frame " << i;
        EXPECT_EQ(labels[0].fontSize, 24);
        texts.push_back(labels[0].text);
    }
    // Readings change once a second: 0 until the first, then the count since the
    // game began (about 160), then 60 a second (61 when the frames' sum falls short).
    std::vector<std::string> readings{texts[0]};
    for (const auto& t : texts)
        if (t != readings.back()) readings.push_back(t);
    ASSERT_GE(readings.size(), 3u);
    EXPECT_EQ(readings[0], FPSMonitor::LabelText(0));
    auto reading = [](const std::string& text) { return std::stof(text.substr(text.find(": ") + 2)); };
    float sinceStart = reading(readings[1]);
    EXPECT_GE(sinceStart, 160.0f);
    EXPECT_LE(sinceStart, 162.0f);
    float perSecond = reading(readings[2]);
    EXPECT_TRUE(perSecond == 60.0f || perSecond == 61.0f) << perSecond;
    // The first reading comes one second after the start: about frame 60 of the 200.
    auto firstChange = std::find(texts.begin(), texts.end(), readings[1]) - texts.begin();
    EXPECT_GE(firstChange, 59);
    EXPECT_LE(firstChange, 61);
}

TEST(FPSMonitor, HiddenItDrawsNothing) {
    testing::UiScene scene;
    auto object = platform::SceneObject::Create("Counter");
    auto* monitor = object->AddComponent<FPSMonitor>();
    scene.Frames(90);
    EXPECT_TRUE(ImmediateGui::Instance().Labels().empty());
    EXPECT_EQ(monitor->FPS, 0.0f) << "no reading while hidden";
    monitor->Visible = true;
    scene.Frames(1);
    ASSERT_EQ(ImmediateGui::Instance().Labels().size(), 1u);
    EXPECT_EQ(monitor->FPS, 91.0f) << "shown after its time, it reads at once";
}

}  // namespace
}  // namespace slidekit::ui
