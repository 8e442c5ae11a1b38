#pragma once
// Fits a screen designed once to every screen size: on the root of an overlay
// canvas it sets how many screen pixels one canvas unit covers.
#include <glm/vec2.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace slidekit::platform {

// ConstantPixelSize: one unit is `scaleFactor` pixels. ScaleWithScreenSize: the
// screen is compared with `referenceResolution`; MatchWidthOrHeight blends the
// width ratio (0) and the height ratio (1) in logarithmic space, so 0.5 is their
// geometric mean; Expand takes the smaller ratio (the whole reference stays
// visible), Shrink the larger (the reference fills the screen). ConstantPhysicalSize:
// one unit is one `physicalUnit` at the screen's DPI; the headless screen has no
// DPI, so `fallbackScreenDPI` stands for it.
class CanvasScaler : public ComponentOf<CanvasScaler, Behaviour>, public ScreenScaleSource {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0: width, 1: height
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96.0f;

    // The scale for a screen of `screen` pixels; 1 when the screen or a
    // setting would make it zero, negative or not finite.
    float ScaleFor(glm::vec2 screen) const;
    // For the current screen (Screen()).
    float ScreenScale() const override;

    void ReadFields(ComponentFields& fields) override;
    void WriteFields(ComponentFieldWriter& fields) const override;
};

}  // namespace slidekit::platform
