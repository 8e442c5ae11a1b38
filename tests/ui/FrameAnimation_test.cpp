// The flip-book over simulated real time: which sprite each frame shows.
#include "ui/FrameAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/async/AsyncScheduler.h"
#include "platform/scene/Transform.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

using platform::Image;
using platform::SceneObject;

class FrameAnimationTest : public ::testing::Test {
protected:
    // A flip-book over `count` sprites "s0", "s1", ...; the object is made
    // inactive so the settings are in place before its creation.
    FrameAnimation& Book(int count, float intervals, bool loop = true, bool playOnAwake = true) {
        auto& object = testing::UiScene::Rect(scene.Canvas(), "Book", {100, 100}, {50, 50});
        object.SetActive(false);
        auto* book = object.AddComponent<FrameAnimation>();
        for (int i = 0; i < count; ++i) {
            auto sprite = std::make_shared<platform::Sprite>();
            sprite->SetName("s" + std::to_string(i));
            book->spriteList.emplace_back().Set(sprite);
        }
        book->intervals = intervals;
        book->loop = loop;
        book->playOnAwake = playOnAwake;
        object.SetActive(true);
        return *book;
    }
    // The sprite shown after each of `frames` frames ("" for none); [0] is before the first frame.
    std::vector<std::string> Shown(FrameAnimation& book, int frames) {
        auto* image = book.GetSceneObject()->GetComponent<Image>();
        std::vector<std::string> shown{image->sprite.Name()};
        for (int i = 0; i < frames; ++i) {
            scene.Frames(1);
            shown.push_back(image->sprite.Name());
        }
        return shown;
    }
    // Frame numbers at which the shown sprite changed, and the sprite it changed to.
    static std::vector<std::pair<int, std::string>> Changes(const std::vector<std::string>& shown) {
        std::vector<std::pair<int, std::string>> changes;
        for (std::size_t i = 1; i < shown.size(); ++i)
            if (shown[i] != shown[i - 1]) changes.emplace_back(static_cast<int>(i), shown[i]);
        return changes;
    }

    testing::UiScene scene;
    core::AsyncScheduler scheduler{scene.host};
};

TEST_F(FrameAnimationTest, ThreeSpritesAtATenthOfASecondCycleEveryThreeTenths) {
    FrameAnimation& book = Book(3, 0.1f);
    auto shown = Shown(book, 120);  // two seconds at 60 frames a second
    EXPECT_EQ(shown[0], "s0") << "the first sprite is shown at creation";
    auto changes = Changes(shown);
    ASSERT_GE(changes.size(), 18u);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].second, "s" + std::to_string((i + 1) % 3)) << "change " << i;
        // Each sprite stays 0.1 s: six frames, or seven when the sum of frame
        // lengths falls just short of it.
        int previous = i == 0 ? 0 : changes[i - 1].first;
        int held = changes[i].first - previous;
        EXPECT_TRUE(held == 6 || held == 7) << "change " << i << " after " << held << " frames";
    }
    // A whole cycle of three sprites takes 0.3 s: 18 to 21 frames.
    for (std::size_t i = 3; i < changes.size(); ++i) {
        int cycle = changes[i].first - changes[i - 3].first;
        EXPECT_TRUE(cycle >= 18 && cycle <= 21) << cycle;
    }
}

TEST_F(FrameAnimationTest, SettingsDecideWhatPlays) {
    struct Case {
        const char* what;
        int sprites;
        float intervals;
        bool loop, playOnAwake;
        std::vector<std::string> firstFrames;  // shown before the first frame and after each of the next ones
    };
    const Case cases[] = {
        {"a delay under a millisecond waits one frame", 2, 0.0004f, true, true, {"s0", "s1", "s0", "s1", "s0"}},
        {"a zero delay too", 3, 0.0f, true, true, {"s0", "s1", "s2", "s0", "s1"}},
        {"without loop it stops on the last", 2, 0.0f, false, true, {"s0", "s1", "s1", "s1", "s1"}},
        {"without playOnAwake nothing plays", 2, 0.0f, true, false, {"", "", "", "", ""}},
        {"an empty list plays nothing", 0, 0.0f, true, true, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        FrameAnimation& book = Book(c.sprites, c.intervals, c.loop, c.playOnAwake);
        EXPECT_EQ(Shown(book, 4), c.firstFrames) << c.what;
        SceneObject::DestroyImmediate(book.GetSceneObject());
    }
}

TEST_F(FrameAnimationTest, PlaybackStopsWithTheImageAndWithTheComponent) {
    FrameAnimation& first = Book(2, 0.0f);
    auto* image = first.GetSceneObject()->GetComponent<Image>();
    SceneObject::DestroyImmediate(image);
    scene.Frames(3);  // the sanitizers see a use of the gone image

    FrameAnimation& second = Book(2, 0.0f);
    auto* shown = second.GetSceneObject()->GetComponent<Image>();
    scene.Frames(1);
    ASSERT_EQ(shown->sprite.Name(), "s1");
    SceneObject::DestroyImmediate(&second);
    scene.Frames(3);
    EXPECT_EQ(shown->sprite.Name(), "s1");
}

TEST_F(FrameAnimationTest, ACopyPlaysOnItsOwnImage) {
    FrameAnimation& original = Book(3, 0.0f);
    scene.Frames(1);
    auto copy = SceneObject::Instantiate(*original.GetSceneObject(), original.GetSceneObject()->Parent());
    auto* copied = copy->GetComponent<Image>();
    EXPECT_EQ(copied->sprite.Name(), "s0") << "a copy starts from the first sprite";
    scene.Frames(1);
    EXPECT_EQ(copied->sprite.Name(), "s1");
    EXPECT_EQ(original.GetSceneObject()->GetComponent<Image>()->sprite.Name(), "s2");
}

}  // namespace
}  // namespace slidekit::ui
