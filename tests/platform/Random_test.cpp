/*
 * Replays seeded draws beside a std::mt19937 given the same seed, so expected values are computed
 * rather than stored. That works only while both advance in step, one reference draw per library
 * draw. The generator's state is shared between calls, so each test seeds it before drawing.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace slidekit::platform {
namespace {

TEST(Random, ASeedRepeatsItsDrawsOnEveryPlatform) {
    // The documented mapping of the generator's output, so a seed means the same everywhere.
    std::mt19937 reference(99);
    Random::Seed(99);
    for (int i = 0; i < 1000; ++i) {
        // Keeps the top 24 of 32 bits, which a float holds exactly. The largest result is
        // 16777215/16777216, so 1 is never reached.
        float expected = static_cast<float>(reference() >> 8) / 16777216.0f;
        ASSERT_EQ(Random::Value(), expected) << "draw " << i;
    }
    Random::Seed(5);
    std::vector<float> first;
    for (int i = 0; i < 10; ++i) first.push_back(Random::Range(-3.0f, 7.0f));
    Random::Seed(5);
    for (float v : first) EXPECT_EQ(Random::Range(-3.0f, 7.0f), v);
}

TEST(Random, IntegerDrawsFollowTheDocumentedMappingAndStayInRange) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 100}, {-5, 3}, {7, 8}, {-2147483647 - 1, 2147483647}};
    for (const Case& c : cases) {
        std::mt19937 reference(42);
        Random::Seed(42);
        for (int i = 0; i < 2000; ++i) {
            auto width = static_cast<std::uint64_t>(static_cast<std::int64_t>(c.max) - c.min);
            // Multiply and shift: for {0, 100} a draw of 2147483648 gives 50. Subtracting in 64
            // bits matters for the last case, whose width of 4294967295 overflows an int.
            auto expected = static_cast<int>(c.min + static_cast<std::int64_t>((reference() * width) >> 32));
            int n = Random::Range(c.min, c.max);
            ASSERT_EQ(n, expected) << c.min << ".." << c.max << " draw " << i;
            ASSERT_GE(n, c.min);
            ASSERT_LT(n, c.max);
        }
    }
    // Every value of a small range turns up.
    Random::Seed(3);
    bool seen[100] = {};
    for (int i = 0; i < 5000; ++i) seen[Random::Range(0, 100)] = true;
    for (int v = 0; v < 100; ++v) EXPECT_TRUE(seen[v]) << v;
    // An empty or reversed range gives its minimum.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
    Random::Reseed();
}

TEST(Random, RangesStayWithinTheirBoundsAndCoverThem) {
    Random::Seed(1);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Range(90.0f, 180.0f);
        ASSERT_GE(v, 90.0f);
        ASSERT_LE(v, 180.0f);
        low = std::min(low, v);
        high = std::max(high, v);
        float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    // About 22 of 20000 draws should fall in each outer 0.1.
    EXPECT_LT(low, 90.1f);
    EXPECT_GT(high, 179.9f);
    Random::Reseed();
}

}  // namespace
}  // namespace slidekit::platform
