/*
 * Makes two known signals, a rising sine and a row of clicks, and rates a result against the ideal
 * one in decibels.
 */
#include "support/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace slidekit::testing {

std::vector<float> SweptSine(int rate, double seconds, double top) {
    const double bottom = 20, k = std::log(top / bottom) / seconds;
    std::vector<float> v(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The integral of the frequency bottom * exp(k * t), which climbs from 20 Hz at the start
        // to `top` at `seconds`.
        const double phase = 2 * std::numbers::pi * bottom * (std::exp(k * t) - 1) / k;
        const double fade = std::clamp(std::min(t, seconds - t) / 0.01, 0.0, 1.0);
        v[i] = static_cast<float>(0.5 * fade * std::sin(phase));
    }
    return v;
}

std::vector<float> ClickTrain(int rate, double seconds) {
    const double every = 0.01, first = 0.0005, width = 30e-6;
    std::vector<float> v(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Signed: at t = 0.0095 it is -0.001, as the nearest click is at 0.0105. The added half
        // period keeps fmod's argument positive.
        const double from = std::fmod(t - first + every / 2, every) - every / 2;  // to the nearest click
        v[i] = static_cast<float>(0.8 * std::exp(-from * from / (2 * width * width)));
    }
    return v;
}

double SignalToNoise(const std::vector<float>& got, const std::vector<float>& ideal, std::size_t offset,
                     std::size_t stride) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < ideal.size(); ++i) {
        const std::size_t at = offset + i * stride;
        // Samples missing from `got` count as silence, so a short result adds noise. Offset 1 with
        // stride 2 picks the second of two interleaved channels.
        const double g = at < got.size() ? got[at] : 0.0;
        signal += static_cast<double>(ideal[i]) * ideal[i];
        noise += (g - ideal[i]) * (g - ideal[i]);
    }
    return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

}  // namespace slidekit::testing
