/*
 * Copies the safe area from the platform's screen data into the four output arguments, unchanged.
 */
#include "ui/GetSafeArea.h"

#include "platform/scene/Transform.h"

namespace slidekit::ui {

void GetSafeArea::Get(float& x, float& y, float& w, float& h) {
    const auto& screen = platform::Screen();
    x = screen.safeX;
    y = screen.safeY;
    w = screen.safeWidth;
    h = screen.safeHeight;
}

}  // namespace slidekit::ui
