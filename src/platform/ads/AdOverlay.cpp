/*
 * Paints the banners and then, over them, an open full-screen ad with its close button, in pixels
 * from the top-left. Draw and HitsClose both get the button's rectangle from CloseButton, so the
 * button reacts where it is seen as long as both are given the same screen size. Nothing is kept
 * between calls.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <array>

namespace slidekit::platform::ads {

namespace {

// Two triangles share the diagonal from the top-left to the bottom-right corner.
void Fill(IPainter& painter, float x, float y, float w, float h, glm::vec4 color) {
    const std::array<PaintVertex, 6> quad = {{{{x, y}, {0, 0}}, {{x + w, y}, {1, 0}}, {{x + w, y + h}, {1, 1}},
                                              {{x, y}, {0, 0}}, {{x + w, y + h}, {1, 1}}, {{x, y + h}, {0, 1}}}};
    painter.DrawTriangles(nullptr, quad, color);
}

// Small boxes still get a usable text size: a banner 18 high asks for 6 and gets 8. The corners
// keep the box's real size, while the layout width and height are at least 1.
void Label(IPainter& painter, const std::string& text, float x, float y, float w, float h, int size, glm::vec4 color) {
    PaintText paint;
    paint.text = text;
    paint.size = std::max(8, size);
    paint.hAlign = PaintText::HAlign::Center;
    paint.vAlign = PaintText::VAlign::Middle;
    paint.width = std::max(1, static_cast<int>(w));
    paint.height = std::max(1, static_cast<int>(h));
    paint.corners[0] = {x, y};
    paint.corners[1] = {x + w, y};
    paint.corners[2] = {x + w, y + h};
    paint.corners[3] = {x, y + h};
    painter.DrawText(paint, color);
}

}  // namespace

// A 1080 by 1920 screen gives side 135 and margin 33, so the button starts at x 912, y 33. The
// side never drops below 16.
PaintClip AdOverlay::CloseButton(int screenWidth, int screenHeight) {
    const int side = std::max(16, std::min(screenWidth, screenHeight) / 8);
    const int margin = side / 4;
    return {screenWidth - side - margin, margin, side, side};
}

// The right and bottom edges are outside: with x 912 and side 135, 1046 hits and 1047 misses.
bool AdOverlay::HitsClose(glm::vec2 p, int screenWidth, int screenHeight) {
    const PaintClip b = CloseButton(screenWidth, screenHeight);
    return p.x >= static_cast<float>(b.x) && p.x < static_cast<float>(b.x + b.width) && p.y >= static_cast<float>(b.y) &&
           p.y < static_cast<float>(b.y + b.height);
}

void AdOverlay::Draw(IPainter& painter, const SimulatedMobileAds::OnScreen& seen, int w, int h) {
    painter.SetClip(std::nullopt);
    for (const auto& b : seen.banners) {
        const auto x = static_cast<float>(b.x), y = static_cast<float>(b.y);
        const auto bw = static_cast<float>(b.width), bh = static_cast<float>(b.height);
        Fill(painter, x, y, bw, bh, {0.55f, 0.55f, 0.58f, 1.0f});
        // The inset leaves a 2-pixel border, and the clamp stops a banner under 4 pixels from
        // getting a negative size.
        Fill(painter, x + 2, y + 2, std::max(0.0f, bw - 4), std::max(0.0f, bh - 4), {0.85f, 0.85f, 0.88f, 1.0f});
        Label(painter, "Ad · " + b.unitId, x, y, bw, bh, b.height / 3, {0.15f, 0.15f, 0.2f, 1.0f});
    }
    if (!seen.fullScreen) return;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    Fill(painter, 0, 0, fw, fh, {0.05f, 0.05f, 0.08f, 0.94f});
    Label(painter, "Test ad (" + *seen.fullScreen + ")\n" + seen.fullScreenUnit, 0, fh / 4, fw, fh / 2,
          std::min(w, h) / 16, {1, 1, 1, 1});
    const PaintClip b = CloseButton(w, h);
    const auto bx = static_cast<float>(b.x), by = static_cast<float>(b.y), side = static_cast<float>(b.width);
    Fill(painter, bx, by, side, side, {0.9f, 0.9f, 0.9f, 1.0f});
    Label(painter, "X", bx, by, side, side, b.width * 2 / 3, {0.1f, 0.1f, 0.1f, 1.0f});
}

}  // namespace slidekit::platform::ads
