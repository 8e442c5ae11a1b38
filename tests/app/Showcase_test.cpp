// The sample game examples/showcase: its screen shows up headless, and a tap on
// its button changes the status line and fills the meter.
#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>

#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// The pixels are four bytes each, row after row, and the alpha byte is left out of the result. In
// an image 360 wide, (40, 460) starts at byte (460 * 360 + 40) * 4 = 662560. Nothing checks the
// range, so x and y must lie inside the image.
glm::ivec3 At(const platform::RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

TEST(Showcase, ATapOnItsButtonChangesTheStatusAndFillsTheMeter) {
    TempDir tmp;
    const std::string data = " --data-dir " + ShellQuote((tmp / "data").string());
    // Both runs last 50 frames and capture frame 50, and they differ only in the input file, so a
    // pixel that differs comes from the tap.
    auto idle = Slidekit("run examples/showcase --frames 50" + data + " --screenshot 50:" +
                         ShellQuote((tmp / "idle.png").string()));
    ASSERT_EQ(idle.exitCode, 0) << idle.err;
    auto tapped = Slidekit("run examples/showcase --frames 50 --input examples/showcase/tap.txt" + data +
                           " --screenshot 50:" + ShellQuote((tmp / "tapped.png").string()));
    ASSERT_EQ(tapped.exitCode, 0) << tapped.err;
    auto before = platform::ReadPng((tmp / "idle.png").string());
    auto after = platform::ReadPng((tmp / "tapped.png").string());
    // The size must stop the test when it is wrong, because the coordinates below are fixed for a
    // 360 by 640 screen.
    ASSERT_EQ(before.width, 360);
    ASSERT_EQ(before.height, 640);

    const glm::ivec3 background(28, 33, 51), meter(77, 204, 255), button(64, 179, 89);
    EXPECT_EQ(At(before, 100, 560), button) << "the button";
    EXPECT_EQ(At(before, 40, 460), background) << "the meter's top-left, outside its 0.3 fill";
    EXPECT_EQ(At(after, 40, 460), meter) << "the meter full after the tap";
    int changed = 0;
    for (int y = 460; y < 520; ++y)
        for (int x = 120; x < 300; ++x) changed += At(before, x, y) != At(after, x, y);
    EXPECT_GT(changed, 100) << "the status line's text changed";
    int elsewhere = 0;
    // Rows 0 to 439 lie above the meter and the status line and must match pixel for pixel.
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 360; ++x) elsewhere += At(before, x, y) != At(after, x, y);
    EXPECT_EQ(elsewhere, 0) << "nothing else on the screen changed";
}

}  // namespace
}  // namespace slidekit::testing
