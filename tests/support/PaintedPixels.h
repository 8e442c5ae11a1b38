#pragma once
// One frame drawn on a painter, as its RGBA bytes.
#include <cstdint>
#include <vector>

#include "platform/render/IPainter.h"

namespace slidekit::testing {

// A width x height frame cleared to black, `draw(painter)` on it, read back.
template <typename Draw>
std::vector<std::uint8_t> PaintedPixels(platform::IPainter& painter, int width, int height, Draw draw) {
    painter.Begin(width, height, {0, 0, 0, 1});
    draw(painter);
    std::vector<std::uint8_t> pixels;
    int readWidth = 0, readHeight = 0;
    painter.ReadPixels(pixels, readWidth, readHeight);
    painter.End();
    return pixels;
}

}  // namespace slidekit::testing
