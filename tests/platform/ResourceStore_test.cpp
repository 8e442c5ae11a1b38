/*
 * Writes small pictures, sounds, templates and JSON descriptions into a temporary folder, then
 * loads them by path through a store rooted there. Synchronous loads return a shared object, give
 * null when the path has nothing of the wanted type, or throw when a file is malformed.
 * Asynchronous loads report the same outcomes through a request that completes as an EngineHost
 * runs frames. Tests that rewrite a bad file under one path use a new store each time.
 */
#include "platform/store/ResourceStore.h"

#include <gtest/gtest.h>

#include <cstring>

#include <png.h>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoreAssets.h"
#include "support/FreshProcess.h"
#include "support/PngBytes.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

std::string Png(int width, int height) { return testing::PngBytes(width, height, {0x7f, 0x7f, 0x7f, 0x7f}); }

// Builds a silent PCM WAV in memory. With 2 channels, 22050 Hz, 16 bits and 11025 frames, a frame
// takes 4 bytes and the data 44100, half a second of sound.
std::string Wav(int channels, int rate, int bits, int frames) {
    // Appends the lowest n bytes of v, least significant first as RIFF wants, whatever the byte
    // order of the machine.
    auto le = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    int blockAlign = channels * bits / 8;
    std::uint32_t dataSize = static_cast<std::uint32_t>(frames * blockAlign);
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    le(s, 36 + dataSize, 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, static_cast<std::uint32_t>(channels), 2);
    le(s, static_cast<std::uint32_t>(rate), 4);
    le(s, static_cast<std::uint32_t>(rate * blockAlign), 4);
    le(s, static_cast<std::uint32_t>(blockAlign), 2);
    le(s, static_cast<std::uint32_t>(bits), 2);
    s += "data";
    le(s, dataSize, 4);
    s.append(dataSize, '\0');
    return s;
}

// Gives each test the same small tree of files and a store rooted at its "R" folder. The root sits
// one level below the temporary folder, so a test can also place a file outside the store.
class Store : public testing::FreshProcessTest {
protected:
    void SetUp() override {
        dir.Write("R/UI/icon.png", Png(3, 2));
        dir.Write("R/UI/Panel.prefab", R"({"name": "Panel", "children": [{"name": "@Title"}]})");
        dir.Write("R/UI/Broken.prefab", R"({"name": 5})");
        dir.Write("R/Text/hello.txt", "hello");
        // A folder whose name contains what looks like an extension: only the file's own ending
        // may be dropped when paths are matched, so this one is loaded as "a.txtb/c".
        dir.Write("R/a.txtb/c.json", "{}");
        dir.Write("R/Sound/click.wav", Wav(2, 22050, 16, 11025));
        dir.Write("R/Anim/Bounce.anim", R"({"length": 0.5, "frameRate": 30, "loop": true})");
        dir.Write("R/Anim/Hero.controller", R"({"defaultState": "Idle", "states": [{"name": "Idle", "clip": "Anim/Bounce"}]})");
        dir.Write("R/Video/intro.mp4", std::string(1234, 'v'));
        store.SetRoot((dir.Path() / "R").string());
    }
    void TearDown() override { ResetProcess(); }  // the scenes hold what the store made
    // Declared before the store, so it is destroyed after it.
    testing::TempDir dir;
    ResourceStore store;
};

TEST_F(Store, TypedLoadsReadEachKind) {
    auto texture = store.Load<Texture2D>("UI/icon");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    // 3 x 2 pixels of 4 bytes each.
    EXPECT_EQ(texture->pixels.size(), 24u);
    auto sprite = store.Load<Sprite>("UI/icon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, texture);  // one texture behind both
    EXPECT_FLOAT_EQ(sprite->width, 3);

    auto text = store.Load<TextAsset>("Text/hello");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hello");
    EXPECT_NE(store.Load<TextAsset>("a.txtb/c"), nullptr);

    auto clip = store.Load<AudioClip>("Sound/click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 48000) << "converted to the mixer's rate";
    // Half a second at 48000 Hz. Samples are counted per channel, so two channels do not make it
    // 48000.
    EXPECT_EQ(clip->samples, 24000);
    EXPECT_FLOAT_EQ(clip->length, 0.5f);

    auto anim = store.Load<AnimationClip>("Anim/Bounce");
    ASSERT_NE(anim, nullptr);
    EXPECT_FLOAT_EQ(anim->length, 0.5f);
    EXPECT_TRUE(anim->loop);
    auto controller = store.Load<AnimatorController>("Anim/Hero");
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->states.size(), 1u);
    EXPECT_EQ(controller->states[0].clip, "Anim/Bounce");

    auto video = store.Load<VideoClip>("Video/intro");
    ASSERT_NE(video, nullptr);
    // The content is just 1234 letters, so loading a video clip must not depend on decoding it.
    EXPECT_EQ(video->byteSize, 1234u);

    auto panel = store.Load<SceneObject>("UI/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->ChildCount(), 1);
    EXPECT_EQ(panel->GetScene(), nullptr);  // a template stays out of the scenes
}

TEST_F(Store, SixteenBitPicturesAreScaledToEightBits) {
    // libpng's simple writer marks 16-bit grey as linear light (gAMA 1.0); the
    // store takes the samples as they are, as for any picture.
    const std::uint16_t ramp[] = {0, 17 * 257, 35 * 257, 53 * 257, 65535};
    // Multiples of 257 are the 16-bit values that scale exactly to 8 bits: 17 * 257 becomes 17.
    // The grey is expected in red, green and blue, with an alpha of 255.
    dir.Write("R/UI/ramp16.png", testing::PngOf(5, 1, PNG_FORMAT_LINEAR_Y, ramp));
    store.SetRoot((dir.Path() / "R").string());
    auto texture = store.Load<Texture2D>("UI/ramp16");
    ASSERT_NE(texture, nullptr);
    const std::vector<std::uint8_t> expected = {0, 0, 0, 255, 17, 17, 17, 255, 35, 35, 35, 255,
                                                53, 53, 53, 255, 255, 255, 255, 255};
    EXPECT_EQ(texture->pixels, expected);
}

TEST_F(Store, LoadsOfOnePathShareOneObject) {
    // Both pointers are alive while they are compared, so equality means one object and not a
    // reused address.
    EXPECT_EQ(store.Load<SceneObject>("UI/Panel"), store.Load<SceneObject>("UI/Panel"));
    EXPECT_EQ(store.Load("UI/Panel", AssetType::Any()), store.Load<SceneObject>("UI/Panel"));
}

TEST_F(Store, AnUntypedLoadTakesTheTemplateOfANameSharedWithOtherFiles) {
    // "Coin.png" sorts before "Coin.prefab"; the template still wins.
    dir.Write("R/UI/Coin.png", Png(1, 1));
    dir.Write("R/UI/Coin.prefab", R"({"name": "Coin"})");
    dir.Write("R/UI/Coin.txt", "coin");
    EXPECT_NE(std::dynamic_pointer_cast<SceneObject>(store.Load("UI/Coin", AssetType::Any())), nullptr);
    // With no template of that name, an untyped load of a picture gives the texture, not a sprite.
    EXPECT_NE(std::dynamic_pointer_cast<Texture2D>(store.Load("UI/icon", AssetType::Any())), nullptr);
    EngineHost host;
    store.AttachTo(host);
    auto request = store.LoadAsync("UI/Coin", AssetType::Any());
    // Bounded, so a request that never completes fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 10 && !request->IsDone(); ++i) host.RunFrame();
    ASSERT_TRUE(request->IsDone());
    EXPECT_NE(std::dynamic_pointer_cast<SceneObject>(request->Asset()), nullptr);
}

TEST_F(Store, PathsWithoutAnObjectOfTheTypeGiveNull) {
    // Covers names that exist only as another type, names with no file, and paths that are empty
    // or lead out of the root. All give null without throwing.
    struct Case {
        const char* path;
        AssetType type;
    } cases[] = {
        {"UI/icon", AssetType::Of<TextAsset>()},
        {"UI/Panel", AssetType::Of<Sprite>()},
        {"UI/missing", AssetType::Of<Sprite>()},
        {"UI/icon.png", AssetType::Of<Texture2D>()},  // extensions are not part of store paths
        {"../outside", AssetType::Any()},
        {"", AssetType::Any()},
        {"Nowhere/x", AssetType::Any()},
    };
    // Puts a real file where "../outside" points, so the null comes from staying inside the root
    // and not from the file being absent.
    dir.Write("outside.txt", "not in the store");
    for (const auto& c : cases) EXPECT_EQ(store.Load(c.path, c.type), nullptr) << c.path;
}

TEST_F(Store, MalformedFilesRaiseErrorsNamingThem) {
    // Has the right RIFF and WAVE marks but no chunks after them, so checking the marks alone is
    // not enough.
    dir.Write("R/Sound/bad.wav", "RIFFxxxxWAVE");
    dir.Write("R/UI/bad.png", "not a png");
    struct Case {
        const char* path;
        AssetType type;
        const char* start;
    } cases[] = {
        {"UI/Broken", AssetType::Of<SceneObject>(), "template 'UI/Broken.prefab'"},
        {"Sound/bad", AssetType::Of<AudioClip>(), "resource 'Sound/bad.wav'"},
        {"UI/bad", AssetType::Of<Texture2D>(), "resource 'UI/bad.png'"},
    };
    for (const auto& c : cases) {
        try {
            store.Load(c.path, c.type);
            ADD_FAILURE() << c.path;
        } catch (const std::runtime_error& e) {
            // rfind with position 0 matches only at the very start, so the message must open with
            // the kind of file and its path including the extension.
            EXPECT_EQ(std::string(e.what()).rfind(c.start, 0), 0u) << e.what();
        }
    }
}

TEST_F(Store, SpriteFilesDescribeARectangleOfAPictureWithBorders) {
    dir.Write("R/UI/atlas.png", Png(20, 10));
    // The rectangle reaches the picture's bottom limit exactly (2 + 8 = 10), which is allowed. Its
    // borders fit too: 3 + 2 within 12 and 1 + 4 within 8.
    dir.Write("R/UI/panel.sprite", R"({"texture": "UI/atlas", "rect": [4, 2, 12, 8], "border": [3, 1, 2, 4],
                                      "pivot": [0, 1], "pixelsPerUnit": 50})");
    // Leaves out all but the texture: the rectangle then defaults to the whole picture and the
    // border to none.
    dir.Write("R/UI/whole.sprite", R"({"texture": "UI/atlas"})");
    auto panel = store.Load<Sprite>("UI/panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->texture, store.Load<Texture2D>("UI/atlas"));
    EXPECT_EQ(glm::vec4(panel->x, panel->y, panel->width, panel->height), glm::vec4(4, 2, 12, 8));
    EXPECT_EQ(panel->border, glm::vec4(3, 1, 2, 4));
    EXPECT_EQ(panel->pivot, glm::vec2(0, 1));
    EXPECT_FLOAT_EQ(panel->pixelsPerUnit, 50);
    // The JSON gives no name, so it comes from the path.
    EXPECT_EQ(panel->Name(), "panel");
    auto whole = store.Load<Sprite>("UI/whole");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(glm::vec4(whole->x, whole->y, whole->width, whole->height), glm::vec4(0, 0, 20, 10));
    EXPECT_FALSE(whole->HasBorder());
    EXPECT_FALSE(store.Load<Sprite>("UI/icon")->HasBorder());

    // Pairs each faulty description with a part of the message it must cause. Limits are passed
    // narrowly: 10 + 11 is one more than the width of 20, as is the border's 11 + 10. As a float,
    // 1e-90 would round to 0, so it is refused like 0 itself.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"rect": [0, 0, 1, 1]})", "'texture' must name a picture"},
        {R"({"texture": "UI/nothing"})", "texture 'UI/nothing' is not a picture"},
        {R"({"texture": "UI/atlas", "rect": [10, 0, 11, 10]})", "'rect' must lie inside the 20x10 texture"},
        {R"({"texture": "UI/atlas", "rect": [0, 0, 0, 10]})", "'rect' must lie inside"},
        {R"({"texture": "UI/atlas", "rect": [0, 0, 5]})", "'rect' must be 4 numbers"},
        {R"({"texture": "UI/atlas", "border": [11, 0, 10, 0]})", "'border' must be 0 or more and fit"},
        {R"({"texture": "UI/atlas", "border": [-1, 0, 0, 0]})", "'border' must be 0 or more"},
        {R"({"texture": "UI/atlas", "border": ["1", 0, 0, 0]})", "'border' must be 4 numbers"},
        {R"({"texture": "UI/atlas", "pixelsPerUnit": 0})", "'pixelsPerUnit' must be a number above 0"},
        // Past a float's range a number would turn infinite (or the conversion undefined).
        {R"({"texture": "UI/atlas", "pixelsPerUnit": 1e90})", "'pixelsPerUnit' must be a number above 0 and within"},
        {R"({"texture": "UI/atlas", "pixelsPerUnit": 1e-90})", "'pixelsPerUnit' must be a number above 0 and within"},
        {R"({"texture": "UI/atlas", "pivot": [1e90, 0]})", "'pivot' must be 2 numbers, each within a float's range"},
        {R"({"texture": "UI/atlas", "rect": [0, 0, 1, -1e39]})", "'rect' must be 4 numbers, each within"},
        {R"({"texture": "UI/atlas", "filter": "blurry"})", R"('filter' must be "point" or "bilinear", got "blurry")"},
        {"[1, 2", "malformed JSON"},
    };
    for (const auto& [json, reason] : bad) {
        // The same path is rewritten each round, and a store shares one object per path, so a new
        // store keeps earlier rounds from affecting this one.
        ResourceStore fresh;
        fresh.SetRoot((dir.Path() / "R").string());
        dir.Write("R/UI/bad.sprite", json);
        try {
            fresh.Load<Sprite>("UI/bad");
            ADD_FAILURE() << json;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("resource 'UI/bad.sprite': ", 0), 0u) << what;
            EXPECT_NE(what.find(reason), std::string::npos) << what;
        }
    }
}

TEST_F(Store, PicturesTakeTheirFilterFromTheirFolderAndSpritesMayChooseTheirOwn) {
    // Sets a filter for the pictures directly in this folder, with "files" overriding it by name,
    // without extension.
    dir.Write("R/Pixel/pictures.json", R"({"filter": "point", "files": {"logo": "bilinear"}})");
    for (const char* name : {"R/Pixel/hero.png", "R/Pixel/logo.png", "R/Pixel/Deeper/tree.png"}) dir.Write(name, Png(4, 4));
    dir.Write("R/Pixel/smooth.sprite", R"({"texture": "Pixel/hero", "filter": "bilinear"})");
    dir.Write("R/Pixel/same.sprite", R"({"texture": "Pixel/hero"})");
    dir.Write("R/UI/sharp.sprite", R"({"texture": "UI/icon", "filter": "point"})");
    // Expected filters of the texture and of the sprite over it. They differ where a .sprite file
    // names its own: "Pixel/smooth" is bilinear while its texture stays point, so the shared
    // texture is not altered for one sprite. Without its own setting a sprite follows its texture,
    // as "Pixel/same" does.
    const struct {
        const char* path;
        FilterMode texture, sprite;
    } cases[] = {
        {"Pixel/hero", FilterMode::Point, FilterMode::Point},
        {"Pixel/logo", FilterMode::Bilinear, FilterMode::Bilinear},          // named in "files"
        {"Pixel/Deeper/tree", FilterMode::Bilinear, FilterMode::Bilinear},   // a folder's setting is its own
        {"UI/icon", FilterMode::Bilinear, FilterMode::Bilinear},             // no setting: smooth
        {"Pixel/smooth", FilterMode::Point, FilterMode::Bilinear},
        {"Pixel/same", FilterMode::Point, FilterMode::Point},
        {"UI/sharp", FilterMode::Bilinear, FilterMode::Point},
    };
    for (const auto& c : cases) {
        auto sprite = store.Load<Sprite>(c.path);
        ASSERT_NE(sprite, nullptr) << c.path;
        EXPECT_EQ(sprite->texture->filterMode, c.texture) << c.path;
        EXPECT_EQ(sprite->filterMode, c.sprite) << c.path;
    }

    const std::pair<const char*, const char*> bad[] = {
        {R"({"filter": "nearest"})", R"('filter' must be "point" or "bilinear", got "nearest")"},
        {R"({"files": {"icon": 1}})", "files['icon'] must be"},
        {R"({"files": ["icon"]})", "'files' must be an object"},
        {"[1, 2", "not a JSON object"},
    };
    for (const auto& [json, reason] : bad) {
        ResourceStore fresh;
        fresh.SetRoot((dir.Path() / "R").string());
        dir.Write("R/Bad/pictures.json", json);
        dir.Write("R/Bad/icon.png", Png(2, 2));
        try {
            // Loading the picture is what brings in the folder's settings, so the error names
            // pictures.json although the caller asked for the icon.
            fresh.Load<Texture2D>("Bad/icon");
            ADD_FAILURE() << json;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("resource 'Bad/pictures.json': ", 0), 0u) << what;
            EXPECT_NE(what.find(reason), std::string::npos) << what;
        }
    }
}

TEST_F(Store, AsyncLoadsCompleteNoEarlierThanTheNextFrame) {
    EngineHost host;
    store.AttachTo(host);
    // Runs a frame first, so the requests below are made during a frame already counted and "next
    // frame" has a clear meaning.
    host.RunFrame();
    auto sprite = store.LoadAsync("UI/icon", AssetType::Of<Sprite>());
    auto missing = store.LoadAsync("UI/none", AssetType::Of<Sprite>());
    auto broken = store.LoadAsync("UI/Broken", AssetType::Any());
    EXPECT_FALSE(sprite->IsDone());
    // Pumping by hand must not complete a request early, even if its file has already been read.
    store.PumpRequests();  // same frame: not yet
    EXPECT_FALSE(sprite->IsDone());
    // Waits for all three requests together, up to 100 frames, since reading may take longer than
    // one frame.
    for (int i = 0; i < 100 && !(sprite->IsDone() && missing->IsDone() && broken->IsDone()); ++i) host.RunFrame();
    ASSERT_TRUE(sprite->IsDone());
    // Asynchronous and synchronous loads share the same object.
    EXPECT_EQ(sprite->Asset(), store.Load<Sprite>("UI/icon"));
    ASSERT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Asset(), nullptr);
    // A missing file and a broken one both leave a null asset; only the error text tells them
    // apart. It is empty here and names the file below.
    EXPECT_TRUE(missing->Error().empty());
    ASSERT_TRUE(broken->IsDone());
    EXPECT_EQ(broken->Asset(), nullptr);
    // What a synchronous load would throw is kept in the request, so it does not escape from
    // RunFrame.
    EXPECT_NE(broken->Error().find("UI/Broken.prefab"), std::string::npos);
}

}  // namespace
}  // namespace slidekit::platform
