/*
 * Checks ShortestChars against std::to_chars by comparing the texts both give for the same value
 * and layout. Standard and Ours each write into a local buffer and return a string, so a mismatch
 * prints as readable text. One test runs many pseudo-random values, one a list of special values,
 * and the last a buffer that is too short.
 */
#include "platform/NumberChars.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace slidekit::platform {
namespace {

// Plain calls the overload without a format, which picks the shorter of fixed and scientific
// notation by itself.
std::string Standard(double value, CharsLayout layout) {
    char text[400];
    std::to_chars_result r{};
    if (layout == CharsLayout::Plain) r = std::to_chars(text, text + sizeof text, value);
    else r = std::to_chars(text, text + sizeof text, value,
                           layout == CharsLayout::Fixed ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(text, r.ptr);
}

template <typename T>
std::string Ours(T value, CharsLayout layout) {
    char text[400];
    auto r = ShortestChars(text, text + sizeof text, value, layout);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(text, r.ptr);
}

// The browser's texts are the standard library's, value for value: random bit
// patterns (every magnitude) and decimal-looking numbers, in every layout.
TEST(NumberChars, ShortestTextsMatchTheStandardLibrary) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> plain(-1e6, 1e6);
    for (CharsLayout layout : {CharsLayout::Plain, CharsLayout::Fixed, CharsLayout::Scientific}) {
        for (int i = 0; i < 4000; ++i) {
            double bits = std::bit_cast<double>(random());
            // Beyond these bounds the fixed layout runs to dozens or hundreds of digits; such
            // values, and those that are not finite, become 1.5.
            const bool longFixed = std::fabs(bits) > 1e30 || std::fabs(bits) < 1e-30;
            if (!std::isfinite(bits) || (layout == CharsLayout::Fixed && longFixed)) bits = 1.5;
            const double round = std::round(plain(random) * 1000) / 1000;
            for (double value : {bits, round, plain(random)})
                ASSERT_EQ(Ours(value, layout), Standard(value, layout)) << value;
            // A float has its own shortest text: 0.1f is "0.1", but widened to double it would be
            // "0.10000000149011612".
            const float single = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (std::isfinite(single) && layout == CharsLayout::Plain) {
                char text[64];
                auto r = std::to_chars(text, text + sizeof text, single);
                ASSERT_EQ(Ours(single, layout), std::string(text, r.ptr));
            }
        }
    }
}

TEST(NumberChars, EdgeValuesMatchTheStandardLibrary) {
    // Comparing texts tells -0.0 from 0.0 and lets NaN match, which comparing numbers would not.
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 100.0, 1e16, 1e15, 123456789012345680.0, 1e-5, 0.0001,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (CharsLayout layout : {CharsLayout::Plain, CharsLayout::Scientific})
        for (double value : values) EXPECT_EQ(Ours(value, layout), Standard(value, layout)) << value;
}

// "12345.5" needs seven characters and the buffer has four. As with std::to_chars, the returned
// pointer must then be the buffer's end.
TEST(NumberChars, TooSmallABufferIsReported) {
    char text[4];
    auto r = ShortestChars(text, text + sizeof text, 12345.5, CharsLayout::Plain);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, text + sizeof text);
}

}  // namespace
}  // namespace slidekit::platform
