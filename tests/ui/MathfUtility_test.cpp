// Weighted picks and the colour texts, as screens and scripts use them.
#include "ui/MathfUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/Random.h"

namespace slidekit::ui {
namespace {

using Weights = std::vector<MathfUtility::WeightedKey>;

TEST(MathfUtility, ARollPicksTheKeyWhoseRangeHoldsIt) {
    struct Case {
        Weights weights;
        int roll;
        int key;
    };
    const Case cases[] = {
        {{{1, 30}, {2, 70}}, 0, 1},   {{{1, 30}, {2, 70}}, 29, 1}, {{{1, 30}, {2, 70}}, 30, 2},
        {{{1, 30}, {2, 70}}, 99, 2},  {{{1, 30}}, 29, 1},          {{{1, 30}}, 30, 0},
        {{{1, 30}}, 99, 0},           {{}, 0, 0},
        // A zero weight has an empty range; the order of the pairs decides, not the keys.
        {{{5, 0}, {9, 10}, {3, 90}}, 0, 9}, {{{5, 0}, {9, 10}, {3, 90}}, 10, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(MathfUtility::KeyForRoll(c.weights, c.roll), c.key) << "roll " << c.roll;
}

TEST(MathfUtility, ASeededRunRepeatsItsPicksAndFollowsTheWeights) {
    const Weights weights = {{1, 30}, {2, 70}};
    auto run = [&](std::uint32_t seed) {
        platform::Random::Seed(seed);
        std::vector<int> picks;
        for (int i = 0; i < 4000; ++i) picks.push_back(MathfUtility::GetProbability(weights));
        return picks;
    };
    std::vector<int> first = run(2027);
    EXPECT_EQ(run(2027), first);
    EXPECT_NE(run(2028), first);
    int ones = 0;
    for (int key : first) {
        ASSERT_TRUE(key == 1 || key == 2) << key;
        ones += key == 1;
    }
    // 30% of 4000 is 1200; five standard deviations (29) either side.
    EXPECT_NEAR(ones, 1200, 145);
    // Weights short of 100 leave the rest of the rolls to 0.
    platform::Random::Seed(1);
    int misses = 0;
    for (int i = 0; i < 4000; ++i) misses += MathfUtility::GetProbability(Weights{{4, 25}}) == 0;
    EXPECT_NEAR(misses, 3000, 140);
    platform::Random::Reseed();
}

TEST(MathfUtility, HexTextsBecomeColours) {
    struct Case {
        std::string hex;
        float r, g, b, a;
    };
    const Case cases[] = {
        {"FF000080", 1.0f, 0.0f, 0.0f, 128.0f / 255.0f},
        {"", 0.0f, 0.0f, 0.0f, 1.0f},
        {"00ff7fFe", 0.0f, 1.0f, 127.0f / 255.0f, 254.0f / 255.0f},
        // Only the first eight characters are read.
        {"0000FF00trailing", 0.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        glm::vec4 color = MathfUtility::HexToColor(c.hex);
        EXPECT_FLOAT_EQ(color.r, c.r) << c.hex;
        EXPECT_FLOAT_EQ(color.g, c.g) << c.hex;
        EXPECT_FLOAT_EQ(color.b, c.b) << c.hex;
        EXPECT_FLOAT_EQ(color.a, c.a) << c.hex;
    }
}

TEST(MathfUtility, BadHexTextsAreClearErrors) {
    struct Case {
        std::string_view hex;
        std::string named;  // what the message must point at
    };
    // The view ends before the buffer does: a parser that reads past it would succeed.
    const std::string_view cutShort = std::string_view("FF000080").substr(0, 7);
    const Case cases[] = {
        {"FF0000", "too short"},     {"F", "too short"},        {cutShort, "'FF00008' is too short"},
        {"#FF00008", "'#F' at 0"},   {"GG000000", "'GG' at 0"}, {"FF00 080", "' 0' at 4"},
        {"FF0000-8", "'-8' at 6"},   {"0x000000", "'0x' at 0"},
    };
    for (const Case& c : cases) {
        try {
            MathfUtility::HexToColor(c.hex);
            ADD_FAILURE() << "no error for '" << c.hex << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("HexToColor"), std::string::npos) << e.what();
        }
    }
}

TEST(MathfUtility, ColoursBecomeHexTextsRoundedHalfToEven) {
    struct Case {
        glm::vec4 color;
        std::string hex;
    };
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, "FF8000FF"},  // 127.5 goes up to the even 128
        {{0.0f, 0.0f, 0.0f, 0.0f}, "00000000"},
        // Not clamped: 1.5 is 382.5, down to the even 382; a negative channel
        // is its 32-bit two's complement.
        {{1.5f, 2.0f, -1.0f / 255.0f, 1.0f}, "17E1FEFFFFFFFFFF"},
        {{NAN, 0.0f, 0.0f, 0.0f}, "80000000000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(MathfUtility::ColorToHex(c.color), c.hex);
}

TEST(MathfUtility, EveryByteSurvivesARoundTrip) {
    for (int b = 0; b < 256; ++b) {
        std::string hex = fmt::format("{:02X}{:02X}{:02X}{:02X}", b, 255 - b, b ^ 0x5A, (b * 7) & 0xFF);
        EXPECT_EQ(MathfUtility::ColorToHex(MathfUtility::HexToColor(hex)), hex);
        glm::vec4 color(b / 255.0f, (255 - b) / 255.0f, 0.25f, 1.0f);
        glm::vec4 back = MathfUtility::HexToColor(MathfUtility::ColorToHex(color));
        EXPECT_FLOAT_EQ(back.r, color.r);
        EXPECT_FLOAT_EQ(back.g, color.g);
        EXPECT_NEAR(back.b, 0.25f, 0.5f / 255.0f);
    }
}

}  // namespace
}  // namespace slidekit::ui
