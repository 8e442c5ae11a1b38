#include "platform/Random.h"

#include <random>

namespace slidekit::platform {

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

void Random::Reseed() { Generator().seed(std::random_device{}()); }

float Random::Value() {
    // 24 bits fit a float exactly, so the value never rounds up to 1.
    return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The width can exceed int (min negative, max positive): scale in 64 bits.
    auto width = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    auto offset = (static_cast<std::uint64_t>(Generator()()) * width) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

}  // namespace slidekit::platform
