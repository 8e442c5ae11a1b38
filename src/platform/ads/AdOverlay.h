#pragma once
// The simulated ads as a window shows them, over the game: banners as grey
// rectangles at their geometry, an open full-screen ad as a dark panel over the
// whole screen with a close button in its top-right corner. Headless pictures
// never show them (the window draws them after a screenshot is read).
#include "platform/ads/SimulatedMobileAds.h"
#include "platform/render/IPainter.h"

namespace slidekit::platform::ads {

struct AdOverlay {
    // The close button of a full-screen ad, screen pixels from the top-left.
    static PaintClip CloseButton(int screenWidth, int screenHeight);
    static bool HitsClose(glm::vec2 fromTopLeft, int screenWidth, int screenHeight);
    static void Draw(IPainter& painter, const SimulatedMobileAds::OnScreen& seen, int screenWidth, int screenHeight);
};

}  // namespace slidekit::platform::ads
