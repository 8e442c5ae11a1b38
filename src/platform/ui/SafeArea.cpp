/*
 * Works from the screen's current numbers alone and keeps nothing between calls, so repeating Fit
 * on an unchanged screen gives the same rectangle.
 */
#include "platform/ui/SafeArea.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace slidekit::platform {

void SafeArea::Fit() {
    auto* object = GetSceneObject();
    auto* rect = object ? object->GetRectTransform() : nullptr;
    const ScreenInfo& screen = Screen();
    if (!rect || screen.width <= 0 || screen.height <= 0) return;
    const glm::vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
    // With height 2000, safeY 100 and safeHeight 1800, low.y is 0.05 and high.y 0.95; high is
    // clamped from low upwards, so the anchors never cross.
    const glm::vec2 low = glm::clamp(glm::vec2(screen.safeX, screen.safeY) / size, 0.0f, 1.0f);
    const glm::vec2 high =
        glm::clamp(glm::vec2(screen.safeX + screen.safeWidth, screen.safeY + screen.safeHeight) / size, low, glm::vec2(1.0f));
    rect->SetAnchorMin(low);
    rect->SetAnchorMax(high);
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
}

}  // namespace slidekit::platform
