#pragma once
// Signals that show what a rate conversion does to bright sounds, computed
// exactly at any rate, and how close a converted one comes to the ideal.
#include <cstddef>
#include <vector>

namespace slidekit::testing {

// A sine of amplitude 0.5 swept on a log scale from 20 Hz to `top` Hz over
// `seconds`, faded in and out over 10 ms; one value per sample at `rate`.
std::vector<float> SweptSine(int rate, double seconds, double top);
// Clicks of 0.8 every 10 ms (the first 0.5 ms in): pulses 30 us wide, so
// their sound reaches past 15 kHz.
std::vector<float> ClickTrain(int rate, double seconds);

// Signal-to-noise ratio in dB of `got` against `ideal` over `ideal`'s length:
// got[offset + i * stride] stands for ideal[i]. Missing values count
// as silence.
double SignalToNoise(const std::vector<float>& got, const std::vector<float>& ideal, std::size_t offset = 0,
                     std::size_t stride = 1);

}  // namespace slidekit::testing
