// The headless painter's own rasterising, probed pixel by pixel where its fast
// paths could go wrong: coverage at sub-pixel edges, quads partly or wholly off
// the frame, clip edges, shared edges between triangles, texel sampling of
// narrow and mirrored textures, filtered reads of enlarged, shrunk, rotated
// and atlas pictures against a plain transcription of the filter, zero alpha, blending arithmetic, cached texts
// and input that is not a number.
#include "platform/render/SoftwarePainter.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/TtfFonts.h"
#include "platform/store/StoreAssets.h"

namespace slidekit::platform {
namespace {

// Frames are small enough to compare every pixel. Pixel x has its centre at x + 0.5, which the
// expected values below rest on.
constexpr int SIDE = 16;
const glm::vec4 BLACK(0, 0, 0, 1);
// For tests that need exact texel values. Draws that pass no sampling are filtered when the
// picture is enlarged or shrunk.
const PaintSampling POINT{FilterMode::Point};

// Edges in frame pixels, with y growing downwards. Nothing orders the corners: x0 may exceed x1,
// and one test relies on that.
struct Box {
    float x0, y0, x1, y1;
};

// Two triangles, corners in the order the scene walk gives them.
std::vector<PaintVertex> Quad(Box b, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}) {
    // uv0 belongs to the corner (x0, y0) and uv1 to (x1, y1), so swapping their x values mirrors
    // the picture.
    const PaintVertex tl{{b.x0, b.y0}, uv0}, tr{{b.x1, b.y0}, {uv1.x, uv0.y}}, br{{b.x1, b.y1}, uv1},
        bl{{b.x0, b.y1}, {uv0.x, uv1.y}};
    return {tl, tr, br, tl, br, bl};
}

// The same rectangle as four triangles meeting at its centre: never the quad path.
std::vector<PaintVertex> FourTriangles(Box b, glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}) {
    const auto q = Quad(b, uv0, uv1);
    // Position and uv are both halfway between opposite corners, so the four triangles map the
    // texture exactly as the two do, and both shapes can share one set of expected pixels.
    const PaintVertex c{(q[0].position + q[2].position) * 0.5f, (q[0].uv + q[2].uv) * 0.5f};
    // In Quad's list 0 is the top left, 1 the top right, 2 the bottom right and 5 the bottom left;
    // each side of the rectangle makes one triangle with the centre.
    return {q[0], q[1], c, q[1], q[2], c, q[2], q[5], c, q[5], q[0], c};
}

// Takes RGBA bytes row by row and does not compare their number with the size, which lets a test
// build a texture that is short of pixels.
std::shared_ptr<Texture2D> Strip(std::vector<std::uint8_t> rgba, int width, int height = 1) {
    auto texture = std::make_shared<Texture2D>();
    texture->width = width;
    texture->height = height;
    texture->pixels = std::move(rgba);
    return texture;
}

// Holds one painter per test: GoogleTest makes a new fixture for each, so a clip or cached text
// does not carry over to the next test. Within a test the painter is reused, and each Begin starts
// a new frame.
class Painting : public ::testing::Test {
protected:
    std::vector<std::uint8_t> Frame() {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        painter.ReadPixels(rgba, w, h);
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_EQ(w, SIDE);
        EXPECT_EQ(h, SIDE);
        return rgba;
    }
    static glm::ivec4 At(const std::vector<std::uint8_t>& f, int x, int y) {
        // Four bytes a pixel, row by row: pixel (3, 2) starts at (2 * 16 + 3) * 4 = 140. There is
        // no bounds check, so x and y must lie in 0 to 15.
        const auto* p = &f[(static_cast<size_t>(y) * SIDE + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Pixels that differ from the black frame, as y * SIDE + x.
    static std::set<int> Lit(const std::vector<std::uint8_t>& f) {
        // Alpha is not looked at, and a pixel painted black counts as unlit, so tests using this
        // draw in other colours over black.
        std::set<int> lit;
        for (int i = 0; i < SIDE * SIDE; ++i)
            if (f[i * 4] || f[i * 4 + 1] || f[i * 4 + 2]) lit.insert(i);
        return lit;
    }
    // Block(2, 5, 3, 7) holds 4 * 5 = 20 pixels. A reversed range gives an empty set.
    static std::set<int> Block(int x0, int x1, int y0, int y1) {  // inclusive
        std::set<int> s;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) s.insert(y * SIDE + x);
        return s;
    }

    SoftwarePainter painter{std::make_unique<TtfFonts>()};
};

TEST_F(Painting, QuadsLightThePixelsWhoseCentresLieInsideWhicheverPathDrawsThem) {
    // A pixel is lit if its centre is inside, with left and top edges counted in. From 2.5 to 5.5
    // that is pixels 2 to 4: the centre 2.5 lies on the left edge and is in, 5.5 on the right edge
    // is out. From 2.6 to 5.4 pixel 2 drops out, leaving 3 and 4.
    const struct {
        Box box;
        int x0, x1, y0, y1;  // lit, inclusive; x0 > x1 for none
        const char* what;
    } cases[] = {
        {{2, 3, 6, 8}, 2, 5, 3, 7, "whole pixels"},
        {{2.5f, 3.5f, 5.5f, 7.5f}, 2, 4, 3, 6, "edges through centres: left and top in, right and bottom out"},
        {{2.6f, 3.4f, 5.4f, 7.6f}, 3, 4, 3, 7, "sub-pixel edges"},
        {{6, 8, 2, 3}, 2, 5, 3, 7, "corners given the other way round"},
        {{-5, -5, 3, 2}, 0, 2, 0, 1, "partly off the top-left"},
        {{12, 14, 40, 30}, 12, 15, 14, 15, "partly off the bottom-right"},
        {{20, 2, 30, 8}, 1, 0, 0, 0, "wholly off the frame"},
        {{-9, 3, -1, 8}, 1, 0, 0, 0, "wholly off to the left"},
        {{2.2f, 2, 2.4f, 8}, 1, 0, 0, 0, "between two centres"},
    };
    for (const auto& c : cases) {
        for (bool split : {false, true}) {
            painter.Begin(SIDE, SIDE, BLACK);
            const auto v = split ? FourTriangles(c.box) : Quad(c.box);
            // Half alpha makes double drawing visible: white over black gives 127.5, stored as
            // 128, and a second blend would give about 191.
            painter.DrawTriangles(nullptr, v, {1, 1, 1, 0.5f});
            const auto frame = Frame();
            const std::string where = std::string(c.what) + (split ? " (four triangles)" : " (quad)");
            EXPECT_EQ(Lit(frame), c.x0 <= c.x1 ? Block(c.x0, c.x1, c.y0, c.y1) : std::set<int>{}) << where;
            // Half white once everywhere: no pixel of a shared edge blended twice.
            for (int i : Lit(frame)) EXPECT_EQ(At(frame, i % SIDE, i / SIDE), glm::ivec4(128, 128, 128, 255)) << where;
        }
    }
}

TEST_F(Painting, AFanOfSlantedTrianglesCoversExactlyThePolygonOnce) {
    // A convex heptagon around a centre off the pixel grid; no pixel centre lies on an edge.
    const glm::vec2 centre(7.31f, 8.17f);
    std::vector<glm::vec2> ring;
    for (int k = 0; k < 7; ++k) {
        // Seven equal steps from an odd starting angle. With a radius of 6.13 the whole polygon
        // stays inside the 16 x 16 frame, so no pixel is lost at its border.
        const float a = 0.3f + static_cast<float>(k) * 2.0f * 3.14159265f / 7.0f;
        ring.push_back(centre + 6.13f * glm::vec2(std::cos(a), std::sin(a)));
    }
    std::vector<PaintVertex> fan;
    // Neighbouring triangles share the spoke from the centre to a corner, and the modulo closes
    // the ring from the last corner to the first. A gap or an overlap along a spoke would show in
    // the checks below.
    for (int k = 0; k < 7; ++k) {
        fan.push_back({centre, {0, 0}});
        fan.push_back({ring[static_cast<size_t>(k)], {0, 0}});
        fan.push_back({ring[static_cast<size_t>((k + 1) % 7)], {0, 0}});
    }
    painter.Begin(SIDE, SIDE, BLACK);
    painter.DrawTriangles(nullptr, fan, {1, 1, 1, 0.5f});
    const auto frame = Frame();
    std::set<int> inside;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            bool in = true;
            // Independent of the painter: a point is inside if it lies on the same side of all
            // seven edges. With y downwards and the angle increasing, that side gives a positive
            // cross product.
            for (int k = 0; k < 7; ++k) {
                const glm::vec2 a = ring[static_cast<size_t>(k)], b = ring[static_cast<size_t>((k + 1) % 7)];
                in = in && (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0;
            }
            if (in) inside.insert(y * SIDE + x);
        }
    EXPECT_EQ(Lit(frame), inside);
    for (int i : Lit(frame)) EXPECT_EQ(At(frame, i % SIDE, i / SIDE).r, 128) << "pixel " << i << " blended once";
}

TEST_F(Painting, TheClipCutsEverySpanAtItsEdges) {
    // Clips are x, y, width and height, so {4, 5, 6, 3} leaves columns 4 to 9 and rows 5 to 7. The
    // others reach over the frame's edge, have no width, or lie wholly outside; {-3, -3, 5, 5}
    // leaves only columns and rows 0 and 1.
    const struct {
        PaintClip clip;
        int x0, x1, y0, y1;
    } cases[] = {
        {{4, 5, 6, 3}, 4, 9, 5, 7},
        {{-3, -3, 5, 5}, 0, 1, 0, 1},
        {{13, 10, 10, 10}, 13, 15, 10, 15},
        {{3, 3, 0, 4}, 1, 0, 0, 0},
        {{30, 3, 5, 4}, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        for (bool split : {false, true}) {
            painter.Begin(SIDE, SIDE, BLACK);
            painter.SetClip(c.clip);
            // The shape is larger than the frame on all sides, so the clip and the frame alone
            // decide what is lit.
            painter.DrawTriangles(nullptr, split ? FourTriangles({-2, -2, 20, 20}) : Quad({-2, -2, 20, 20}), {1, 0, 0, 1});
            EXPECT_EQ(Lit(Frame()), c.x0 <= c.x1 ? Block(c.x0, c.x1, c.y0, c.y1) : std::set<int>{})
                << "clip " << c.clip.x << "," << c.clip.y << " " << c.clip.width << "x" << c.clip.height
                << (split ? " (four triangles)" : " (quad)");
        }
    }
    // The last case above lit nothing, so all 256 pixels counted here must come from the draw
    // after the clip is removed.
    painter.SetClip(std::nullopt);
    painter.DrawTriangles(nullptr, Quad({0, 0, SIDE, SIDE}), {0, 1, 0, 1});
    EXPECT_EQ(Lit(Frame()).size(), static_cast<size_t>(SIDE * SIDE)) << "no clip: the whole frame";
}

TEST_F(Painting, NarrowAndMirroredPointSampledTexturesShowEachTexelUnderItsShareOfPixels) {
    // Red, green and blue texels in a row; a case with fewer texels uses the first ones.
    const std::vector<std::uint8_t> RGB = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    const glm::ivec4 R(255, 0, 0, 255), G(0, 255, 0, 255), B(0, 0, 255, 255);
    const struct {
        int texels;
        glm::vec2 uv0, uv1;
        // The box is 12 pixels wide, so three texels take 4 pixels each, or two entries each in
        // this list.
        std::vector<glm::ivec4> columns;  // of the 12 drawn, one per 2 pixels
        const char* what;
    } cases[] = {
        {1, {0, 0}, {1, 1}, {R, R, R, R, R, R}, "one texel"},
        {2, {0, 0}, {1, 1}, {R, R, R, G, G, G}, "two texels"},
        {3, {0, 0}, {1, 1}, {R, R, G, G, B, B}, "three texels"},
        {3, {1, 0}, {0, 1}, {B, B, G, G, R, R}, "mirrored"},
        {2, {0.5f, 0}, {1, 1}, {G, G, G, G, G, G}, "the right half of the texture"},
    };
    for (const auto& c : cases) {
        auto texture = Strip({RGB.begin(), RGB.begin() + 4 * c.texels}, c.texels);
        for (bool split : {false, true}) {
            painter.Begin(SIDE, SIDE, BLACK);
            const Box box{2, 4, 14, 10};
            painter.DrawTriangles(texture.get(), split ? FourTriangles(box, c.uv0, c.uv1) : Quad(box, c.uv0, c.uv1),
                                  {1, 1, 1, 1}, POINT);
            const auto frame = Frame();
            // Rows 4, 7 and 9 are the first, a middle and the last row of the box; with a texture
            // one row high they must be alike.
            for (int x = 0; x < 12; ++x)
                for (int y : {4, 7, 9})
                    EXPECT_EQ(At(frame, 2 + x, y), c.columns[static_cast<size_t>(x / 2)])
                        << c.what << (split ? " (four triangles)" : " (quad)") << " at " << 2 + x << "," << y;
        }
    }
    // A texture short of its pixels shows nothing.
    auto broken = Strip({255, 0, 0, 255}, 2, 2);
    painter.Begin(SIDE, SIDE, BLACK);
    // A 2 x 2 texture needs 16 bytes and this one has 4. The draw must be dropped as a whole,
    // without reading past the end.
    painter.DrawTriangles(broken.get(), Quad({0, 0, SIDE, SIDE}), {1, 1, 1, 1});
    EXPECT_TRUE(Lit(Frame()).empty());
}

// A filtered read of grey texels at a sample point (texel centres at whole
// numbers), held inside [lo, hi) on each axis: the plain transcription of
// bilinear filtering the painter is held to.
double BilinearGrey(const std::vector<double>& grey, int width, glm::dvec2 at, glm::ivec2 lo, glm::ivec2 hi) {
    // Each of the four neighbours is held inside the bounds by itself, so a read at the border
    // repeats the edge texel and does not mix in what lies beyond.
    auto texel = [&](int x, int y) {
        return grey[static_cast<size_t>(std::clamp(y, lo.y, hi.y - 1)) * width + std::clamp(x, lo.x, hi.x - 1)];
    };
    // Floor, not a plain cast, which would round towards zero. At -0.375 it gives x = -1 and fx =
    // 0.625, and both neighbours are then clamped to texel 0.
    const int x = static_cast<int>(std::floor(at.x)), y = static_cast<int>(std::floor(at.y));
    const double fx = at.x - x, fy = at.y - y;
    return (texel(x, y) * (1 - fx) + texel(x + 1, y) * fx) * (1 - fy) +
           (texel(x, y + 1) * (1 - fx) + texel(x + 1, y + 1) * fx) * fy;
}

// Expects greys from 0 to 255 in whole rows of the given width. Alpha is full, so drawing with a
// white tint shows the texel values unchanged.
std::shared_ptr<Texture2D> GreyTexture(const std::vector<double>& grey, int width) {
    std::vector<std::uint8_t> rgba;
    for (double g : grey) {
        const auto v = static_cast<std::uint8_t>(std::lround(g));
        rgba.insert(rgba.end(), {v, v, v, 255});
    }
    return Strip(rgba, width, static_cast<int>(grey.size()) / width);
}

TEST_F(Painting, EnlargedPicturesAreFilteredSmoothlyUnlessTheyAskForPointSampling) {
    // Four texels, 0 85 170 255, drawn over 16 pixels: filtered, a ramp that
    // rises inside each texel; point-sampled, four steps.
    const std::vector<double> ramp = {0, 85, 170, 255};
    auto texture = GreyTexture(ramp, 4);
    for (bool split : {false, true}) {
        const char* path = split ? " (four triangles)" : " (quad)";
        const Box box{0, 0, SIDE, SIDE};
        painter.Begin(SIDE, SIDE, BLACK);
        painter.DrawTriangles(texture.get(), split ? FourTriangles(box) : Quad(box), {1, 1, 1, 1});
        auto smooth = Frame();
        painter.Begin(SIDE, SIDE, BLACK);
        painter.DrawTriangles(texture.get(), split ? FourTriangles(box) : Quad(box), {1, 1, 1, 1}, POINT);
        auto blocky = Frame();
        for (int x = 0; x < SIDE; ++x) {
            // Each texel covers 4 pixels, and the 0.5 taken off moves texel centres to whole
            // numbers. Pixel 5 gives 5.5 / 4 - 0.5 = 0.875, so 85 * 0.875 is about 74, where point
            // sampling shows texel 5 / 4 = 1, the full 85.
            const double want = BilinearGrey(ramp, 4, {(x + 0.5) / 4 - 0.5, 0}, {0, 0}, {4, 1});
            for (int y : {0, 7, 15}) {
                EXPECT_NEAR(At(smooth, x, y).r, want, 1.0) << "filtered at " << x << "," << y << path;
                EXPECT_EQ(At(blocky, x, y).r, static_cast<int>(ramp[static_cast<size_t>(x / 4)])) << "point at " << x << path;
            }
        }
    }
}

TEST_F(Painting, PicturesAtTheirOwnSizeShowTheirTexelsUnfiltered) {
    std::vector<double> grey;
    // The factor 97 is odd, so the 64 values all differ and neighbours are far apart: a read that
    // is one texel off cannot pass.
    for (int i = 0; i < 64; ++i) grey.push_back((i * 97) % 256);
    auto texture = GreyTexture(grey, 8);
    // Whole pixels, and a hair off them as positions computed in floating point are.
    for (float offset : {0.0f, 1e-3f})
        for (bool split : {false, true}) {
            // Eight texels on eight pixels. With the small offset, plain filtering would mix in
            // about a thousandth of a neighbour, less than a grey level, and the comparison below
            // demands the exact texel.
            const Box box{4 + offset, 4, 12 + offset, 12};
            painter.Begin(SIDE, SIDE, BLACK);
            painter.DrawTriangles(texture.get(), split ? FourTriangles(box) : Quad(box), {1, 1, 1, 1});
            auto frame = Frame();
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(At(frame, 4 + x, 4 + y).r, grey[static_cast<size_t>(y * 8 + x)])
                        << x << "," << y << " offset " << offset << (split ? " (four triangles)" : " (quad)");
        }
}

TEST_F(Painting, AnEnlargedSpriteOfAnAtlasNeverReadsItsNeighbours) {
    // Three 2-texel columns, white | grey | white; the sprite is the grey middle.
    std::vector<double> atlas;
    // Columns 2 and 3 are grey 100, the rest white 255, so the smallest share of a neighbour
    // brightens the result.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) atlas.push_back(x / 2 == 1 ? 100 : 255);
    auto texture = GreyTexture(atlas, 6);
    // The rectangle, in texture coordinates, bounds what filtering may read; the vertices' uv
    // alone would not. Pixel 0 samples at 2 + 0.0625 - 0.5 = 1.5625, so without the bound 0.4375
    // of it would come from white column 1, giving about 168 where 100 is due.
    const PaintSampling middle{FilterMode::Bilinear, {2.0f / 6, 0, 4.0f / 6, 1}};
    for (bool split : {false, true}) {
        const Box box{0, 0, SIDE, SIDE};
        painter.Begin(SIDE, SIDE, BLACK);
        painter.DrawTriangles(texture.get(), split ? FourTriangles(box, {2.0f / 6, 0}, {4.0f / 6, 1}) : Quad(box, {2.0f / 6, 0}, {4.0f / 6, 1}),
                              {1, 1, 1, 1}, middle);
        auto frame = Frame();
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                ASSERT_EQ(At(frame, x, y), glm::ivec4(100, 100, 100, 255)) << x << "," << y << (split ? " (four triangles)" : " (quad)");
    }
}

TEST_F(Painting, APictureShrunkToAnEighthShowsTheAverageOfTheTexelsUnderEachPixel) {
    // One-texel stripes and random noise: nearest-texel reads of either alias;
    // each pixel must show the mean of the 8x8 texels it covers.
    constexpr int TEXELS = SIDE * 8;
    std::vector<double> stripes, noise;
    // A fixed start and unsigned arithmetic, which wraps by definition, make the same noise in
    // each run.
    std::uint32_t state = 12345;
    for (int y = 0; y < TEXELS; ++y)
        for (int x = 0; x < TEXELS; ++x) {
            // The mean over 8 columns is 127.5, while a read of a single texel can only return 0
            // or 255.
            stripes.push_back(x % 2 ? 255 : 0);
            state = state * 1664525u + 1013904223u;
            // The top eight bits give a grey from 0 to 255.
            noise.push_back(state >> 24);
        }
    for (const auto* grey : {&stripes, &noise}) {
        auto texture = GreyTexture(*grey, TEXELS);
        for (bool split : {false, true}) {
            const Box box{0, 0, SIDE, SIDE};
            painter.Begin(SIDE, SIDE, BLACK);
            painter.DrawTriangles(texture.get(), split ? FourTriangles(box) : Quad(box), {1, 1, 1, 1});
            auto frame = Frame();
            for (int py = 0; py < SIDE; ++py)
                for (int px = 0; px < SIDE; ++px) {
                    // Pixel (px, py) covers columns px * 8 to px * 8 + 7 and the matching rows, 64
                    // texels in all. The tolerance of 2 leaves room for rounding on the way to the
                    // average.
                    double sum = 0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x) sum += (*grey)[static_cast<size_t>(py * 8 + y) * TEXELS + px * 8 + x];
                    EXPECT_NEAR(At(frame, px, py).r, sum / 64, 2.0)
                        << (grey == &stripes ? "stripes" : "noise") << (split ? " (four triangles)" : " (quad)") << " at "
                        << px << "," << py;
                }
        }
    }
}

TEST_F(Painting, ARotatedEnlargedPictureIsFilteredInside) {
    // A 4x4 texture of random greys on a square turned by 30 degrees, 3 pixels
    // a texel: each pixel centre well inside shows the filtered read under it.
    std::vector<double> grey;
    for (int i = 0; i < 16; ++i) grey.push_back((i * 151 + 40) % 256);
    auto texture = GreyTexture(grey, 4);
    const glm::dvec2 centre(8, 8);
    // Half a side is 6 pixels, so the side of 12 holds 4 texels of 3 pixels each.
    const double angle = 30 * 3.14159265358979 / 180, half = 6;
    // Unit vectors along the turned square's own x and y axes. They serve both to place the
    // corners and, further down, to take a pixel back into the square.
    const glm::dvec2 ex(std::cos(angle), std::sin(angle)), ey(-std::sin(angle), std::cos(angle));
    auto corner = [&](double a, double b) { return glm::vec2(centre + ex * (a * half) + ey * (b * half)); };
    const PaintVertex tl{corner(-1, -1), {0, 0}}, tr{corner(1, -1), {1, 0}}, br{corner(1, 1), {1, 1}}, bl{corner(-1, 1), {0, 1}};
    const std::vector<PaintVertex> square = {tl, tr, br, tl, br, bl};
    painter.Begin(SIDE, SIDE, BLACK);
    painter.DrawTriangles(texture.get(), square, {1, 1, 1, 1});
    auto frame = Frame();
    int checked = 0;
    for (int py = 0; py < SIDE; ++py)
        for (int px = 0; px < SIDE; ++px) {
            const glm::dvec2 d = glm::dvec2(px + 0.5, py + 0.5) - centre;
            // The dot products undo the rotation: the offset from the centre is measured along
            // each axis of the square.
            const double a = glm::dot(d, ex) / half, b = glm::dot(d, ey) / half;  // -1..1 across the square
            // Leaves out the outer tenth on each side, so that only pixels well inside are
            // compared and the handling of slanted edges does not matter here.
            if (std::abs(a) > 0.8 || std::abs(b) > 0.8) continue;
            // Maps -1..1 to 0..4 texels and takes off the half texel: the centre, a = 0, reads at
            // 1.5, midway between texels 1 and 2.
            const double want = BilinearGrey(grey, 4, {(a + 1) * 2 - 0.5, (b + 1) * 2 - 0.5}, {0, 0}, {4, 4});
            EXPECT_NEAR(At(frame, px, py).r, want, 2.0) << px << "," << py;
            ++checked;
        }
    // Keeps the loop from passing with nothing compared. The inner square is 9.6 pixels wide, so
    // about 92 centres are expected.
    EXPECT_GT(checked, 60);
}

TEST_F(Painting, BlendingFollowsTheOverRuleAndZeroAlphaLeavesTheFrameAsItWas) {
    // In the second case red is 200 at half alpha over 0.2 * 255 = 51, so 100 + 25.5 = 125.5 is
    // expected. The texel with alpha 1 must add about one level over black, so very small alphas
    // may not be treated as zero without showing up within the tolerance.
    const struct {
        glm::vec4 background, tint;
        std::uint8_t texel[4];
    } cases[] = {
        {{0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}, {200, 100, 50, 255}},
        {{0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 0.5f}, {200, 100, 50, 255}},
        {{1, 1, 1, 1}, {0.5f, 1, 0.25f, 0.8f}, {255, 255, 255, 128}},
        {{0, 0, 0, 1}, {1, 1, 1, 1}, {255, 255, 255, 1}},
        {{0.9f, 0.1f, 0.5f, 1}, {1, 1, 1, 1}, {255, 255, 255, 0}},   // a transparent texel
        {{0.9f, 0.1f, 0.5f, 1}, {1, 1, 1, 0}, {255, 255, 255, 255}},  // a transparent tint
    };
    for (const auto& c : cases) {
        auto texture = Strip({c.texel[0], c.texel[1], c.texel[2], c.texel[3]}, 1);
        painter.Begin(SIDE, SIDE, c.background);
        const auto before = Frame();
        painter.DrawTriangles(texture.get(), Quad({0, 0, SIDE, SIDE}), c.tint);
        const auto after = Frame();
        // Texel and tint alpha multiply, so either one being zero makes the product exactly zero
        // and the comparison with 0 below holds.
        const float a = c.texel[3] / 255.0f * c.tint.a;
        for (int ch = 0; ch < 3; ++ch) {
            // Colour is not premultiplied: the tint scales the texel's colour, and alpha is
            // applied once, in the next line.
            const float src = c.texel[ch] / 255.0f * c.tint[ch];
            const float expected = 255.0f * (src * a + c.background[ch] * (1 - a));
            EXPECT_NEAR(At(after, 5, 5)[ch], expected, 1.0f) << "channel " << ch << ", alpha " << a;
        }
        // The backgrounds here are opaque, and blending must leave them so whatever the alpha of
        // the source.
        EXPECT_EQ(At(after, 5, 5).a, 255);
        if (a == 0) {
            // Compares the whole frame byte by byte, where the channel checks above look at one
            // pixel with a tolerance.
            EXPECT_EQ(after, before) << "nothing shows through zero alpha";
        }
    }
}

TEST_F(Painting, TextsBlendTheirGlyphsInsideTheirRectangleAndMoveByWholePixels) {
    PaintText text;
    text.text = "Hi 你";
    text.size = 12;
    text.width = 14;
    text.height = 14;
    // Corners run from the top left round to the bottom left, in the text's own orientation, so
    // their order and not just their place tells how the text is turned.
    auto place = [&](glm::vec2 tl) {
        text.corners[0] = tl;
        text.corners[1] = tl + glm::vec2(text.width, 0);
        text.corners[2] = tl + glm::vec2(text.width, text.height);
        text.corners[3] = tl + glm::vec2(0, text.height);
    };
    auto draw = [&] {
        painter.Begin(SIDE, SIDE, BLACK);
        painter.DrawText(text, {1, 1, 0, 1});
        return Frame();
    };
    place({0, 0});
    const auto first = draw();
    const auto lit = Lit(first);
    // Makes sure that glyphs were drawn at all; the checks in the loop below would pass on an
    // empty set.
    ASSERT_GT(lit.size(), 10u);
    for (int i : lit) {
        EXPECT_LT(i % SIDE, 14);
        EXPECT_LT(i / SIDE, 14);
        EXPECT_EQ(At(first, i % SIDE, i / SIDE).b, 0) << "yellow only";
    }
    // Same text, size and place, so the second drawing must match the first in every byte.
    EXPECT_EQ(draw(), first) << "drawn again from the cache";
    // The 14 x 14 rectangle still fits the frame after this shift, so no glyph pixel is cut off.
    place({2, 1});
    const auto moved = draw();
    // The bounds stop short so that x + 2 and y + 1 stay inside the frame.
    for (int y = 0; y + 1 < SIDE; ++y)
        for (int x = 0; x + 2 < SIDE; ++x)
            EXPECT_EQ(At(moved, x + 2, y + 1), At(first, x, y)) << x << "," << y;
    // Turned a quarter: the same glyphs through the triangle path, as many pixels lit.
    text.corners[0] = {14, 0};
    text.corners[1] = {14, 14};
    text.corners[2] = {0, 14};
    text.corners[3] = {0, 0};
    const auto turned = Lit(draw());
    // A quarter turn by whole pixels takes pixel centres to pixel centres, so the count must not
    // change; only the number is compared, not the shape.
    EXPECT_EQ(turned.size(), lit.size());
    text.text = "   ";
    place({0, 0});
    EXPECT_TRUE(Lit(draw()).empty()) << "spaces light nothing";
}

TEST_F(Painting, ReadingTheFrameShowsEveryDrawSoFarAndANewFrameStartsClear) {
    painter.Begin(SIDE, SIDE, BLACK);
    painter.DrawTriangles(nullptr, Quad({0, 0, SIDE, SIDE}), {1, 0, 0, 1});
    // The read comes in the middle of a frame: it must include the draw just made and leave the
    // frame open for the next one.
    EXPECT_EQ(At(Frame(), 12, 3), glm::ivec4(255, 0, 0, 255));
    painter.DrawTriangles(nullptr, Quad({8, 0, SIDE, SIDE}), {0, 0, 1, 1});
    auto frame = Frame();
    EXPECT_EQ(At(frame, 3, 3), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(At(frame, 12, 3), glm::ivec4(0, 0, 255, 255));
    painter.DrawTriangles(nullptr, Quad({0, 0, SIDE, SIDE}), {0, 1, 0, 1});  // never read nor ended
    // The background's alpha of 0 is stored as given, and 0.2 * 255 is 51. Any trace of the green
    // draw would change the green channel.
    painter.Begin(SIDE, SIDE, {0.2f, 0.2f, 0.2f, 0});
    EXPECT_EQ(At(Frame(), 3, 3), glm::ivec4(51, 51, 51, 0)) << "the new frame's background, nothing of the last";
}

// Frames taller than one band of rows: what crosses from band to band stays whole.
TEST(PaintingTall, ShapesAndTexturesCrossingBandsOfRowsStayWhole) {
    // The height stays below 256, so a row number fits in one colour byte. The size differs from
    // SIDE, so this test uses its own painter and reader and not the fixture.
    constexpr int W = 24, H = 150;
    SoftwarePainter painter(std::make_unique<TtfFonts>());
    // One texel row per frame row, each a different grey.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < H; ++y) rows.insert(rows.end(), {static_cast<std::uint8_t>(y), 0, 0, 255});
    auto texture = Strip(rows, 1, H);
    // Reaches from row 1 to row 147, so the long edges run through nearly the whole height. Its
    // smallest x is 3.3, which keeps it off the two columns used for the texture.
    const glm::vec2 a(3.3f, 1.7f), b(21.6f, 70.2f), c(5.1f, 147.9f);
    const PaintVertex triangle[] = {{a, {0, 0}}, {b, {0, 0}}, {c, {0, 0}}};
    painter.Begin(W, H, BLACK);
    // One texel per row at the picture's own height, so each row must show its own number in red,
    // unfiltered. A band that restarted the texture or slipped by a row would show a wrong number.
    painter.DrawTriangles(texture.get(), Quad({0, 0, 2, H}), {1, 1, 1, 1});
    painter.DrawTriangles(nullptr, triangle, {0, 1, 0, 1});
    std::vector<std::uint8_t> frame;
    int w = 0, h = 0;
    painter.ReadPixels(frame, w, h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    auto at = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * W + x) * 4]; };
    for (int y = 0; y < H; ++y) {
        EXPECT_EQ(at(1, y)[0], y) << "the texture's row " << y;
        for (int x = 2; x < W; ++x) {
            const glm::vec2 p(x + 0.5f, y + 0.5f);
            auto side = [&](glm::vec2 from, glm::vec2 to) { return (to.x - from.x) * (p.y - from.y) - (to.y - from.y) * (p.x - from.x); };
            // The corners are listed so that the inside is positive for all three edges, as with
            // the heptagon above.
            const bool inside = side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0;
            EXPECT_EQ(at(x, y)[1], inside ? 255 : 0) << x << "," << y;
        }
    }
}

TEST_F(Painting, PositionsThatAreNotNumbersOrVeryFarDrawSafely) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Three triangles: a position that is not a number, an infinite position, and finite positions
    // with a texture coordinate that is not a number.
    const PaintVertex bad[] = {{{nan, 1}, {0, 0}}, {{5, 5}, {0, 0}}, {{1, 9}, {0, 0}},
                               {{inf, 1}, {0, 0}}, {{5, 5}, {0, 0}}, {{1, 9}, {0, 0}},
                               {{1, 1}, {nan, 0}}, {{5, 5}, {0, 0}}, {{1, 9}, {0, 0}}};
    auto texture = Strip({255, 255, 255, 255}, 1);
    painter.Begin(SIDE, SIDE, BLACK);
    painter.DrawTriangles(texture.get(), bad, {1, 1, 1, 1});
    // Only the first two triangles: without a texture the third one's coordinates do not matter,
    // and its finite positions would rightly be drawn.
    painter.DrawTriangles(nullptr, std::span(bad, 6), {1, 1, 1, 1});
    EXPECT_TRUE(Lit(Frame()).empty());
    // A triangle reaching far beyond the frame still covers what it should.
    const PaintVertex huge[] = {{{-1e30f, -1e30f}, {0, 0}}, {{1e30f, -1e30f}, {1e30f, 0}}, {{0, 1e30f}, {0, 1e30f}}};
    painter.DrawTriangles(texture.get(), huge, {1, 1, 1, 1});
    // The triangle surrounds the frame, so the right result is all 256 pixels; merely skipping
    // large input would fail here.
    EXPECT_EQ(Lit(Frame()).size(), static_cast<size_t>(SIDE * SIDE));
}

}  // namespace
}  // namespace slidekit::platform
