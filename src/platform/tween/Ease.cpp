/*
 * Turns linear progress t into eased progress for a chosen curve, and converts between curves and
 * their names. EaseValue settles the two ends first, then picks a formula: the power curves go
 * through Polynomial, the bounces through OutBounce, the rest are computed in place. EaseName and
 * EaseByName share one table whose positions are the numeric values of Ease. Nothing here keeps
 * state between calls.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace slidekit::platform {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float BACK = 1.70158f;           // overshoot of the Back curves (about 10%)
// Each InOut half is drawn at half height, so the factor is raised to keep the overshoot near 10%.
constexpr float BACK_IN_OUT = BACK * 1.525f;

float Power(float t, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// Four parabolas of equal curvature, shifted so that neighbours meet at 1. At t = 1/2.75 the first
// gives 7.5625 / 2.75^2 = 1, and the second gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The polynomial families: In t^n, Out 1 - (1 - t)^n, InOut joined at t = 0.5.
float Polynomial(int n, int shape, float t) {
    switch (shape) {
    case 0: return Power(t, n);
    case 1: return 1.0f - Power(1.0f - t, n);
    default:
        // Both halves reach 0.5 in the middle; for n = 2, t = 0.25 gives 0.125 and t = 0.75 gives
        // 0.875.
        return t < 0.5f ? Power(2.0f * t, n) / 2.0f : 1.0f - Power(2.0f - 2.0f * t, n) / 2.0f;
    }
}

// Must keep the order of the Ease enumerators, since positions are cast both ways. A missing entry
// would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, 31> NAMES = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

// Input outside 0..1 is clamped, and NaN gives 0 because the first test is negated. Results
// between the ends may leave 0..1, as with Back and Elastic.
float EaseValue(Ease ease, float t) {
    // The ends are exact for every curve (expo and elastic would only come close).
    if (!(t > 0.0f)) return 0.0f;
    // Without this, OutExpo would end at 1 - 2^-10, about 0.999.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return Polynomial(2, 0, t);
    case Ease::OutQuad: return Polynomial(2, 1, t);
    case Ease::InOutQuad: return Polynomial(2, 2, t);
    case Ease::InCubic: return Polynomial(3, 0, t);
    case Ease::OutCubic: return Polynomial(3, 1, t);
    case Ease::InOutCubic: return Polynomial(3, 2, t);
    case Ease::InQuart: return Polynomial(4, 0, t);
    case Ease::OutQuart: return Polynomial(4, 1, t);
    case Ease::InOutQuart: return Polynomial(4, 2, t);
    case Ease::InQuint: return Polynomial(5, 0, t);
    case Ease::OutQuint: return Polynomial(5, 1, t);
    case Ease::InOutQuint: return Polynomial(5, 2, t);
    case Ease::InSine: return 1.0f - std::cos(t * PI / 2.0f);
    case Ease::OutSine: return std::sin(t * PI / 2.0f);
    case Ease::InOutSine: return (1.0f - std::cos(PI * t)) / 2.0f;
    case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(10.0f - 20.0f * t)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                        : (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f) / 2.0f;
    // Dips below zero first: t = 0.5 gives about -0.088.
    case Ease::InBack: return (BACK + 1.0f) * t * t * t - BACK * t * t;
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + (BACK + 1.0f) * u * u * u + BACK * u * u;
    }
    case Ease::InOutBack: {
        float u = 2.0f * t;
        if (t < 0.5f) return u * u * ((BACK_IN_OUT + 1.0f) * u - BACK_IN_OUT) / 2.0f;
        u -= 2.0f;
        return (u * u * ((BACK_IN_OUT + 1.0f) * u + BACK_IN_OUT) + 2.0f) / 2.0f;
    }
    case Ease::InElastic:
        // The phase makes the sine -1 at t = 1, so the curve arrives at 1; one swing takes 0.3 of
        // t.
        return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * PI / 3.0f));
    case Ease::OutElastic:
        return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * PI / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
        // At t = 0.5 the sine is -1, so both branches give 0.5.
        float s = std::sin((20.0f * t - 11.125f) * (2.0f * PI / 4.5f));
        return t < 0.5f ? -std::exp2(20.0f * t - 10.0f) * s / 2.0f : std::exp2(10.0f - 20.0f * t) * s / 2.0f + 1.0f;
    }
    // The bounce run backwards and upside down.
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // A value with no case above eases linearly.
    return t;
}

// A value beyond the table raises std::out_of_range.
std::string_view EaseName(Ease ease) { return NAMES.at(static_cast<std::size_t>(ease)); }

// The match is exact, including case; an unknown name gives nullopt.
std::optional<Ease> EaseByName(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (NAMES[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace slidekit::platform
