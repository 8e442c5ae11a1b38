/*
 * Works out how many screen pixels one canvas unit covers, by a fixed factor, by comparing the
 * screen with a reference resolution, or by physical size. ScreenScale passes the current screen
 * size to ScaleFor, which depends only on its argument and the fields. ReadFields refuses
 * out-of-range settings with an exception, while ScaleFor falls back to 1 when the result is
 * unusable.
 */
#include "platform/ui/CanvasScaler.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/ComponentFields.h"

namespace slidekit::platform {

namespace {

// Positions in these lists are cast directly to and from the enums, so their order must match the
// enumerators' order.
const std::vector<std::string_view> SCALE_MODES = {"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"};
const std::vector<std::string_view> MATCH_MODES = {"MatchWidthOrHeight", "Expand", "Shrink"};
const std::vector<std::string_view> UNITS = {"Centimeters", "Millimeters", "Inches", "Points", "Picas"};
// Units per inch, in the order of UNITS.
constexpr float UNITS_PER_INCH[] = {2.54f, 25.4f, 1.0f, 72.0f, 6.0f};

float Positive(ComponentFields& f, std::string_view key, float fallback) {
    float value = f.Float(key, fallback);
    // The negated comparison also catches NaN, which fails every ordering test. Throwing before
    // the return leaves the caller's field unchanged.
    if (!(value > 0.0f) || !std::isfinite(value))
        throw std::invalid_argument("field '" + std::string(key) + "' must be a number above 0, got " +
                                    std::to_string(value));
    return value;
}

}  // namespace

float CanvasScaler::ScaleFor(glm::vec2 screen) const {
    float scale = 1.0f;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            scale = scaleFactor;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            const glm::vec2 ratio = screen / referenceResolution;
            if (screenMatchMode == ScreenMatchMode::Expand) {
                // For a 1600 by 900 screen and an 800 by 600 reference the ratios are 2 and 1.5.
                // Expand takes 1.5, so the whole reference area fits; Shrink takes 2, so it covers
                // the screen and may overflow it.
                scale = std::min(ratio.x, ratio.y);
            } else if (screenMatchMode == ScreenMatchMode::Shrink) {
                scale = std::max(ratio.x, ratio.y);
            } else {
                // Blending logarithms treats doubling and halving as equal and opposite: ratios 2
                // and 0.5 at a match of 0.5 give exactly 1, where a plain average would give 1.25.
                // A match of 0 follows the width alone, 1 the height alone.
                const float w = std::log2(ratio.x), h = std::log2(ratio.y);
                scale = std::exp2(w + (h - w) * matchWidthOrHeight);
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize:
            // Pixels per inch divided by units per inch gives pixels per unit: 96 DPI with points
            // is 96 / 72, about 1.33.
            scale = fallbackScreenDPI / UNITS_PER_INCH[static_cast<int>(physicalUnit)];
            break;
    }
    // A screen of zero size, as one example, leads to 0 or NaN above. Returning 1 keeps such
    // values away from callers.
    return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
}

float CanvasScaler::ScreenScale() const {
    const ScreenInfo& screen = Screen();
    return ScaleFor({static_cast<float>(screen.width), static_cast<float>(screen.height)});
}

void CanvasScaler::ReadFields(ComponentFields& f) {
    uiScaleMode = static_cast<ScaleMode>(f.Choice("uiScaleMode", SCALE_MODES, static_cast<int>(uiScaleMode)));
    // Fields are assigned one at a time, so an exception from a later one leaves the earlier ones
    // already changed.
    scaleFactor = Positive(f, "scaleFactor", scaleFactor);
    referenceResolution = f.Vec2("referenceResolution", referenceResolution);
    if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f) || !std::isfinite(referenceResolution.x) ||
        !std::isfinite(referenceResolution.y))
        throw std::invalid_argument("field 'referenceResolution' must be a width and a height above 0");
    screenMatchMode =
        static_cast<ScreenMatchMode>(f.Choice("screenMatchMode", MATCH_MODES, static_cast<int>(screenMatchMode)));
    matchWidthOrHeight = f.Float("matchWidthOrHeight", matchWidthOrHeight);
    if (!(matchWidthOrHeight >= 0.0f && matchWidthOrHeight <= 1.0f))
        throw std::invalid_argument("field 'matchWidthOrHeight' must be between 0 and 1, got " +
                                    std::to_string(matchWidthOrHeight));
    physicalUnit = static_cast<Unit>(f.Choice("physicalUnit", UNITS, static_cast<int>(physicalUnit)));
    fallbackScreenDPI = Positive(f, "fallbackScreenDPI", fallbackScreenDPI);
}

void CanvasScaler::WriteFields(ComponentFieldWriter& f) const {
    // Uses the same keys and choice lists as ReadFields; a change to one must be made in the other
    // for saved settings to load again.
    f.Choice("uiScaleMode", SCALE_MODES, static_cast<int>(uiScaleMode));
    f.Float("scaleFactor", scaleFactor);
    f.Vec2("referenceResolution", referenceResolution);
    f.Choice("screenMatchMode", MATCH_MODES, static_cast<int>(screenMatchMode));
    f.Float("matchWidthOrHeight", matchWidthOrHeight);
    f.Choice("physicalUnit", UNITS, static_cast<int>(physicalUnit));
    f.Float("fallbackScreenDPI", fallbackScreenDPI);
}

}  // namespace slidekit::platform
