#pragma once
// The engine's uniform random generator, one per process (animations such as
// RandomFall draw from it). A new process seeds it from the system; Seed makes
// the draws repeatable. Each draw takes one 32-bit output r of a Mersenne
// Twister (std::mt19937) and maps its top 24 bits to [0, 1): u = (r >> 8) / 2^24;
// an integer draw in [min, max) is min + ((r * (max - min)) >> 32).
// Main thread only.
#include <cstdint>

namespace slidekit::platform {

class Random {
public:
    static void Seed(std::uint32_t seed);
    // Seeded from the system again, as in a new process.
    static void Reseed();
    // Uniform in [0, 1).
    static float Value();
    // min + (max - min) * Value(): uniform between min and max.
    static float Range(float min, float max);
    // Uniform integer with min <= n < max; min when max <= min.
    static int Range(int min, int max);
};

}  // namespace slidekit::platform
