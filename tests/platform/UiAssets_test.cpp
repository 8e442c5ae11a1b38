// What UI components show, loaded by name through the store: pictures, fonts,
// animation clips, controllers, videos and render textures, and the
// components that play them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/scene/TemplateReader.h"
#include "platform/store/ResourceStore.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AssetRef.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ImmediateGui.h"
#include "support/LogCapture.h"
#include "support/PngBytes.h"
#include "support/TempDir.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

// A picture of one colour, `red` in its red channel.
std::string Png(int width, int height, std::uint8_t red) { return testing::PngBytes(width, height, {red, 0xff, 0xff, 0xff}); }

// Looks for a part of a message, so the checks do not depend on whatever else the logger puts
// around it.
bool Logged(testing::LogCapture& log, const std::string& part) {
    for (auto& m : log->Messages())
        if (m.find(part) != std::string::npos) return true;
    return false;
}

// Gives each test an empty asset folder, a store that reads from it and a scene to run. Tests
// write files into the folder, set names on components, and the asset fields then load through the
// resolver installed here.
class UiAssets : public ::testing::Test {
protected:
    UiAssets() : store(game.Path().string()) {
        // The resolver is shared by asset fields everywhere, not owned by this fixture, and it
        // captures this fixture's address.
        SetAssetResolver([this](std::string_view name, const AssetType& type) { return store.Load(name, type); });
    }
    // Removed before the members are destroyed, so no asset field can reach a store that is gone.
    ~UiAssets() override { SetAssetResolver(nullptr); }
    // Declared before the store, whose constructor takes its path, and so destroyed after it.
    testing::TempDir game;
    ResourceStore store;
    testing::UiScene ui;
};

TEST_F(UiAssets, ImagesAndRawImagesShowPicturesByName) {
    game.Write("UI/icon.png", Png(4, 2, 200));
    // Names are given without an extension; the type of the field decides what is loaded. Here one
    // file serves as a sprite and as a texture.
    auto root = ReadTemplate(R"({"name": "I", "rectTransform": {}, "components": [
        {"kind": "Image", "sprite": "UI/icon"}, {"kind": "RawImage", "texture": "UI/icon"}]})",
                             "i.prefab");
    auto* sprite = root->GetComponent<Image>()->sprite.Get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 4.0f);
    ASSERT_NE(sprite->texture, nullptr);
    EXPECT_EQ(sprite->texture->pixels[0], 200);
    auto* texture = root->GetComponent<RawImage>()->texture.Get();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->height, 2);
    // Compares addresses, not contents: the sprite's texture and the directly loaded one must be
    // the same object.
    EXPECT_EQ(texture, sprite->texture.get()) << "one picture, loaded once";
}

// Get answers a failed load with null and a log message instead of an exception, and the name
// stays so that it can still be read back.
TEST_F(UiAssets, AMissingOrBrokenAssetLeavesTheFieldEmptyAndTheNameKept) {
    testing::LogCapture log;
    game.Write("UI/broken.png", "not a picture");
    game.Write("Fonts/fake.ttf", "plain text");
    // The length is given explicitly because the TrueType signature starts with a zero byte, which
    // would otherwise end the string at once. What follows is not a real font, so acceptance rests
    // on the signature.
    game.Write("Fonts/Round.ttf", std::string("\0\1\0\0", 4) + "rest of the font");
    game.Write("Fonts/Open.otf", "OTTO and the tables");
    Image image;
    image.sprite.SetName("UI/broken");
    EXPECT_EQ(image.sprite.Get(), nullptr);
    EXPECT_EQ(image.sprite.Name(), "UI/broken");
    EXPECT_TRUE(Logged(log, "asset 'UI/broken': resource 'UI/broken.png': not a readable PNG"));
    image.sprite.SetName("UI/none");
    EXPECT_EQ(image.sprite.Get(), nullptr);
    Text text;
    text.font.SetName("Fonts/fake");
    EXPECT_EQ(text.font.Get(), nullptr);
    EXPECT_TRUE(Logged(log, "asset 'Fonts/fake': resource 'Fonts/fake.ttf': not a TrueType or OpenType font"));
    for (const char* name : {"Fonts/Round", "Fonts/Open"}) {
        // The same field failed to load just before; setting a new name has to discard that result
        // and load afresh.
        text.font.SetName(name);
        ASSERT_NE(text.font.Get(), nullptr) << name;
        EXPECT_GT(text.font.Get()->bytes.size(), 4u);
    }
}

TEST_F(UiAssets, AnAnimationSetsItsKeyframesOnItsObjectAndDescendants) {
    // An empty path means the animated object itself, and Glow is found below it. The clip is
    // longer than the scale curve, whose last key is at 0.5, so holding a value after the last key
    // can be seen.
    game.Write("Anim/Pop.anim", R"({"length": 1, "loop": true, "curves": [
        {"path": "", "property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [2, 2, 1]}]},
        {"path": "Glow", "property": "color", "keys": [{"time": 0, "value": [1, 1, 1, 0]}, {"time": 1, "value": [1, 1, 1, 1]}]},
        {"path": "Glow", "property": "sprite", "keys": [{"time": 0, "sprite": "UI/a"}, {"time": 0.5, "sprite": "UI/b"}]}]})");
    auto& canvas = ui.Canvas();
    auto& star = testing::UiScene::Rect(canvas, "Star", {100, 100}, {50, 50}, false);
    auto& glow = testing::UiScene::Rect(star, "Glow", {0, 0}, {50, 50});
    auto* animation = star.AddComponent<Animation>();
    animation->clip.SetName("Anim/Pop");
    ui.Frames(1);  // starts playing in its first frame, and that frame counts
    ASSERT_TRUE(animation->IsPlaying());
    // At 0.25 s the scale is half way to its key at 0.5, giving 1.5, and alpha is a quarter of the
    // way to 1. Sprites cannot be blended, so the first name holds until the next key. The
    // pictures do not exist; just their names are compared.
    ui.Frames(14);  // a quarter second of simulated frames in all
    EXPECT_NEAR(star.GetTransform().LocalScale().x, 1.5f, 1e-3);
    EXPECT_NEAR(glow.GetComponent<Image>()->color.a, 0.25f, 1e-3);
    EXPECT_EQ(glow.GetComponent<Image>()->sprite.Name(), "UI/a");
    // 45 frames are 0.75 s, past the last scale key and the sprite change.
    ui.Frames(30);
    EXPECT_NEAR(star.GetTransform().LocalScale().x, 2.0f, 1e-3) << "held after the last key";
    EXPECT_EQ(glow.GetComponent<Image>()->sprite.Name(), "UI/b");
    ui.Frames(30);  // 1.25 s: the loop wrapped to 0.25
    EXPECT_NEAR(star.GetTransform().LocalScale().x, 1.5f, 1e-3);
    // An unknown clip is reported by the return value, not by an exception.
    EXPECT_FALSE(animation->Play("Anim/Unknown"));
}

TEST_F(UiAssets, AnAnimatorPlaysItsControllersStates) {
    game.Write("Anim/Idle.anim", R"({"curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}]}]})");
    // The clip states no length; its last key is at one second.
    game.Write("Anim/Jump.anim", R"({"curves": [{"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
        {"time": 1, "value": [0, 60, 0]}]}]})");
    game.Write("Anim/Hero.controller", R"({"defaultState": "Idle", "states": [{"name": "Idle", "clip": "Anim/Idle"},
        {"name": "Jump", "clip": "Anim/Jump"}]})");
    auto hero = SceneObject::Create("Hero");
    auto* animator = hero->AddComponent<Animator>();
    animator->controller.SetName("Anim/Hero");
    // The first frame enters the controller's default state without a call to Play.
    ui.Frames(1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    ASSERT_TRUE(animator->Play("Jump"));
    animator->speed = 2;
    // 15 frames at speed 2 are half a second of clip time, so y is half of 60.
    ui.Frames(15);  // a quarter second at double speed
    EXPECT_NEAR(hero->GetTransform().LocalPosition().y, 30.0f, 1e-2);
    // A refused state leaves the running one in place.
    EXPECT_FALSE(animator->Play("Fly"));
    EXPECT_EQ(animator->CurrentState(), "Jump");
}

// Loading straight from the store throws, unlike a component's asset field, which logs and stays
// empty. Each case therefore catches the exception and checks that it names both the file and the
// reason.
TEST_F(UiAssets, MalformedClipsVideosAndRenderTexturesNameTheirFile) {
    struct Case {
        const char* file;
        const char* text;
        const char* type;  // which asset to ask for
        const char* message;
    } cases[] = {
        {"a.anim", R"({"curves": [{"property": "wobble", "keys": [{"time": 0, "value": [1]}]}]})", "anim",
         "unknown property 'wobble'"},
        {"b.anim", R"({"curves": [{"property": "scale", "keys": [{"time": 0, "value": [1, 1]}]}]})", "anim",
         "a key's value must be an array of 3 numbers"},
        {"c.anim", R"({"curves": [{"property": "scale", "keys": [{"time": 1, "value": [1, 1, 1]}, {"time": 0, "value": [1, 1, 1]}]}]})",
         "anim", "keys must be in ascending time"},
        {"d.anim", R"({"curves": [{"property": "scale", "keys": []}]})", "anim", "a curve needs at least one key"},
        {"e.video", R"({"frameRate": 0, "frames": []})", "video", "frameRate must be above 0"},
        {"f.video", R"({"frames": ["a"]})", "video", "video:"},
        {"g.rendertexture", R"({"width": 0, "height": 4})", "rt", "width and height must be 1 to 16384"},
        {"h.rendertexture", R"({"width": 4, "height": 4, "depth": 8})", "rt", "depth must be 0, 16, 24 or 32"},
    };
    for (auto& c : cases) {
        game.Write(c.file, c.text);
        // The store takes names without an extension, so a.anim is asked for as a, and the type
        // has to lead it back to the right file.
        std::string path = std::string(c.file).substr(0, std::string(c.file).find('.'));
        // Anything other than anim or video is treated as a render texture, so a new kind of case
        // needs its own branch here.
        AssetType type = std::string(c.type) == "anim"    ? AssetType::Of<AnimationClip>()
                         : std::string(c.type) == "video" ? AssetType::Of<VideoClip>()
                                                          : AssetType::Of<RenderTexture>();
        try {
            store.Load(path, type);
            // Reached just when loading did not throw. ADD_FAILURE records that and lets the
            // remaining cases run.
            ADD_FAILURE() << c.file << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("resource '") + c.file + "'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(UiAssets, AVideoPlayerCopiesItsFramesIntoItsRenderTexture) {
    // The red value marks each picture, so a single byte of the target tells which frame was
    // copied.
    game.Write("Video/f0.png", Png(2, 2, 10));
    game.Write("Video/f1.png", Png(2, 2, 20));
    game.Write("Video/f2.png", Png(2, 2, 30));
    game.Write("Video/Intro.video", R"({"frameRate": 10, "frames": ["Video/f0", "Video/f1", "Video/f2"]})");
    game.Write("RT/Screen.rendertexture", R"({"width": 4, "height": 3, "depth": 24})");
    auto screen = SceneObject::Create("Screen");
    auto* player = screen->AddComponent<VideoPlayer>();
    player->clip.SetName("Video/Intro");
    player->targetTexture.SetName("RT/Screen");
    auto* target = player->targetTexture.Get();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->depth, 24);
    // Four bytes for each of the 4 by 3 pixels, 48 in all; depth does not add to this buffer.
    EXPECT_EQ(target->pixels.size(), 4u * 3 * 4);
    ui.Frames(1);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(target->pixels[0], 10);
    // At 10 frames a second each picture lasts 0.1 s, or six simulated frames, so the seventh is
    // inside the second picture.
    ui.Frames(6);  // 0.1167 s: the second frame
    EXPECT_EQ(player->Frame(), 1);
    // Row 2, column 3 starts at byte (2 * 4 + 3) * 4 = 44. A plain copy of the 2 by 2 picture
    // would not reach it.
    EXPECT_EQ(target->pixels[(2 * 4 + 3) * 4], 20) << "the last pixel too: scaled to fill";
    // 19 frames are 0.3167 s, past the 0.3 s of video. The last picture stays and playback stops.
    ui.Frames(12);
    EXPECT_EQ(player->Frame(), 2);
    EXPECT_FALSE(player->IsPlaying()) << "past the end without looping";
}

TEST_F(UiAssets, AVideoFrameOfAnotherSizeIsFilteredIntoTheTexture) {
    // Two pixels, red 0 and 200, stretched over 8: a ramp between the centres, not two halves.
    const std::uint8_t pixels[] = {0, 0, 0, 255, 200, 0, 0, 255};
    game.Write("Video/ramp.png", testing::PngOf(2, 1, PNG_FORMAT_RGBA, pixels));
    game.Write("Video/Ramp.video", R"({"frameRate": 10, "frames": ["Video/ramp"]})");
    game.Write("RT/Wide.rendertexture", R"({"width": 8, "height": 1, "depth": 0})");
    auto screen = SceneObject::Create("Screen");
    auto* player = screen->AddComponent<VideoPlayer>();
    player->clip.SetName("Video/Ramp");
    player->targetTexture.SetName("RT/Wide");
    ui.Frames(1);
    auto* target = player->targetTexture.Get();
    ASSERT_NE(target, nullptr);
    std::vector<int> red;
    for (int x = 0; x < 8; ++x) red.push_back(target->pixels[static_cast<size_t>(x) * 4]);
    // Each target pixel's centre is mapped back to the source: (x + 0.5) * 2 / 8 - 0.5. For x = 2
    // that is 0.125, and 0.125 * 200 = 25; x = 3 gives 0.375 and so 75. Positions outside the two
    // source centres take the nearer pixel, hence the flat 0 and 200 at the ends.
    EXPECT_EQ(red, (std::vector<int>{0, 0, 25, 75, 125, 175, 200, 200}));
}

TEST_F(UiAssets, CamerasMapScreenPointsToTheWorldAndBack) {
    auto object = SceneObject::Create("Main Camera");
    auto* camera = object->AddComponent<Camera>();
    camera->isMain = true;
    // The camera stands at z = -10, so a screen point at distance 10 lands on the plane z = 0.
    object->GetTransform().SetPosition({10, 20, -10});
    EXPECT_EQ(Camera::Main(), camera);
    // The middle of a 1080 by 1920 screen maps to the camera's own x and y.
    glm::vec3 centre = camera->ScreenToWorldPoint({540, 960, 10});
    EXPECT_NEAR(centre.x, 10, 1e-4);
    EXPECT_NEAR(centre.y, 20, 1e-4);
    EXPECT_NEAR(centre.z, 0, 1e-4);
    glm::vec3 corner = camera->ScreenToWorldPoint({1080, 1920, 10});
    EXPECT_NEAR(corner.y, 25, 1e-4) << "orthographic size 5 is half the view's height";
    // Half the width follows from half the height and the screen's shape: 5 * 1080 / 1920 =
    // 2.8125, so x is 12.8125.
    EXPECT_NEAR(corner.x, 10 + 5 * 1080.0f / 1920.0f, 1e-4);
    glm::vec3 back = camera->WorldToScreenPoint(corner);
    EXPECT_NEAR(back.x, 1080, 1e-2);
    EXPECT_NEAR(back.y, 1920, 1e-2);
    // A camera that draws into a texture takes its pixel size from it, not from the screen.
    camera->targetTexture.Set(std::make_shared<RenderTexture>(200, 100, 0));
    EXPECT_EQ(camera->PixelWidth(), 200);
    camera->SetEnabled(false);
    // A disabled camera does not count as the main one, even with isMain still set, so callers of
    // Main must expect null.
    EXPECT_EQ(Camera::Main(), nullptr);
}

// The frame counter's way of drawing: a label from OnGUI each frame.
struct Counter : ComponentOf<Counter, GuiBehaviour> {
    // Goes up with each OnGUI call, so the number in the label also shows how often the component
    // was drawn.
    int frames = 0;
    void OnGUI() override {
        // The style belongs to the shared GUI instance, so it is set before each label and would
        // carry over to labels drawn later.
        ImmediateGui::Instance().LabelStyle().fontSize = 24;
        ImmediateGui::Instance().DrawLabel({0, 0, 200, 40}, "<color=white>FPS : " + std::to_string(++frames) + "</color> ");
    }
};

TEST_F(UiAssets, GuiBehavioursDrawLabelsOnceAFrame) {
    // The GUI is a singleton, so labels or styles from an earlier test are cleared first, and
    // again at the end for the next one.
    ImmediateGui::Instance().Reset();
    auto object = SceneObject::Create("FPS");
    auto* counter = object->AddComponent<Counter>();
    ui.Frames(3);
    auto& labels = ImmediateGui::Instance().Labels();
    ASSERT_EQ(labels.size(), 1u) << "the labels of the last frame only";
    // A count of 3 after three frames shows that OnGUI ran once in each, while the single label
    // shows that earlier frames' labels were dropped.
    EXPECT_EQ(labels[0].text, "<color=white>FPS : 3</color> ");
    EXPECT_EQ(labels[0].fontSize, 24);
    counter->SetEnabled(false);
    // The list has to be emptied even in a frame where nothing draws; otherwise the last label
    // would stay on screen.
    ui.Frames(1);
    EXPECT_TRUE(ImmediateGui::Instance().Labels().empty());
    ImmediateGui::Instance().Reset();
}

}  // namespace
}  // namespace slidekit::platform
