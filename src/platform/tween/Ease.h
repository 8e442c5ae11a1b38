#pragma once
// Easing curves: how a tween's progress t (0 at its start, 1 at its end) maps to
// the fraction of the way from the start value to the end value. Every curve
// gives exactly 0 at t = 0 and exactly 1 at t = 1; Back and Elastic overshoot
// in between. In curves start slowly, Out curves end slowly, InOut do both
// (In(t) = 1 - Out(1 - t)).
#include <optional>
#include <string_view>

namespace slidekit::platform {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The curve of a tween that names none.
constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// The eased fraction at progress t; t is clamped to [0, 1].
float EaseValue(Ease ease, float t);

// "Linear", "InQuad", "OutQuad", ... (the enumerator's name).
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseByName(std::string_view name);

}  // namespace slidekit::platform
