// A screen designed once at a reference size, fitted to screens of other
// sizes and aspect ratios by a canvas scaler on its root: the canvas's size,
// where taps land, and what is drawn (in proportion, texts sharp).
#include "platform/ui/CanvasScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/render/PngFile.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/render/UiRenderer.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TemplateReader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

using testing::UiScene;

struct ScreenSize {
    int width, height;
};
// A phone, a tall phone, a tablet: the sizes a game meets.
constexpr ScreenSize SCREENS[] = {{360, 640}, {720, 1280}, {1080, 2400}, {1536, 2048}};

void UseScreen(ScreenSize size) {
    Screen().width = size.width;
    Screen().height = size.height;
}

// Copies a root object from template text into the scene, as a game's screen is made.
SceneObject& Place(UiScene& ui, const std::string& json) {
    auto original = ReadTemplate(json, "screen.prefab");
    ui.roots.push_back(SceneObject::Instantiate(*original));
    return *ui.roots.back();
}

std::string Root(const std::string& scaler, const std::string& children = "") {
    return R"({"name": "Screen", "rectTransform": {}, "components": [{"kind": "Canvas"}, )" + scaler +
           R"(], "children": [)" + children + "]}";
}

TEST(CanvasScaler, TheCanvasIsTheScreenDividedByTheScale) {
    struct Case {
        const char* scaler;
        ScreenSize screen;
        float width, height;  // of the canvas, worked out by hand
    } cases[] = {
        // Matching the width on a tall phone keeps the width and shows more height.
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]})",
         {1080, 2400}, 1080, 2400},
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "matchWidthOrHeight": 1})",
         {1080, 2400}, 864, 1920},
        // On a wide tablet: width 1536/1080, height 2048/1920.
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]})",
         {1536, 2048}, 1080, 1440},
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "matchWidthOrHeight": 1})",
         {1536, 2048}, 1440, 1920},
        // Half-way is the geometric mean of the two ratios: sqrt(1 * 1.25).
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "matchWidthOrHeight": 0.5})",
         {1080, 2400}, 1080 / 1.118034f, 2400 / 1.118034f},
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "screenMatchMode": "Expand"})",
         {1536, 2048}, 1440, 1920},
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "screenMatchMode": "Shrink"})",
         {1536, 2048}, 1080, 1440},
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
             "screenMatchMode": "Shrink"})",
         {1080, 2400}, 864, 1920},
        {R"({"kind": "CanvasScaler", "scaleFactor": 2})", {720, 1280}, 360, 640},
        {R"({"kind": "CanvasScaler"})", {720, 1280}, 720, 1280},
        // 96 dpi: a point is 96/72 pixels, an inch 96.
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ConstantPhysicalSize"})", {960, 720}, 720, 540},
        {R"({"kind": "CanvasScaler", "uiScaleMode": "ConstantPhysicalSize", "physicalUnit": "Inches",
             "fallbackScreenDPI": 192})",
         {960, 720}, 5, 3.75f},
        // A disabled scaler leaves one unit a pixel.
        {R"({"kind": "CanvasScaler", "enabled": false, "scaleFactor": 3})", {720, 1280}, 720, 1280},
    };
    for (const auto& c : cases) {
        UiScene ui;
        UseScreen(c.screen);
        // A child stretched over the whole canvas, and one pinned to its top-right corner.
        auto& root = Place(ui, Root(c.scaler, R"({"name": "Fill", "rectTransform": {"anchorMin": [0, 0],
            "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"name": "Corner", "rectTransform": {"anchorMin": [1, 1], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})"));
        const std::string where = std::string(c.scaler) + " on " + std::to_string(c.screen.width) + "x" +
                                  std::to_string(c.screen.height);
        auto canvas = root.GetRectTransform()->GetRect();
        EXPECT_NEAR(canvas.width, c.width, 0.01f) << where;
        EXPECT_NEAR(canvas.height, c.height, 0.01f) << where;
        auto fill = root.GetChild(0)->GetRectTransform()->GetRect();
        EXPECT_NEAR(fill.width, c.width, 0.01f) << where;
        // Whatever the scale, the canvas covers the screen exactly.
        glm::vec3 corner = root.GetChild(1)->GetTransform().Position();
        EXPECT_NEAR(corner.x, c.screen.width, 0.05f) << where;
        EXPECT_NEAR(corner.y, c.screen.height, 0.05f) << where;
    }
}

TEST(CanvasScaler, TheCanvasFollowsANewScreenSize) {
    UiScene ui;
    UseScreen({1080, 1920});
    auto& root = Place(ui, Root(R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
        "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1})"));
    EXPECT_NEAR(root.GetRectTransform()->GetRect().width, 1080, 0.01f);
    UseScreen({1920, 1080});  // turned to landscape
    EXPECT_NEAR(root.GetRectTransform()->GetRect().width, 1920 * 1920 / 1080.0f, 0.05f);
    EXPECT_NEAR(root.GetRectTransform()->GetRect().height, 1920, 0.01f);
}

TEST(CanvasScaler, ANewScreenSizeKeepsTheSafeAreasDistancesFromTheEdges) {
    struct Case {
        glm::vec4 safe;  // x, y, width, height on a 1080x1920 screen
        ScreenSize resized;
        glm::vec4 expected;
    } cases[] = {
        // A notch of 80 at the top and a bar of 40 at the bottom stay where they are.
        {{0, 40, 1080, 1800}, {1080, 2400}, {0, 40, 1080, 2280}},
        {{30, 0, 1020, 1920}, {720, 1280}, {30, 0, 660, 1280}},
        {{0, 0, 1080, 1920}, {1536, 2048}, {0, 0, 1536, 2048}},
        // Insets larger than the new screen leave nothing, not a negative size.
        {{0, 900, 1080, 100}, {400, 600}, {0, 600, 400, 0}},
    };
    for (const auto& c : cases) {
        UiScene ui;
        UseScreen({1080, 1920});
        Screen().safeX = c.safe.x, Screen().safeY = c.safe.y;
        Screen().safeWidth = c.safe.z, Screen().safeHeight = c.safe.w;
        ResizeScreen(c.resized.width, c.resized.height);
        const ScreenInfo& now = Screen();
        EXPECT_EQ(glm::ivec2(now.width, now.height), glm::ivec2(c.resized.width, c.resized.height));
        EXPECT_EQ(glm::vec4(now.safeX, now.safeY, now.safeWidth, now.safeHeight), c.expected)
            << c.resized.width << "x" << c.resized.height;
    }
}

TEST(CanvasScaler, ASafeAreaRectangleCoversTheSafeAreaInCanvasUnits) {
    UiScene ui;
    // A notch of 120 pixels at the top and a bar of 60 at the bottom of a 720x1280 screen.
    UseScreen({720, 1280});
    Screen().safeX = 0, Screen().safeY = 60, Screen().safeWidth = 720, Screen().safeHeight = 1100;
    auto& root = Place(ui, Root(R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
        "referenceResolution": [1080, 1920]})",
                                R"({"name": "Safe", "rectTransform": {}, "components": [{"kind": "SafeArea"}]})"));
    auto* safe = root.GetChild(0)->GetRectTransform();
    // 1.5 canvas units a pixel.
    EXPECT_NEAR(safe->GetRect().width, 1080, 0.01f);
    EXPECT_NEAR(safe->GetRect().height, 1650, 0.01f);
    EXPECT_NEAR(safe->TransformPoint({0, safe->GetRect().y, 0}).y, 60, 0.01f) << "its bottom edge, in pixels";

    ResizeScreen(720, 1600);  // a taller phone: the insets stay
    ui.Frames(1);
    EXPECT_NEAR(safe->GetRect().height, 1420 * 1.5f, 0.05f);
    EXPECT_NEAR(safe->TransformPoint({0, safe->GetRect().y + safe->GetRect().height, 0}).y, 1480, 0.05f)
        << "its top edge, 120 pixels under the screen's";
}

TEST(CanvasScaler, BadFieldsAreTemplateErrorsNamingTheField) {
    struct Case {
        const char* fields;
        const char* message;
    } cases[] = {
        {R"("uiScaleMode": "ScaleWithScreen")",
         "field 'uiScaleMode' must be one of ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize"},
        {R"("screenMatchMode": "Width")", "field 'screenMatchMode' must be one of MatchWidthOrHeight, Expand, Shrink"},
        {R"("matchWidthOrHeight": 1.5)", "field 'matchWidthOrHeight' must be between 0 and 1"},
        {R"("referenceResolution": [0, 1920])", "field 'referenceResolution' must be a width and a height above 0"},
        {R"("scaleFactor": 0)", "field 'scaleFactor' must be a number above 0"},
        {R"("fallbackScreenDPI": -96)", "field 'fallbackScreenDPI' must be a number above 0"},
        {R"("physicalUnit": "Feet")", "field 'physicalUnit' must be one of Centimeters, Millimeters"},
    };
    for (const auto& c : cases) {
        try {
            ReadTemplate(Root(std::string(R"({"kind": "CanvasScaler", )") + c.fields + "}"), "s.prefab");
            ADD_FAILURE() << c.fields << " was accepted";
        } catch (const TemplateError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Two buttons designed at 1080x1920, one up left and one down right.
const std::string TWO_BUTTONS = Root(
    R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
        "matchWidthOrHeight": 0.5})",
    R"({"name": "Play", "rectTransform": {"anchorMin": [0.25, 0.75], "anchorMax": [0.25, 0.75], "sizeDelta": [200, 200]},
        "components": [{"kind": "Image"}]},
       {"name": "Quit", "rectTransform": {"anchorMin": [0.75, 0.25], "anchorMax": [0.75, 0.25], "sizeDelta": [200, 200]},
        "components": [{"kind": "Image"}]})");

struct Clicks : ComponentOf<Clicks, Behaviour>, IPointerClickHandler {
    std::vector<std::string>* lines = nullptr;
    glm::vec2 local{0.0f};
    void OnPointerClick(PointerEventData& d) override {
        lines->push_back(GetSceneObject()->Name());
        local = ScreenPointToLocal(*GetSceneObject()->GetRectTransform(), d.position);
    }
};

TEST(CanvasScaler, ATapAtTheSamePlaceOfEveryScreenHitsTheSameButton) {
    for (ScreenSize size : SCREENS) {
        UiScene ui;
        UseScreen(size);
        auto& root = Place(ui, TWO_BUTTONS);
        std::vector<std::string> lines;
        Clicks* play = root.GetChild(0)->AddComponent<Clicks>();
        root.GetChild(1)->AddComponent<Clicks>()->lines = &lines;
        play->lines = &lines;
        // 30 canvas units right of Play's centre, in screen pixels.
        const float unit = root.GetRectTransform()->OverlayScale();
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        const float px = 0.25f * w + 30 * unit, py = 0.75f * h;
        auto tap = [](float x, float y, int frame) {
            return std::to_string(frame) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
                   std::to_string(frame + 1) + " up " + std::to_string(x) + " " + std::to_string(y) + "\n";
        };
        // A tap just outside Play's right edge (110 units from its centre) hits nothing.
        ui.Drive(tap(px, py, 1) + tap(0.75f * w, 0.25f * h, 3) + tap(0.25f * w + 110 * unit, py, 5));
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        EXPECT_EQ(lines, (std::vector<std::string>{"Play", "Quit"})) << where;
        // Scripts converting the pointer get canvas units.
        EXPECT_NEAR(play->local.x, 30, 0.5f) << where;
        EXPECT_NEAR(play->local.y, 0, 0.5f) << where;
    }
}

RgbaImage Draw(IPainter& painter) {
    UiRenderer renderer(painter);
    renderer.Draw();
    RgbaImage image;
    painter.ReadPixels(image.pixels, image.width, image.height);
    painter.End();
    return image;
}

RgbaImage DrawAt(ScreenSize size, const std::string& json) {
    UiScene ui;
    UseScreen(size);
    Place(ui, json);
    SoftwarePainter painter(std::make_unique<TtfFonts>());
    return Draw(painter);
}

// A board of coloured tiles (one rotated) and a title, designed at 360x640.
const std::string BOARD = Root(
    R"({"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [360, 640]})",
    R"({"name": "Red", "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "anchoredPosition": [-80, 40],
        "sizeDelta": [100, 100]}, "components": [{"kind": "Image", "color": [1, 0, 0, 1]}]},
       {"name": "Tilted", "rectTransform": {"anchoredPosition": [80, -100], "sizeDelta": [90, 90], "rotation": [0, 0, 30]},
        "components": [{"kind": "Image", "color": [0, 0.5, 1, 1]}]},
       {"name": "Bar", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
        "sizeDelta": [-40, 60], "anchoredPosition": [0, 20]}, "components": [{"kind": "Image", "color": [0, 1, 0, 1]}]},
       {"name": "Title", "rectTransform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "sizeDelta": [0, 80], "anchoredPosition": [0, -20]},
        "components": [{"kind": "Text", "text": "Level 12", "fontSize": 40, "alignment": "MiddleCenter"}]})");

TEST(CanvasScaler, AScreenDrawnTwiceAsLargeHalvesToTheSamePicture) {
    const RgbaImage small = DrawAt({360, 640}, BOARD);
    const RgbaImage large = DrawAt({720, 1280}, BOARD);
    ASSERT_EQ(large.width, 720);
    ASSERT_EQ(large.height, 1280);
    long total = 0, far = 0;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += large.pixels[(static_cast<size_t>(2 * y + dy) * large.width + 2 * x + dx) * 4 + c];
                const int diff = std::abs(sum / 4 - small.pixels[(static_cast<size_t>(y) * small.width + x) * 4 + c]);
                total += diff;
                far += diff > 64;
            }
    const long samples = static_cast<long>(small.width) * small.height * 3;
    // Edges and glyph outlines differ a little; a misplaced or stretched part would not.
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(samples), 1.5);
    EXPECT_LT(far, samples / 200);
}

TEST(CanvasScaler, TextsAreRasterisedAtTheScaledSizeNotStretched) {
    // A 12-pixel text on a canvas scaled by 3 must be the same pixels as a
    // 36-pixel text in a rectangle three times as large, not a blown-up 12-pixel one.
    auto scene = [](const char* scaler, int fontSize, int side, int x, int y) {
        return Root(scaler, R"({"name": "Label", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" +
                                std::to_string(side * 2) + ", " + std::to_string(side) + R"(]},
            "components": [{"kind": "Text", "text": "Sharp <size=)" + std::to_string(fontSize + fontSize / 2) +
                                R"(>ab</size> 9", "fontSize": )" + std::to_string(fontSize) + "}]}");
    };
    const RgbaImage scaled = DrawAt({300, 200}, scene(R"({"kind": "CanvasScaler", "scaleFactor": 3})", 12, 40, 50, 30));
    const RgbaImage native = DrawAt({300, 200}, scene(R"({"kind": "CanvasScaler"})", 36, 120, 150, 90));
    ASSERT_EQ(scaled.pixels.size(), native.pixels.size());
    int lit = 0, differing = 0;
    for (size_t i = 0; i < native.pixels.size(); ++i) {
        lit += i % 4 == 0 && native.pixels[i] > 128;
        differing += scaled.pixels[i] != native.pixels[i];
    }
    EXPECT_GT(lit, 200) << "the text is drawn";
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace slidekit::platform
