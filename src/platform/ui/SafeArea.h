#pragma once
// Keeps a rectangle on the screen's safe area (clear of notches and rounded
// corners), whatever the screen's size and the canvas's scale.
#include "platform/scene/Component.h"

namespace slidekit::platform {

// On a child of a canvas that covers the screen: sets its anchors to the safe
// area's share of the screen (and its size delta and position to zero) when
// it is enabled and at each frame, so the safe area given in screen pixels
// becomes canvas units and follows a new screen size.
class SafeArea : public ComponentOf<SafeArea, Behaviour> {
public:
    void Fit();

protected:
    void OnEnable() override { Fit(); }
    void OnFrame() override { Fit(); }
};

}  // namespace slidekit::platform
