// The scene tree drawn into pixels by both painters (the software one of
// headless runs and the SDL one of the window, here on SDL's software renderer): what shows where,
// blending, groups, transforms, fills, clipping and order, checked by probing
// pixels and against golden pictures with a tolerance.
#include "platform/render/UiRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/render/PngFile.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScrollRect.h"
#include "support/Golden.h"
#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::platform {
namespace {

using testing::MatchesGolden;
using testing::UiScene;

// Builds small scenes through UiScene, draws them on a 64x64 screen and checks the pixels read
// back. Most tests share the Render fixture: a test fills the tree behind `ui`, Draw() sends it
// through UiRenderer into the painter under test and returns the frame, and At() with ExpectNear()
// compares single pixels. Scene points count up from the bottom-left, while pixels count down from
// the top-left, so a point at height y is probed at SIDE - y. Loops that build a scene per round
// call UiScene::Reset() and set the screen size again first. The Render tests run once per painter
// through the instantiation at the end; the polygon test needs no painter and runs once.
constexpr int SIDE = 64;

// A 2x2 picture: red, green on the top row; blue, white below.
std::shared_ptr<Sprite> QuadrantSprite() {
    auto texture = std::make_shared<Texture2D>();
    texture->width = texture->height = 2;
    // Four bytes a texel, rows stored from the top. A painter that took the rows as running
    // upwards would swap red with blue, which the orientation test probes for.
    texture->pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->width = sprite->height = 2;
    return sprite;
}

// A picture of w x h texels of random colours, or one-texel black and white
// stripes; `rect` (x, y, w, h from the bottom-left) cuts a sprite from it.
std::shared_ptr<Sprite> PictureSprite(int w, int h, bool stripes, FilterMode filter = FilterMode::Bilinear,
                                      glm::vec4 rect = {}) {
    auto texture = std::make_shared<Texture2D>();
    texture->width = w;
    texture->height = h;
    // A fixed seed makes the colours the same on each run and machine, which the golden pictures
    // depend on.
    std::uint32_t state = 99;
    for (int i = 0; i < w * h; ++i) {
        // Unsigned 32-bit arithmetic wraps around by definition, so the sequence is the same
        // everywhere.
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator of this kind repeat after very
        // few steps.
        const auto c = static_cast<std::uint8_t>(state >> 24);
        if (stripes) {
            // Stripes follow the running index, not the column, so they stand upright only when w
            // is even; an odd w would shift each row by one and give a chequerboard.
            const std::uint8_t v = i % 2 ? 255 : 0;
            texture->pixels.insert(texture->pixels.end(), {v, v, v, 255});
        } else {
            // The three channels differ so that a channel mix-up shows. c * 7 is computed as int
            // and cut to its low byte: c = 100 gives 100, 155 and 700 - 512 = 188.
            texture->pixels.insert(texture->pixels.end(), {c, static_cast<std::uint8_t>(255 - c), static_cast<std::uint8_t>(c * 7), 255});
        }
    }
    texture->filterMode = filter;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    // An all-zero rect, the default, stands for the whole picture.
    if (rect == glm::vec4{}) rect = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    sprite->x = rect.x, sprite->y = rect.y, sprite->width = rect.z, sprite->height = rect.w;
    // The filter is set on both the texture and the sprite, so the two agree whichever one is
    // read.
    sprite->filterMode = filter;
    return sprite;
}

// A 6x6 pattern with 2-pixel borders: corners top-left red, top-right yellow,
// bottom-left magenta, bottom-right cyan; edges green; the middle 2x2 has a
// blue left column and a white right one, so a repeat shows as stripes. Each
// pattern pixel is 8x8 texels at 800 pixels a unit, so it is one unit on an
// overlay canvas, and a renderer sampling a texel off at a part's edge still
// shows the part's colour.
std::shared_ptr<Sprite> BorderedSprite(glm::vec4 border = {2, 2, 2, 2}) {
    constexpr int SCALE = 8;
    auto texture = std::make_shared<Texture2D>();
    texture->width = texture->height = 6 * SCALE;
    for (int ty = 0; ty < 6 * SCALE; ++ty)  // rows from the top
        for (int tx = 0; tx < 6 * SCALE; ++tx) {
            // Whole division turns texels into pattern pixels: texel columns 16 to 23 are pattern
            // column 2.
            const int x = tx / SCALE, y = ty / SCALE;
            // The colours mark fixed borders of two pattern pixels whatever `border` says. A test
            // can therefore pass other borders and tell from the colours where the cuts fell.
            const bool left = x < 2, right = x >= 4, top = y < 2, bottom = y >= 4;
            glm::u8vec4 c(0, 255, 0, 255);
            if (top && left) c = {255, 0, 0, 255};
            else if (top && right) c = {255, 255, 0, 255};
            else if (bottom && left) c = {255, 0, 255, 255};
            else if (bottom && right) c = {0, 255, 255, 255};
            else if (!left && !right && !top && !bottom) c = x == 2 ? glm::u8vec4(0, 0, 255, 255) : glm::u8vec4(255);
            texture->pixels.insert(texture->pixels.end(), {c.r, c.g, c.b, c.a});
        }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->width = sprite->height = 6 * SCALE;
    // The argument counts pattern pixels in the order left, bottom, right, top; the sprite wants
    // texels, so {2, 2, 4, 2} becomes {16, 16, 32, 16}.
    sprite->border = border * static_cast<float>(SCALE);
    sprite->pixelsPerUnit = 100.0f * SCALE;
    sprite->filterMode = FilterMode::Point;  // shrunk 8 times: filtered, the parts would mix at their edges
    return sprite;
}

// The parameter of the Render tests: each of them runs once with each value.
enum class PainterKind { Software, Sdl };

// Returns a new painter on each call, so tests can set a second one beside the fixture's. The
// software painter takes ownership of the font set it is given.
std::unique_ptr<IPainter> MakePainter(PainterKind kind) {
    if (kind == PainterKind::Software) return std::make_unique<SoftwarePainter>(std::make_unique<TtfFonts>());
    return std::make_unique<SdlPainter>();
}

// Holds the scene, the painter under test and a renderer tied to that painter. A test that needs
// another painter or a factory for painters makes its own renderer on the same scene.
class Render : public ::testing::TestWithParam<PainterKind> {
protected:
    // Runs after the members below are built, so the painter and renderer exist before the screen
    // has its size; it is in place by the first Draw().
    Render() {
        Screen().width = SIDE;
        Screen().height = SIDE;
    }
    // The frame as the renderer draws it now.
    RgbaImage Draw() {
        // The order matters: the renderer leaves a finished frame on the painter, the pixels are
        // read from it, and only then does End() close it. Tests that drive a painter of their own
        // also read before any End().
        renderer.Draw();
        RgbaImage image;
        painter->ReadPixels(image.pixels, image.width, image.height);
        painter->End();
        return image;
    }
    // RGBA at x, y from the top-left.
    static glm::ivec4 At(const RgbaImage& image, int x, int y) {
        // Widened to size_t before multiplying, so that the index cannot overflow int. For x = 12,
        // y = 32 in a 64-wide frame it is (32 * 64 + 12) * 4 = 8240. There is no range check: x
        // and y must lie inside the image.
        const auto* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The object must already carry an Image, as the pointer is used without a check; objects made
    // with `false` as the last argument of UiScene::Rect get none here. The returned reference
    // lets a caller go on to set more on the same component.
    Image& ImageOf(SceneObject& o, glm::vec4 color) {
        auto* image = o.GetComponent<Image>();
        image->color = color;
        return *image;
    }

    UiScene ui;
    // Declared before the renderer on purpose: members are built in this order and destroyed in
    // reverse, so the reference the renderer receives is valid for its whole life.
    std::unique_ptr<IPainter> painter = MakePainter(GetParam());
    UiRenderer renderer{*painter};
};

// Compares all four channels with non-fatal checks, so one wrong pixel reports each channel that
// is off. A tolerance of 0 asks for the exact colour; blended colours get 1 or 2 for rounding.
void ExpectNear(glm::ivec4 actual, glm::ivec4 expected, int tolerance, const std::string& where) {
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << where << " channel " << c;
}

TEST_P(Render, ImagesBlendOverEachOtherInTreeOrder) {
    auto& canvas = ui.Canvas();
    // A position is the rectangle's centre: red covers columns 8 to 39 and blue 24 to 55, so they
    // overlap in 24 to 39. The probes at 12, 32 and 52 fall in red alone, both, and blue alone.
    ImageOf(UiScene::Rect(canvas, "Red", {24, 32}, {32, 32}), {1, 0, 0, 1});
    ImageOf(UiScene::Rect(canvas, "Blue", {40, 32}, {32, 32}), {0, 0, 1, 0.5f});
    auto image = Draw();
    ExpectNear(At(image, 12, 32), {255, 0, 0, 255}, 1, "red alone");
    // Half of 255 is 127.5: blue adds that much and lets the same share of red through, hence 128
    // in both channels. The frame's own alpha stays at 255.
    ExpectNear(At(image, 32, 32), {128, 0, 128, 255}, 2, "blue at half over red");
    ExpectNear(At(image, 52, 32), {0, 0, 128, 255}, 2, "blue at half over the black screen");
    ExpectNear(At(image, 2, 2), {0, 0, 0, 255}, 0, "nothing drawn");
}

TEST_P(Render, ScreenPointsCountUpFromTheBottomAndSpritesKeepTheirOrientation) {
    auto& canvas = ui.Canvas();
    ImageOf(UiScene::Rect(canvas, "Low", {8, 8}, {16, 16}), {1, 1, 0, 1});
    // Centred at (40, 40) and 32 wide, the picture covers columns 24 to 55 and, counted from the
    // top, rows 8 to 39. Its quadrants meet at column 40 and row 24, and the probes stay well
    // clear of those seams.
    UiScene::Rect(canvas, "Picture", {40, 40}, {32, 32}).GetComponent<Image>()->sprite.Set(QuadrantSprite());
    auto image = Draw();
    ExpectNear(At(image, 8, SIDE - 8), {255, 255, 0, 255}, 0, "an image near the bottom-left");
    ExpectNear(At(image, 30, 14), {255, 0, 0, 255}, 0, "the picture's top-left");
    ExpectNear(At(image, 50, 14), {0, 255, 0, 255}, 0, "top-right");
    ExpectNear(At(image, 30, 34), {0, 0, 255, 255}, 0, "bottom-left");
    ExpectNear(At(image, 50, 34), {255, 255, 255, 255}, 0, "bottom-right");
}

TEST_P(Render, CanvasGroupAlphaMultipliesDownTheTreeUnlessAGroupIgnoresItsParents) {
    auto& canvas = ui.Canvas();
    auto& outer = UiScene::Rect(canvas, "Outer", {32, 32}, {64, 64}, false);
    outer.AddComponent<CanvasGroup>()->alpha = 0.5f;
    ImageOf(UiScene::Rect(outer, "Half", {16, 32}, {16, 16}), {1, 1, 1, 1});
    // A rectangle of no size, so that a child at {0, 0} is centred on the point itself.
    auto& inner = UiScene::Rect(outer, "Inner", {32, 32}, {0, 0}, false);
    // Multiplies with the outer group: 0.5 * 0.5 = 0.25, and white over black becomes 64.
    inner.AddComponent<CanvasGroup>()->alpha = 0.5f;
    ImageOf(UiScene::Rect(inner, "Quarter", {0, 0}, {16, 16}), {1, 1, 1, 1});
    auto& alone = UiScene::Rect(outer, "Alone", {48, 32}, {0, 0}, false);
    auto* own = alone.AddComponent<CanvasGroup>();
    own->alpha = 1.0f;
    // Cuts the chain at this group. Without it the child would take the outer 0.5 and show as 128.
    own->ignoreParentGroups = true;
    ImageOf(UiScene::Rect(alone, "Whole", {0, 0}, {16, 16}), {1, 1, 1, 1});
    auto image = Draw();
    ExpectNear(At(image, 16, 32), {128, 128, 128, 255}, 2, "one group at half");
    ExpectNear(At(image, 32, 32), {64, 64, 64, 255}, 2, "two groups at half");
    ExpectNear(At(image, 48, 32), {255, 255, 255, 255}, 1, "a group ignoring its parents");
    // The group is switched off on the live tree and the scene drawn again, so the renderer must
    // read the groups anew for each frame.
    outer.GetComponent<CanvasGroup>()->SetEnabled(false);
    ExpectNear(At(Draw(), 16, 32), {255, 255, 255, 255}, 1, "a disabled group fades nothing");
}

TEST_P(Render, RotationAndScaleOfRectanglesShowOnTheScreen) {
    auto& canvas = ui.Canvas();
    auto& turned = UiScene::Rect(canvas, "Turned", {32, 32}, {32, 32});
    ImageOf(turned, {0, 1, 0, 1});
    // Turned by 45 degrees, the half side of 16 reaches 16 * 1.414 = 22.6 along the axes. The tip
    // probes at 20 are beyond the upright edge at 16 but inside that; the corner probe has 14 + 14
    // = 28, which lies outside.
    turned.GetTransform().SetLocalEulerAngles({0, 0, 45});
    auto image = Draw();
    // A diamond: its tips reach past the upright square, its corners are cut.
    ExpectNear(At(image, 32, 32 - 20), {0, 255, 0, 255}, 0, "above, past the upright square");
    ExpectNear(At(image, 32 + 20, 32), {0, 255, 0, 255}, 0, "right, past the upright square");
    ExpectNear(At(image, 32 + 14, 32 - 14), {0, 0, 0, 255}, 0, "the upright square's corner");

    turned.GetTransform().SetLocalEulerAngles({0, 0, 0});
    // The half sizes become 16 * 0.5 = 8 across and 16 * 1.5 = 24 up, so 22 above the middle is
    // lit and 12 to the right is not.
    turned.GetTransform().SetLocalScale({0.5f, 1.5f, 1});
    image = Draw();
    ExpectNear(At(image, 32, 32 - 22), {0, 255, 0, 255}, 0, "stretched up");
    ExpectNear(At(image, 32 + 12, 32), {0, 0, 0, 255}, 0, "squeezed sideways");
}

TEST_P(Render, FilledImagesShowTheirFillAmount) {
    struct Case {
        const char* name;
        Image::FillMethod method;
        int origin;
        // Each pair sits on either side of the fill's edge: 0.3 of 40 pixels is 12, and the
        // straight fills are probed 8 and 16 pixels in from the side they start at.
        glm::ivec2 lit, dark;  // pixels from the image's top-left of a 40x40 image
    };
    // What the origin means depends on the method: 0 and 1 are left and right for horizontal,
    // bottom and top for vertical. The radial case sweeps 0.3 * 360 = 108 degrees, past the
    // bottom-left corner at 45 but far short of the bottom-right one at 315.
    const Case cases[] = {
        {"horizontal from the left", Image::FillMethod::Horizontal, 0, {8, 20}, {16, 20}},
        {"horizontal from the right", Image::FillMethod::Horizontal, 1, {32, 20}, {24, 20}},
        {"vertical from the bottom", Image::FillMethod::Vertical, 0, {20, 32}, {20, 24}},
        {"vertical from the top", Image::FillMethod::Vertical, 1, {20, 8}, {20, 16}},
        // Clockwise from the bottom: the sweep passes the bottom-left corner first.
        {"radial from the bottom", Image::FillMethod::Radial360, 0, {4, 36}, {36, 36}},
    };
    for (const auto& c : cases) {
        // Each round starts from a fresh scene; the screen size is set again after the reset so
        // that the probes below keep their meaning.
        UiScene::Reset();
        Screen().width = Screen().height = SIDE;
        auto& canvas = ui.Canvas();
        auto& o = UiScene::Rect(canvas, "Fill", {32, 32}, {40, 40});
        auto& image = ImageOf(o, {1, 1, 1, 1});
        image.type = Image::Type::Filled;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(0.3f);
        auto drawn = Draw();
        // The image's top-left is at screen pixel (12, 12), as its centre at 32 less half of 40 is
        // 12.
        ExpectNear(At(drawn, 12 + c.lit.x, 12 + c.lit.y), {255, 255, 255, 255}, 0, std::string(c.name) + ": lit");
        ExpectNear(At(drawn, 12 + c.dark.x, 12 + c.dark.y), {0, 0, 0, 255}, 0, std::string(c.name) + ": dark");
        // An empty fill must draw nothing at all, so even the pixel nearest the origin goes dark.
        image.SetFillAmount(0.0f);
        ExpectNear(At(Draw(), 12 + c.lit.x, 12 + c.lit.y), {0, 0, 0, 255}, 0, std::string(c.name) + ": empty");
        // Lets go of this round's objects so that they do not pile up beside those of the next
        // round.
        ui.roots.clear();
    }
}

// Twice the shoelace area of a polygon.
float Area(const std::vector<glm::vec2>& p) {
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        // The index wraps so that the last point joins the first. An empty polygon skips the loop,
        // so the modulo is not taken by zero.
        const auto& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the area, with a sign that depends on the direction of the points; halving
    // it and dropping the sign gives the plain area. The unit square sums to 2 or -2 and returns
    // 1.
    return std::abs(twice) * 0.5f;
}

TEST(RadialFill, PolygonsCoverTheSweptShareOfTheSquare) {
    struct Case {
        float range;
        int origin;
        bool clockwise;
        // The amounts used end on a line of symmetry of the square (a quarter, half or whole of
        // the sweep), where the share of the angle equals the share of the area. At other amounts
        // the two differ: 108 of 360 degrees, 0.3 of the turn, covers about 0.29 of the square.
        float amount, area;
        glm::vec2 corner;  // a corner the polygon must hold (-1: none checked)
    };
    // Points are in a unit square with (0, 0) at the bottom-left and (1, 1) at the top-right.
    const Case cases[] = {
        {360, 0, true, 0.25f, 0.25f, {0, 0}},    // bottom to left
        {360, 0, false, 0.25f, 0.25f, {1, 0}},   // bottom to right
        {360, 2, true, 0.25f, 0.25f, {1, 1}},    // top to right
        {360, 0, true, 0.5f, 0.5f, {0, 1}},
        {360, 0, true, 1.0f, 1.0f, {1, 1}},
        {180, 0, true, 0.5f, 0.5f, {0, 0}},      // from the left edge up
        {180, 0, true, 1.0f, 1.0f, {1, 1}},
        {90, 0, true, 0.5f, 0.5f, {0, 1}},       // bottom-left corner, from the left edge
        {90, 0, false, 0.5f, 0.5f, {1, 0}},
        {90, 2, true, 1.0f, 1.0f, {0, 0}},
    };
    // One vector serves all the calls, so the function has to replace what the previous call left
    // in it.
    std::vector<glm::vec2> polygon;
    for (const auto& c : cases) {
        RadialFillPolygon(c.range, c.origin, c.clockwise, c.amount, polygon);
        std::string what = std::to_string(static_cast<int>(c.range)) + " origin " + std::to_string(c.origin) +
                           (c.clockwise ? " clockwise " : " counter-clockwise ") + std::to_string(c.amount);
        EXPECT_NEAR(Area(polygon), c.area, 1e-4f) << what;
        // The area alone cannot tell directions apart: a quarter from the bottom measures 0.25
        // either way round. The corner does, being (0, 0) clockwise and (1, 0) counter-clockwise.
        bool holds = false;
        for (auto p : polygon) holds = holds || glm::length(p - c.corner) < 1e-5f;
        EXPECT_TRUE(holds) << what;
    }
    // The vector still holds the last case's points here, so this also checks that an amount of
    // zero clears it.
    RadialFillPolygon(360, 0, true, 0.0f, polygon);
    EXPECT_TRUE(polygon.empty());
}

TEST_P(Render, AMaskClipsItsDescendantsToItsRectangle) {
    auto& canvas = ui.Canvas();
    auto& view = UiScene::Rect(canvas, "View", {32, 32}, {32, 32});
    ImageOf(view, {0, 0, 1, 1});
    view.AddComponent<ScrollRect>();
    auto* mask = view.AddComponent<Mask>();
    // Child positions count from the parent's bottom-left, so {16, 16} is the middle of the view.
    // The content reaches from 2 to 62 on the screen and the view only from 16 to 48, so a probe
    // at row 12 is lit exactly when nothing clips it.
    ImageOf(UiScene::Rect(view, "Content", {16, 16}, {60, 60}), {1, 0, 1, 0.5f});
    ImageOf(UiScene::Rect(canvas, "After", {4, 4}, {8, 8}), {0, 1, 1, 1});
    auto image = Draw();
    // Half of magenta over the mask's blue: red rises to 128, and blue stays full because both
    // layers have it.
    ExpectNear(At(image, 32, 32), {128, 0, 255, 255}, 2, "content over the mask's own image");
    ExpectNear(At(image, 32, 12), {0, 0, 0, 255}, 0, "content above the mask");
    ExpectNear(At(image, 52, 32), {0, 0, 0, 255}, 0, "content right of the mask");
    // Drawn after the masked subtree and outside the mask's rectangle, so it shows only if the
    // clip was lifted again on leaving the mask.
    ExpectNear(At(image, 4, SIDE - 4), {0, 255, 255, 255}, 0, "a sibling after the mask is not clipped");
    // Hiding the graphic leaves black under the content, so blue falls from 255 to 128 while the
    // clip stays in force.
    mask->showMaskGraphic = false;
    image = Draw();
    ExpectNear(At(image, 32, 32), {128, 0, 128, 255}, 2, "a mask that hides its graphic");
    ExpectNear(At(image, 32, 12), {0, 0, 0, 255}, 0, "and still clips");
    mask->SetEnabled(false);
    ExpectNear(At(Draw(), 32, 12), {128, 0, 128, 255}, 2, "a disabled mask clips nothing");
}

// One sprite pixel is one unit on an overlay canvas; the 40x40 image's local
// pixel (x, y), counted from its bottom-left, is at screen (12 + x, 51 - y).
TEST_P(Render, SlicedAndTiledImagesKeepTheirCornersAndStretchOrRepeatTheRest) {
    const glm::ivec4 RED{255, 0, 0, 255}, YELLOW{255, 255, 0, 255}, MAGENTA{255, 0, 255, 255}, CYAN{0, 255, 255, 255},
        GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255}, BLACK{0, 0, 0, 255};
    struct Probe {
        glm::ivec2 local;
        glm::ivec4 color;
    };
    struct Case {
        const char* name;
        Image::Type type;
        // In pattern pixels, as BorderedSprite takes them.
        glm::vec4 border;
        bool fillCenter;
        std::vector<Probe> probes;
    };
    // The probes follow from the layout. Sliced: the middle runs from 2 to 38 and its two columns
    // stretch to 18 units each, so blue turns to white at 20. Tiled: the middle repeats every 2
    // units from 2, so 37 is the second column, white. Without borders the whole 6-unit picture
    // repeats, so 37 = 36 + 1 is magenta, and 38 = 36 + 2 is green.
    const Case cases[] = {
        {"sliced: corners at their size, edges and middle stretched", Image::Type::Sliced, {2, 2, 2, 2}, true,
         {{{0, 0}, MAGENTA}, {{1, 1}, MAGENTA}, {{39, 0}, CYAN}, {{0, 39}, RED}, {{39, 39}, YELLOW},
          {{3, 1}, GREEN}, {{1, 30}, GREEN}, {{20, 38}, GREEN}, {{38, 20}, GREEN},
          {{3, 20}, BLUE}, {{19, 20}, BLUE}, {{21, 20}, WHITE}, {{36, 20}, WHITE}}},
        {"sliced without the middle", Image::Type::Sliced, {2, 2, 2, 2}, false,
         {{{1, 1}, MAGENTA}, {{3, 1}, GREEN}, {{20, 20}, BLACK}, {{30, 10}, BLACK}}},
        {"sliced without borders: simple", Image::Type::Sliced, {0, 0, 0, 0}, true,
         {{{3, 1}, MAGENTA}, {{3, 38}, RED}, {{20, 1}, GREEN}}},
        {"tiled: corners at their size, the middle repeated", Image::Type::Tiled, {2, 2, 2, 2}, true,
         {{{1, 1}, MAGENTA}, {{38, 38}, YELLOW}, {{2, 20}, BLUE}, {{3, 20}, WHITE}, {{4, 20}, BLUE},
          {{37, 20}, WHITE}, {{20, 1}, GREEN}, {{1, 20}, GREEN}}},
        {"tiled without the middle", Image::Type::Tiled, {2, 2, 2, 2}, false,
         {{{2, 20}, BLACK}, {{20, 1}, GREEN}}},
        {"tiled without borders: the whole picture repeated", Image::Type::Tiled, {0, 0, 0, 0}, true,
         {{{1, 1}, MAGENTA}, {{7, 1}, MAGENTA}, {{13, 13}, MAGENTA}, {{4, 4}, YELLOW}, {{4, 1}, CYAN}, {{1, 4}, RED}, {{2, 2}, BLUE},
          {{37, 1}, MAGENTA}, {{38, 1}, GREEN}}},  // the last column of repeats is cut at the edge
    };
    for (const auto& c : cases) {
        UiScene::Reset();
        Screen().width = Screen().height = SIDE;
        auto& image = *UiScene::Rect(ui.Canvas(), "Panel", {32, 32}, {40, 40}).GetComponent<Image>();
        // The borders belong to the sprite, so each case builds a sprite of its own.
        image.sprite.Set(BorderedSprite(c.border));
        image.type = c.type;
        image.fillCenter = c.fillCenter;
        auto drawn = Draw();
        for (const auto& p : c.probes)
            ExpectNear(At(drawn, 12 + p.local.x, 51 - p.local.y), p.color, 0,
                       std::string(c.name) + " at " + std::to_string(p.local.x) + "," + std::to_string(p.local.y));
        // The image starts at column 12, so this is the pixel directly beside it; a part placed
        // one pixel too far left would light it.
        ExpectNear(At(drawn, 11, 32), BLACK, 0, std::string(c.name) + ": nothing left of the image");
        ui.roots.clear();
    }
}

TEST_P(Render, SlicedBordersShrinkTogetherInARectangleNarrowerThanThem) {
    // 4 units wide, side borders of 2 and 4 units: they get 4/3 and 8/3 units.
    auto& image = *UiScene::Rect(ui.Canvas(), "Thin", {32, 32}, {4, 40}).GetComponent<Image>();
    // Left 2 and right 4 need 6 units where there are 4, so both are scaled by 4/6. The right
    // border holds pattern columns 2 to 5 and starts at 4/3.
    image.sprite.Set(BorderedSprite({2, 2, 4, 2}));
    image.type = Image::Type::Sliced;
    auto drawn = Draw();  // the image covers screen columns 30 to 33
    ExpectNear(At(drawn, 29, 32), {0, 0, 0, 255}, 0, "nothing left of the rectangle");
    ExpectNear(At(drawn, 34, 32), {0, 0, 0, 255}, 0, "nothing right of it");
    // The right border's four pattern pixels start with two of the bottom edge.
    ExpectNear(At(drawn, 30, 51), {255, 0, 255, 255}, 0, "the bottom-left corner");
    // The centre of column 32 is 2.5 units in, or 1.17 past the start of the right border. At 2/3
    // of a unit per pattern pixel that is 1.75 pattern pixels, so pattern column 3: the green
    // edge.
    ExpectNear(At(drawn, 32, 51), {0, 255, 0, 255}, 0, "the right border's inner half");
    // The centre at 3.5 is 3.25 pattern pixels into the right border, which is pattern column 5,
    // the cyan corner.
    ExpectNear(At(drawn, 33, 51), {0, 255, 255, 255}, 0, "the right border's outer half");
}

// A sprite of a huge pixelsPerUnit makes tiles far below a pixel (here 1e-14
// units): they grow so that few are drawn, along one axis as along both, and
// the image still covers its rectangle and nothing else.
TEST_P(Render, TiledPartsFarBelowAPixelGrowSoTheImageStillDraws) {
    struct Case {
        const char* name;
        // Set straight in texels, without the scaling BorderedSprite does. In the first case 32 +
        // 16 uses up all 48 texels across, so the middle has no width.
        glm::vec4 border;  // texels of the 48x48 sprite
    } cases[] = {
        {"the middle repeats down only (no width left between the side borders)", {32, 16, 16, 16}},
        {"the middle repeats both ways", {16, 16, 16, 16}},
    };
    for (const auto& c : cases) {
        UiScene::Reset();
        Screen().width = Screen().height = SIDE;
        auto sprite = BorderedSprite();
        sprite->border = c.border;
        // A 16-texel tile shrinks to about 3e-13 units, so drawing it at its true size would take
        // over 1e14 repeats along one side of the 40-unit image.
        sprite->pixelsPerUnit = 5.4e15f;
        auto& image = *UiScene::Rect(ui.Canvas(), "Panel", {32, 32}, {40, 40}).GetComponent<Image>();
        image.sprite.Set(sprite);
        image.type = Image::Type::Tiled;
        auto drawn = Draw();
        // Which colour lands on a pixel depends on how far the tiles grew, so the test asks only
        // that something was drawn. The pattern has no black in it, which makes black a sure sign
        // of a gap.
        for (glm::ivec2 p : {glm::ivec2{13, 13}, {32, 32}, {50, 50}})
            EXPECT_NE(At(drawn, p.x, p.y), glm::ivec4(0, 0, 0, 255)) << c.name << " at " << p.x << "," << p.y;
        ExpectNear(At(drawn, 10, 32), {0, 0, 0, 255}, 0, std::string(c.name) + ": nothing left of the image");
        ui.roots.clear();
    }
}

// A mask turned by 45 degrees around the screen's middle: its outline is a
// diamond reaching 22.6 pixels from the middle; the box around it is 45 wide.
TEST_P(Render, RotatedMasksClipToTheirOutlineNotItsBoxAndNestedMasksToTheOverlap) {
    auto& canvas = ui.Canvas();
    auto& view = UiScene::Rect(canvas, "View", {32, 32}, {32, 32}, false);
    view.GetTransform().SetLocalEulerAngles({0, 0, 45});
    view.AddComponent<RectMask2D>();
    auto& content = UiScene::Rect(view, "Content", {16, 16}, {80, 80});
    ImageOf(content, {1, 1, 1, 1});
    // Undoes the parent's turn, so the content's own edges lie far outside the mask and only the
    // diamond shapes what is seen.
    content.GetTransform().SetLocalEulerAngles({0, 0, -45});  // upright again on the screen
    auto image = Draw();
    ExpectNear(At(image, 32, 32), {255, 255, 255, 255}, 0, "the middle");
    ExpectNear(At(image, 32, 32 - 20), {255, 255, 255, 255}, 0, "towards a tip of the diamond");
    // 14 + 14 = 28 is more than 22.6, so the point is outside the diamond, though 14 on each axis
    // is well within its bounding box.
    ExpectNear(At(image, 32 + 14, 32 - 14), {0, 0, 0, 255}, 0, "inside the box, outside the diamond");
    ExpectNear(At(image, 32 - 14, 32 + 14), {0, 0, 0, 255}, 0, "the opposite corner of the box");
    // The pointer follows the same outline.
    EXPECT_EQ(EventSystem::Instance().Raycast({32, 32 + 20}), &content);
    EXPECT_EQ(EventSystem::Instance().Raycast({32 + 14, 32 + 14}), nullptr);

    // An upright mask inside it: only where both hold.
    auto& inner = UiScene::Rect(view, "Inner", {16, 16}, {32, 32}, false);
    inner.GetTransform().SetLocalEulerAngles({0, 0, -45});
    inner.AddComponent<RectMask2D>();
    // At 80x80 the content covers the overlap of both masks at any turn about the middle, so the
    // probes below depend on the masks alone.
    content.SetParent(&inner, false);
    image = Draw();
    ExpectNear(At(image, 32, 32), {255, 255, 255, 255}, 0, "nested: the middle");
    // The upright mask reaches 16 from the middle, so it cuts the tip at 20, which the diamond
    // alone let through.
    ExpectNear(At(image, 32, 32 - 20), {0, 0, 0, 255}, 0, "nested: a tip outside the upright mask");
    // Inside the upright mask, as 12 is less than 16, but 12 + 12 = 24 is past the diamond's 22.6.
    ExpectNear(At(image, 32 + 12, 32 - 12), {0, 0, 0, 255}, 0, "nested: a corner outside the diamond");
    ExpectNear(At(image, 32 + 8, 32 - 8), {255, 255, 255, 255}, 0, "nested: inside both");
}

TEST_P(Render, TextsUnderARotatedMaskAreCutToItsOutline) {
    auto& canvas = ui.Canvas();
    auto& view = UiScene::Rect(canvas, "View", {32, 32}, {32, 32}, false);
    view.GetTransform().SetLocalEulerAngles({0, 0, 45});
    view.AddComponent<RectMask2D>();
    auto& label = UiScene::Rect(view, "Label", {16, 16}, {64, 64}, false);
    label.GetTransform().SetLocalEulerAngles({0, 0, -45});
    auto* text = label.AddComponent<Text>();
    // Far more text than the diamond can hold, so that glyphs meet its outline on all sides.
    text->text = "MMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMM";
    text->fontSize = 12;
    text->alignment = Text::Alignment::MiddleCenter;
    auto image = Draw();
    int inside = 0, outside = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            // Pixel centres clearly on either side of the diamond |dx| + |dy| = 22.6.
            const float d = std::abs(x + 0.5f - 32) + std::abs(y + 0.5f - 32);
            // The text is light on black, so any red at all marks a glyph pixel, soft edges
            // included.
            if (At(image, x, y).r == 0) continue;
            if (d < 21.6f) ++inside;
            else if (d > 23.6f) ++outside;
        }
    // Guards the next check: with no text drawn at all, nothing would be outside either.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_P(Render, CanvasesDrawBySortingOrderThenTreeOrderAndInactiveObjectsNotAtAll) {
    // Built first but sorted last, so drawing the canvases in the order they were made would put
    // blue on top and fail.
    auto& top = ui.Canvas("Top", 5);
    ImageOf(UiScene::Rect(top, "Over", {32, 32}, {20, 20}), {1, 0, 0, 1});
    auto& bottom = ui.Canvas("Bottom", 0);
    ImageOf(UiScene::Rect(bottom, "Under", {32, 32}, {40, 40}), {0, 0, 1, 1});
    auto& hidden = UiScene::Rect(bottom, "Hidden", {10, 10}, {8, 8});
    ImageOf(hidden, {1, 1, 1, 1});
    // Two different switches are tested: this one turns off the whole object, the one below only
    // the Image component on an object that stays active.
    hidden.SetActive(false);
    auto& off = UiScene::Rect(bottom, "Off", {54, 54}, {8, 8});
    ImageOf(off, {1, 1, 1, 1}).SetEnabled(false);
    auto image = Draw();
    ExpectNear(At(image, 32, 32), {255, 0, 0, 255}, 0, "the higher sorting order on top");
    ExpectNear(At(image, 16, 32), {0, 0, 255, 255}, 0, "the lower one around it");
    ExpectNear(At(image, 10, SIDE - 10), {0, 0, 0, 255}, 0, "an inactive object");
    ExpectNear(At(image, 54, SIDE - 54), {0, 0, 0, 255}, 0, "a disabled image");
}

// A camera into a 16x16 texture sees a camera canvas: red on its left half,
// blue on its right; an overlay canvas shows the texture on the screen.
TEST_P(Render, ACameraWithARenderTextureDrawsWhatItSeesIntoItAndNotOnTheScreen) {
    const glm::ivec4 RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255}, BLACK{0, 0, 0, 255};
    // Both ways of drawing into the texture must give the same result: with a painter the renderer
    // makes for it, and with the one painter that also draws the screen.
    for (bool ownPainter : {true, false}) {
        UiScene::Reset();
        Screen().width = Screen().height = SIDE;
        const std::string how = ownPainter ? "own painter: " : "screen's painter: ";
        auto target = std::make_shared<RenderTexture>(16, 16, 0);
        auto camObject = SceneObject::Create("Cam");
        auto* camera = camObject->AddComponent<Camera>();
        // Half the height of the view: 16 world units over 16 texture rows.
        camera->orthographicSize = 8;  // one world unit a texture pixel
        camera->backgroundColor = {0, 1, 0, 1};
        camera->targetTexture.Set(target);
        camObject->GetTransform().SetPosition({0, 0, -10});
        auto& seen = ui.Canvas("Seen");
        auto* c = seen.GetComponent<Canvas>();
        c->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
        c->worldCamera.Set(&seen, camObject.get());
        seen.GetRectTransform()->SetOverlayRoot(false);
        seen.GetRectTransform()->SetSizeDelta({0, 0});
        ImageOf(UiScene::Rect(seen, "Left", {-4, 0}, {8, 16}), {1, 0, 0, 1});
        // Only 12 high where the left one is 16, so two texture rows above and below it stay free
        // to show the camera's background.
        ImageOf(UiScene::Rect(seen, "Right", {4, 0}, {8, 12}), {0, 0, 1, 1});
        auto& screen = ui.Canvas("Screen", 1);
        auto& shown = UiScene::Rect(screen, "Shown", {32, 32}, {32, 32}, false);
        // Shows 16 texture pixels on 32 screen pixels from 16 to 47, two for one: screen (44, 17)
        // shows texture pixel (14, 0), which is background.
        shown.AddComponent<RawImage>()->texture.Set(target);

        auto screenPainter = MakePainter(GetParam());
        const PainterKind kind = GetParam();
        // The factory passed as the second argument lets the renderer make further painters of the
        // same kind; without it, the screen's painter has to serve for the texture as well.
        UiRenderer drawer = ownPainter ? UiRenderer(*screenPainter, [kind] { return MakePainter(kind); })
                                       : UiRenderer(*screenPainter);
        drawer.Draw();
        RgbaImage image;
        screenPainter->ReadPixels(image.pixels, image.width, image.height);
        screenPainter->End();
        // Wraps the texture's pixels as an image so that At() can probe them like a frame.
        const RgbaImage texture{target->width, target->height, target->pixels};
        ExpectNear(At(texture, 2, 8), RED, 0, how + "the texture's left");
        ExpectNear(At(texture, 12, 8), BLUE, 0, how + "the texture's right");
        ExpectNear(At(texture, 12, 0), {0, 255, 0, 255}, 0, how + "the camera's background where nothing is");
        ExpectNear(At(image, 20, 32), RED, 0, how + "the raw image shows the left");
        ExpectNear(At(image, 44, 32), BLUE, 0, how + "and the right");
        ExpectNear(At(image, 44, 17), {0, 255, 0, 255}, 0, how + "and the background");
        ExpectNear(At(image, 4, SIDE - 8), BLACK, 0, how + "the camera canvas is not drawn on the screen");

        // A camera that sees nothing clears its texture to its background.
        c->SetEnabled(false);
        camera->backgroundColor = {0, 0, 0, 0};
        drawer.Draw();
        screenPainter->End();
        // All 1024 bytes must be zero, alpha too, so the old picture is gone and the transparent
        // background is written as it is.
        EXPECT_EQ(std::count(target->pixels.begin(), target->pixels.end(), 0u), 16 * 16 * 4) << how;
    }
}

TEST_P(Render, TextsDrawInsideTheirRectangleOnly) {
    auto& canvas = ui.Canvas();
    auto& label = UiScene::Rect(canvas, "Label", {32, 32}, {48, 24}, false);
    auto* text = label.AddComponent<Text>();
    // Mixes a bold run, glyphs of two scripts and a line too long for 48 units, so styling and
    // wrapping both get a chance to leave the rectangle.
    text->text = "<b>Hi</b> 世界 wrapping words";
    text->fontSize = 12;
    text->color = {1, 1, 0, 1};
    auto image = Draw();
    int inside = 0, outside = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            bool lit = At(image, x, y).r > 0;
            // The 48x24 rectangle centred at 32: columns 8 to 55 and rows 20 to 43, the right and
            // bottom bounds excluded.
            bool within = x >= 8 && x < 56 && y >= 20 && y < 44;
            (within ? inside : outside) += lit;
            if (lit) {
                EXPECT_EQ(At(image, x, y).b, 0) << "yellow glyphs only, at " << x << "," << y;
            }
        }
    // Without this a text that drew nothing would pass the check for glyphs outside.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

// The pixels of a drawn frame that `keep` accepts: how many, and their box.
struct LitPixels {
    // The box starts inside out, so the first accepted pixel sets all four sides. With none
    // accepted the count stays 0 and x1 stays below x0. The start at SIDE suits frames no larger
    // than that.
    int count = 0, x0 = SIDE, y0 = SIDE, x1 = -1, y1 = -1;
};
// Scans the whole frame once, widening the box with each accepted pixel; both ends of the box are
// inclusive.
LitPixels LitWhere(const RgbaImage& image, const std::function<bool(glm::ivec4)>& keep) {
    LitPixels lit;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            if (!keep({p[0], p[1], p[2], p[3]})) continue;
            ++lit.count;
            lit.x0 = std::min(lit.x0, x), lit.x1 = std::max(lit.x1, x);
            lit.y0 = std::min(lit.y0, y), lit.y1 = std::max(lit.y1, y);
        }
    return lit;
}

TEST_P(Render, RichTextTagsStyleTheirRunsAndShowAsWrittenWhenTheFlagIsOff) {
    auto& label = UiScene::Rect(ui.Canvas(), "Label", {32, 32}, {64, 40}, false);
    auto* text = label.AddComponent<Text>();
    text->fontSize = 12;
    auto lit = [](glm::ivec4 c) { return c.r + c.g + c.b > 0; };
    // Changes the shared label and returns a finished copy of the frame, so two calls inside one
    // check do not disturb each other in whichever order they run.
    auto drawn = [&](const std::string& s, bool rich = true) {
        text->text = s;
        text->richText = rich;
        return Draw();
    };

    auto image = drawn("<color=#ff0000>MMM</color> <color=blue>MMM</color>");
    // Soft glyph edges over black are only darker shades of the same colour, so testing for zero
    // in the other channels catches them too.
    const auto red = LitWhere(image, [](glm::ivec4 c) { return c.r > 0 && c.g == 0 && c.b == 0; });
    const auto blue = LitWhere(image, [](glm::ivec4 c) { return c.b > 0 && c.r == 0 && c.g == 0; });
    EXPECT_GT(red.count, 20);
    EXPECT_GT(blue.count, 20);
    // Any lit pixel that is neither pure red nor pure blue would make the total larger than the
    // sum.
    EXPECT_EQ(LitWhere(image, lit).count, red.count + blue.count) << "no glyph in the text's own white";
    EXPECT_LT(red.x1, blue.x0) << "the red run before the blue one";

    const auto plain = LitWhere(drawn("MMMM"), lit);
    const auto bold = LitWhere(drawn("<b>MMMM</b>"), lit);
    const auto big = LitWhere(drawn("<size=24>MMMM</size>"), lit);
    // Whole-number arithmetic for "more than a tenth heavier"; the size check below asks for one
    // and a half times the height in the same way.
    EXPECT_GT(bold.count, plain.count * 11 / 10) << "bold strokes are heavier";
    EXPECT_GT(big.y1 - big.y0, (plain.y1 - plain.y0) * 3 / 2) << "twice the size";
    EXPECT_NE(drawn("<i>MMMM</i>").pixels, drawn("MMMM").pixels) << "italic slants";

    const auto off = drawn("<b>MM</b>", false);
    // Nine characters are drawn instead of two, so the line has to be more than twice as long.
    EXPECT_GT(LitWhere(off, lit).x1 - LitWhere(off, lit).x0, LitWhere(drawn("<b>MM</b>"), lit).x1 * 2)
        << "the tags are drawn when the flag is off";
    // Drawing with the flag off gives the text as written, so equal pixels prove that the faulty
    // markup was neither dropped nor half applied.
    EXPECT_EQ(drawn("<b>MM").pixels, drawn("<b>MM", false).pixels) << "an unclosed tag is shown as written";
    EXPECT_EQ(drawn("<size=x>MM</size>").pixels, drawn("<size=x>MM</size>", false).pixels) << "a bad value too";

    label.AddComponent<CanvasGroup>()->alpha = 0.5f;
    image = drawn("<color=#ff0000>MMM</color>");
    // Full red at half alpha comes to about 128, so nothing may pass 140, while the check for more
    // than 100 makes sure the run was drawn.
    const auto faded = LitWhere(image, [](glm::ivec4 c) { return c.r > 140; });
    EXPECT_EQ(faded.count, 0) << "a coloured run still fades with its group";
    EXPECT_GT(LitWhere(image, [](glm::ivec4 c) { return c.r > 100; }).count, 5);
}

// A Latin-only font of the system's (fonts-liberation2) as a game's font asset.
std::shared_ptr<Font> LatinFont() {
    const char* path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    std::ifstream in(path, std::ios::binary);
    // A function that returns a value cannot use the fatal ASSERT form. With the file missing, the
    // font comes back with empty bytes and the calling test goes on.
    EXPECT_TRUE(in) << path << " is missing: install fonts-liberation2";
    std::ostringstream bytes;
    // Copies the file byte for byte; formatted reading would stop at white space.
    bytes << in.rdbuf();
    auto font = std::make_shared<Font>();
    font->SetName("Fonts/Latin");
    font->bytes = bytes.str();
    return font;
}

// `part` found in `whole` at some offset, pixel for pixel, where `part` is lit.
bool Contains(const RgbaImage& whole, const RgbaImage& part, const LitPixels& partLit, int dx, int dy) {
    // Compares the whole box around the lit pixels, dark ones between strokes included, so a stray
    // neighbour inside it counts as a difference. An empty box compares nothing and returns true,
    // so callers should know that `part` has lit pixels.
    for (int y = partLit.y0; y <= partLit.y1; ++y)
        for (int x = partLit.x0; x <= partLit.x1; ++x) {
            const int wx = x + dx, wy = y + dy;
            // A shifted box that leaves the frame is no match, and checking first keeps the index
            // below in range.
            if (wx < 0 || wy < 0 || wx >= whole.width || wy >= whole.height) return false;
            for (int c = 0; c < 4; ++c)
                if (whole.pixels[(static_cast<size_t>(wy) * whole.width + wx) * 4 + c] !=
                    part.pixels[(static_cast<size_t>(y) * part.width + x) * 4 + c])
                    return false;
        }
    return true;
}

TEST_P(Render, ALatinFontsTextShowsChineseInTheDefaultFontsGlyphs) {
    auto& label = UiScene::Rect(ui.Canvas(), "Label", {32, 32}, {64, 30}, false);
    auto* text = label.AddComponent<Text>();
    text->fontSize = 16;
    auto lit = [](glm::ivec4 c) { return c.r > 0; };
    text->text = "你好";
    const RgbaImage byDefault = Draw();
    text->font.Set(LatinFont());
    const RgbaImage fallenBack = Draw();
    EXPECT_GT(LitWhere(byDefault, lit).count, 60);
    // The whole frames must be equal, so the fallback has to match in position and line layout as
    // well as in glyph shapes.
    EXPECT_EQ(fallenBack.pixels, byDefault.pixels) << "the Latin font has no Chinese: the default font draws it";

    text->text = "MM";
    // Drawn alone to find the last column the letters reach; this relies on them starting at the
    // same place when more text follows.
    const LitPixels latin = LitWhere(Draw(), lit);
    text->text = "MM你好";
    const RgbaImage mixed = Draw();
    // Despite its name this counts every lit pixel of the mixed line, letters included, which is
    // why it is compared with the sum of both parts at the end.
    const LitPixels chinese = LitWhere(mixed, [&](glm::ivec4 c) { return c.r > 0; });
    const LitPixels alone = LitWhere(byDefault, lit);
    // The Chinese starts right of the Latin letters and is the default font's, pixel for pixel.
    const LitPixels right = [&] {
        LitPixels r;
        for (int y = 0; y < mixed.height; ++y)
            for (int x = latin.x1 + 1; x < mixed.width; ++x)
                if (mixed.pixels[(static_cast<size_t>(y) * mixed.width + x) * 4] > 0) {
                    r.x0 = std::min(r.x0, x), r.y0 = std::min(r.y0, y), ++r.count;
                }
        return r;
    }();
    EXPECT_EQ(right.count, alone.count);
    // The offset carries the corner of the Chinese drawn alone onto its corner in the mixed line,
    // so only the place may differ, not a single pixel of the glyphs.
    EXPECT_TRUE(Contains(mixed, byDefault, alone, right.x0 - alone.x0, right.y0 - alone.y0));
    EXPECT_EQ(chinese.count, latin.count + alone.count);
}

// Like a damaged picture, a damaged font is one error naming it, and its texts
// draw in the default font; a size far past the largest is drawn at the largest.
TEST_P(Render, ADamagedFontOrAHugeSizeDrawsInTheDefaultFontWithOneErrorNamingIt) {
    auto& label = UiScene::Rect(ui.Canvas(), "Label", {32, 32}, {64, 30}, false);
    auto* text = label.AddComponent<Text>();
    text->fontSize = 16;
    text->text = "MM";
    const RgbaImage byDefault = Draw();
    auto broken = LatinFont();
    broken->SetName("Fonts/Broken");
    // Cut down to its first 2000 bytes, the file is no longer a complete font.
    broken->bytes.resize(2000);
    text->font.Set(broken);
    // Starts after the reference frame, so only messages from the frames with the broken font are
    // collected.
    slidekit::testing::LogCapture log;
    RgbaImage drawn;
    EXPECT_NO_THROW(drawn = Draw());
    // A second frame with the same font, to show that the error is not repeated each time the text
    // is drawn.
    EXPECT_NO_THROW(Draw());
    EXPECT_EQ(drawn.pixels, byDefault.pixels) << "the default font draws the text";
    const auto errors = log->Messages(LogLevel::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& m) { return m.find("font 'Fonts/Broken'") != std::string::npos; }),
              1)
        << ::testing::PrintToString(errors);

    text->font.Set(nullptr);
    // The size limit itself gives the reference, so the check holds if the limit is ever changed.
    text->fontSize = MAX_FONT_SIZE;
    const RgbaImage largest = Draw();
    text->fontSize = 1000000;
    RgbaImage huge;
    EXPECT_NO_THROW(huge = Draw());
    EXPECT_EQ(huge.pixels, largest.pixels);
}

TEST_P(Render, EmojiDrawInTheirOwnColoursWhateverTheTextsTint) {
    auto& label = UiScene::Rect(ui.Canvas(), "Label", {32, 32}, {64, 40}, false);
    auto* text = label.AddComponent<Text>();
    text->fontSize = 28;
    text->text = "🎉";
    const RgbaImage white = Draw();
    // A wide gap between the strongest and weakest channel picks out real colours; white or grey
    // glyph pixels have nearly equal channels and do not count.
    const auto coloured = LitWhere(white, [](glm::ivec4 c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80;
    });
    EXPECT_GT(coloured.count, 50) << "the emoji's own colours";
    EXPECT_LT(coloured.x1 - coloured.x0, 40) << "scaled to the text's size";
    text->color = {1, 0, 0, 1};
    // Byte for byte the same frame: a red tint that was multiplied in would take the green and
    // blue out of the emoji.
    EXPECT_EQ(Draw().pixels, white.pixels) << "a tint leaves emoji colours alone";
    text->color = {1, 1, 1, 1};
    text->richText = true;
    text->text = "<color=blue>🎉</color>";
    EXPECT_EQ(Draw().pixels, white.pixels) << "a coloured run too";

    text->richText = false;
    text->text = "🎉";
    // Green and half transparent at once: the green must have no effect, while the alpha must
    // halve the emoji over the black screen.
    text->color = {0, 1, 0, 0.5f};
    const RgbaImage half = Draw();
    int checked = 0;
    for (size_t i = 0; i < white.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (white.pixels[i + c] > 100) {
                // Only channels above 100 are compared, where a halving stands out from rounding:
                // 200 must come out as 100, give or take 3.
                EXPECT_NEAR(half.pixels[i + c], white.pixels[i + c] / 2, 3) << "the text's alpha applies";
                ++checked;
            }
    // Makes sure the loop above compared something.
    EXPECT_GT(checked, 50);
}

TEST_P(Render, ACharacterNoFontHasShowsAsABoxAndIsLoggedOnce) {
    // What was reported is remembered outside the fixture, so a run with the other painter in the
    // same process could otherwise have used up the one warning.
    ForgetReportedGlyphs();
    testing::LogCapture log;
    auto& label = UiScene::Rect(ui.Canvas(), "Score", {32, 32}, {64, 30}, false);
    auto* text = label.AddComponent<Text>();
    text->fontSize = 16;
    text->font.Set(LatinFont());
    // The first code point of Unicode's private use area, which has no standard character.
    text->text = "\uE000";
    EXPECT_GT(LitWhere(Draw(), [](glm::ivec4 c) { return c.r > 0; }).count, 10) << "the font's missing-glyph box";
    // The string is new but the missing character is the same, so the renderer must remember
    // characters, not texts.
    text->text = "1 \uE000";
    Draw();
    // Compares the complete list of warnings, so a repeat or any other warning fails the test as
    // well.
    EXPECT_EQ(log->Messages(LogLevel::Warning),
              std::vector<std::string>{"text 'Score' has no glyph for U+E000 in any font"});
    // Leaves no memory of this character behind for tests that run later.
    ForgetReportedGlyphs();
}

// Golden pictures: each scene drawn must match its PNG within a tolerance
// (SLIDEKIT_UPDATE_GOLDEN=1 writes them instead).
// SDL's software renderer, which the SDL painter draws with off screen, is held
// to the pictures where it is right: it samples a texture of a few texels
// off its middle and places slanted edges half a pixel up and left, where the
// window's accelerated renderer and the headless painter agree with the pictures.
struct Golden {
    // One scene and the name of its PNG. With `sdlSoftware` false the scene is skipped for the SDL
    // painter and checked with the software one only.
    const char* name;
    std::function<void(UiScene&)> build;
    bool sdlSoftware = true;
};

TEST_P(Render, ScenesMatchTheirGoldenPictures) {
    const Golden cases[] = {
        {"overlap_alpha", [](UiScene& s) {
             auto& c = s.Canvas();
             UiScene::Rect(c, "A", {26, 30}, {30, 30}).GetComponent<Image>()->color = {1, 0.5f, 0, 1};
             UiScene::Rect(c, "B", {38, 36}, {30, 30}).GetComponent<Image>()->color = {0, 0.4f, 1, 0.6f};
             UiScene::Rect(c, "C", {32, 24}, {20, 20}).GetComponent<Image>()->color = {1, 1, 1, 0.3f};
         }},
        {"group_half", [](UiScene& s) {
             auto& c = s.Canvas();
             auto& g = UiScene::Rect(c, "Group", {32, 32}, {48, 48});
             g.GetComponent<Image>()->color = {0.2f, 0.8f, 0.2f, 1};
             g.AddComponent<CanvasGroup>()->alpha = 0.5f;
             UiScene::Rect(g, "Child", {24, 24}, {24, 24}).GetComponent<Image>()->sprite.Set(QuadrantSprite());
         }, false},
        {"rotated_child", [](UiScene& s) {
             auto& c = s.Canvas();
             auto& parent = UiScene::Rect(c, "Parent", {32, 32}, {40, 40});
             parent.GetComponent<Image>()->color = {0.3f, 0.3f, 0.8f, 1};
             auto& child = UiScene::Rect(parent, "Child", {20, 20}, {24, 12});
             child.GetComponent<Image>()->color = {1, 0.9f, 0.1f, 1};
             child.GetTransform().SetLocalEulerAngles({0, 0, 30});
             child.GetTransform().SetLocalScale({1.5f, 1.0f, 1.0f});
         }, false},
        {"text_latin_chinese", [](UiScene& s) {
             auto& c = s.Canvas();
             auto& o = UiScene::Rect(c, "Label", {32, 32}, {60, 56}, false);
             auto* t = o.AddComponent<Text>();
             t->text = "Level 3\n关卡 完成";
             t->fontSize = 14;
             t->alignment = Text::Alignment::MiddleCenter;
         }},
        {"fill_radial_0_3", [](UiScene& s) {
             // Method and origin are not set, so the picture also holds the Image defaults for a
             // filled image in place.
             auto& c = s.Canvas();
             auto* image = UiScene::Rect(c, "Fill", {32, 32}, {48, 48}).GetComponent<Image>();
             image->type = Image::Type::Filled;
             image->SetFillAmount(0.3f);
             image->color = {0.9f, 0.2f, 0.4f, 1};
         }},
        // Scaled pictures; SDL's software renderer filters by its own rule, so only
        // point sampling (which the SDL painter lays on whole pixels) matches there.
        {"enlarged_bilinear", [](UiScene& s) {
             UiScene::Rect(s.Canvas(), "Big", {32, 32}, {32, 32}).GetComponent<Image>()->sprite.Set(PictureSprite(8, 8, false));
         }, false},
        {"enlarged_point", [](UiScene& s) {
             UiScene::Rect(s.Canvas(), "Big", {32, 32}, {32, 32})
                 .GetComponent<Image>()->sprite.Set(PictureSprite(8, 8, false, FilterMode::Point));
         }},
        {"shrunk_eighth", [](UiScene& s) {
             // Eight one-texel stripes fall on each screen pixel, four black and four white.
             // Averaging them gives an even grey, while picking single texels would give solid
             // black or white.
             UiScene::Rect(s.Canvas(), "Small", {32, 32}, {32, 32}).GetComponent<Image>()->sprite.Set(PictureSprite(256, 256, true));
         }, false},
        {"atlas_sprite_enlarged", [](UiScene& s) {
             // The middle 4x4 of a 12x4 atlas; its neighbours must not bleed in at the edges.
             UiScene::Rect(s.Canvas(), "Cut", {32, 32}, {48, 48})
                 .GetComponent<Image>()->sprite.Set(PictureSprite(12, 4, false, FilterMode::Bilinear, {4, 0, 4, 4}));
         }, false},
        {"rotated_picture", [](UiScene& s) {
             auto& o = UiScene::Rect(s.Canvas(), "Turned", {32, 32}, {36, 36});
             o.GetComponent<Image>()->sprite.Set(PictureSprite(6, 6, false));
             o.GetTransform().SetLocalEulerAngles({0, 0, 30});
         }, false},
        {"masked_scroll_view", [](UiScene& s) {
             auto& c = s.Canvas();
             auto& view = UiScene::Rect(c, "View", {32, 32}, {40, 28});
             view.GetComponent<Image>()->color = {0.15f, 0.15f, 0.15f, 1};
             view.AddComponent<ScrollRect>();
             view.AddComponent<RectMask2D>();
             for (int row = 0; row < 4; ++row) {
                 // The centres lie at 34, 22, 10 and -2 in a view 28 high: the first row is wholly
                 // above it, the next two are inside, and the last spans -7 to 3 and is cut at the
                 // bottom edge.
                 auto& item = UiScene::Rect(view, "Item" + std::to_string(row), {20, 34 - row * 12.0f}, {36, 10});
                 item.GetComponent<Image>()->color = {0.2f + 0.2f * row, 0.6f, 1.0f - 0.2f * row, 1};
             }
         }},
    };
    for (const auto& c : cases) {
        if (GetParam() == PainterKind::Sdl && !c.sdlSoftware) continue;
        UiScene::Reset();
        Screen().width = Screen().height = SIDE;
        c.build(ui);
        std::string why;
        // A mismatch puts its reason into `why`, and as the check is not fatal the remaining
        // scenes are still compared.
        EXPECT_TRUE(MatchesGolden(Draw(), std::string("tests/platform/golden/") + c.name + ".png", why))
            << c.name << ": " << why;
        ui.roots.clear();
    }
}

TEST_P(Render, TheSameSceneDrawsTheSameBytes) {
    auto& canvas = ui.Canvas();
    auto& o = UiScene::Rect(canvas, "Turned", {30, 34}, {30, 20});
    // Slanted edges, part transparency and glyphs of two scripts in one scene: the places where
    // rounding or leftover state would most likely change a byte.
    ImageOf(o, {0.7f, 0.3f, 0.9f, 0.8f});
    o.GetTransform().SetLocalEulerAngles({0, 0, 17});
    UiScene::Rect(canvas, "Label", {32, 32}, {60, 30}, false).AddComponent<Text>()->text = "Same 同";
    auto first = Draw();
    // The second frame comes from a new painter and renderer over the same tree, so equal bytes
    // show that the result depends on the scene and not on what an earlier frame left behind.
    auto other = MakePainter(GetParam());
    UiRenderer again(*other);
    again.Draw();
    RgbaImage second;
    other->ReadPixels(second.pixels, second.width, second.height);
    EXPECT_EQ(first.pixels, second.pixels);
}

// The lambda names the runs, so a failure reads as Software or Sdl instead of an index. A new
// PainterKind has to be added to the values and to this naming, since test names must be unique.
INSTANTIATE_TEST_SUITE_P(Painters, Render, ::testing::Values(PainterKind::Software, PainterKind::Sdl),
                         [](const auto& info) { return info.param == PainterKind::Software ? "Software" : "Sdl"; });

}  // namespace
}  // namespace slidekit::platform
