#pragma once
// Clipping: the descendants of a mask are drawn and hit only inside its
// rectangle (a scroll view's viewport keeps the pointer off items scrolled out
// of sight). Nested masks clip to where they overlap.
#include "platform/scene/Component.h"

namespace slidekit::platform {

class RectMask2D : public ComponentOf<RectMask2D, Behaviour> {};

// A mask shaped by its object's image; here its rectangle, like RectMask2D.
class Mask : public ComponentOf<Mask, RectMask2D> {
public:
    bool showMaskGraphic = true;  // draw the image that shapes it

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

}  // namespace slidekit::platform
