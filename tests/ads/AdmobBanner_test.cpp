/*
 * Checks how BannerLayoutFor turns a banner's design position and size into the units the ad SDK
 * expects. The first test runs a table of screens and placements, with expected values worked out
 * by hand; the second feeds it a zero width, height or scale and expects the design units back
 * with one logged error.
 */
#include "ads/AdmobUnits.h"

#include <gtest/gtest.h>

#include "platform/ads/SimulatedMobileAds.h"
#include "support/LogCapture.h"

namespace slidekit::ads {
namespace {

using Anchor = platform::ads::BannerLayout::Anchor;

TEST(AdmobBannerLayout, DesignUnitsBecomeDensityIndependentUnitsOnEveryScreen) {
    struct Case {
        const char* name;
        int sw, sh;
        float scale;
        std::int32_t position;
        IntPair coord, size;
        bool adaptive;
        int width, height;
        Anchor anchor;
        int x, y;
    };
    // Sizes are multiplied by k, divided by the scale and cut to whole units. In the last case k /
    // scale is 4/9: 301 x 101 gives 133 x 44, x is 440 * 4/9 = 195 less 66, or 129, and y is 1260
    // * 4/9 = 560 less 22, or 538.
    const Case cases[] = {
        // Ratio 2 (1080x2400): the reference is 1080 wide and 2400 high, k = 1.
        {"tall, centred", 1080, 2400, 1.0f, 0, {0, 0}, {600, 100}, false, 600, 100, Anchor::Center, 0, 0},
        // Ratio 1 (720x1280): the reference is 1080x1920, k = 2/3.
        {"short, centred", 720, 1280, 2.0f, 0, {0, 0}, {600, 90}, false, 200, 30, Anchor::Center, 0, 0},
        {"adaptive at the top", 1080, 2400, 2.625f, 1, {0, 0}, {0, 0}, true, 411, 61, Anchor::Top, 0, 0},
        {"sized at the bottom", 1080, 1920, 1.0f, 2, {0, 0}, {640, 100}, false, 640, 100, Anchor::Bottom, 0, 0},
        {"unknown position is the bottom", 1080, 1920, 1.0f, 7, {5, 5}, {640, 100}, false, 640, 100, Anchor::Bottom,
         0, 0},
        // Centre (100, 200) above the middle: x = (100 + 540) / 2 - 75, y = (960 - 200) / 2 - 25.
        {"by coordinate", 1080, 1920, 2.0f, 0, {100, 200}, {300, 100}, false, 150, 50, Anchor::Position, 245, 355},
        {"by coordinate, scaled down", 720, 1280, 1.5f, 0, {-100, -300}, {301, 101}, false, 133, 44,
         Anchor::Position, 129, 538},
    };
    auto sdk = std::make_shared<platform::ads::SimulatedMobileAds>();
    for (const Case& c : cases) {
        // The cast lets the table carry 7, a value that has to fall back to the bottom and ignore
        // its coordinate.
        auto layout = BannerLayoutFor(static_cast<BannerPosition>(c.position), c.coord, c.size, c.sw, c.sh, c.scale,
                                      *sdk);
        EXPECT_EQ(layout.adaptive, c.adaptive) << c.name;
        EXPECT_EQ(layout.width, c.width) << c.name;
        EXPECT_EQ(layout.height, c.height) << c.name;
        EXPECT_EQ(layout.anchor, c.anchor) << c.name;
        EXPECT_EQ(layout.x, c.x) << c.name;
        EXPECT_EQ(layout.y, c.y) << c.name;
    }
}

TEST(AdmobBannerLayout, NoScreenOrNoScaleKeepsTheDesignSizeWithAnErrorInsteadOfDividingByZero) {
    auto sdk = std::make_shared<platform::ads::SimulatedMobileAds>();
    struct Case {
        int sw, sh;
        float scale;
    };
    for (const Case& c : {Case{0, 1920, 2.0f}, Case{1080, 0, 2.0f}, Case{1080, 1920, 0.0f}}) {
        // A new capture per case, so the count of errors below starts from zero each time.
        slidekit::testing::LogCapture log;
        auto layout = BannerLayoutFor(BannerPosition::CUSTOM, {100, 100}, {320, 50}, c.sw, c.sh, c.scale, *sdk);
        EXPECT_EQ(layout.width, 320);
        EXPECT_EQ(layout.height, 50);
        // Reference 1080x1920 without scaling: the centre lies at 540 + 100 = 640, and half the
        // width of 320 comes off.
        EXPECT_EQ(layout.x, 640 - 160);
        // The centre is 960 - 100 = 860 from the top, less half the height of 50.
        EXPECT_EQ(layout.y, 860 - 25);
        EXPECT_EQ(log->Messages(platform::LogLevel::Error).size(), 1u);
    }
}

}  // namespace
}  // namespace slidekit::ads
