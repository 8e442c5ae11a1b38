// Both painters read a point-sampled picture stretched over the screen by one
// rule: each pixel shows the texel under its centre, so the window and the
// headless pictures agree texel edge for texel edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/SoftwarePainter.h"
#include "platform/sdl/SdlPainter.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/store/StoreAssets.h"
#include "support/PaintedPixels.h"

namespace slidekit::platform {
namespace {

// w x h texels, each of its own colour.
std::shared_ptr<Texture2D> Distinct(int w, int h) {
    auto texture = std::make_shared<Texture2D>();
    texture->width = w;
    texture->height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texture->pixels.insert(texture->pixels.end(), {static_cast<std::uint8_t>(40 + 50 * x),
                                                           static_cast<std::uint8_t>(30 + 60 * y), 200, 255});
    return texture;
}

// The whole texture on x0, y0 .. x1, y1, point-sampled, in a 48 x 40 frame.
std::vector<std::uint8_t> Paint(IPainter& painter, const Texture& texture, float x0, float y0, float x1, float y1) {
    const PaintVertex quad[6] = {{{x0, y0}, {0, 0}}, {{x1, y0}, {1, 0}}, {{x1, y1}, {1, 1}},
                                 {{x0, y0}, {0, 0}}, {{x1, y1}, {1, 1}}, {{x0, y1}, {0, 1}}};
    PaintSampling sampling;
    sampling.filter = FilterMode::Point;
    return testing::PaintedPixels(painter, 48, 40,
                                  [&](IPainter& p) { p.DrawTriangles(&texture, quad, {1, 1, 1, 1}, sampling); });
}

TEST(PainterTexels, APointSampledStretchedPictureShowsTheSameTexelsInBothPainters) {
    const struct {
        int w, h;
        float x0, y0, x1, y1;
    } cases[] = {
        {5, 3, 0, 0, 10, 6},            // twice its size
        {5, 3, 2, 3, 19, 14},           // edges between pixels' centres
        {4, 4, 3.3f, 4.7f, 40.1f, 33.2f},
        {7, 5, 1.5f, 0.5f, 44.5f, 39.5f},  // edges on pixels' centres
        {3, 2, 0, 0, 48, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " over " + std::to_string(c.x0) + "," +
                     std::to_string(c.y0) + " .. " + std::to_string(c.x1) + "," + std::to_string(c.y1));
        auto texture = Distinct(c.w, c.h);
        SoftwarePainter software(std::make_unique<TtfFonts>());
        SdlPainter sdl;
        const auto a = Paint(software, *texture, c.x0, c.y0, c.x1, c.y1);
        const auto b = Paint(sdl, *texture, c.x0, c.y0, c.x1, c.y1);
        int differing = 0;
        std::string first;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
                if (!differing++) first = "pixel " + std::to_string(i / 4 % 48) + "," + std::to_string(i / 4 / 48);
            }
        EXPECT_EQ(differing, 0) << "first at " << first;
    }
}

}  // namespace
}  // namespace slidekit::platform
