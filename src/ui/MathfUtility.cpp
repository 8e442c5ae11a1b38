/*
 * Turns a roll into a weighted key and converts colours between floats and hex text. A random pick
 * is just a draw passed to the deterministic lookup, so a given roll can be checked without the
 * generator.
 */
#include "ui/MathfUtility.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/Random.h"

namespace slidekit::ui {

namespace {

// Returns -1 for a non-digit, which no real digit yields, so the caller can test both halves of a
// byte before combining them.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The nearest integer with halves to even, as a 32-bit value; a channel past
// the int range (or NaN) gives the integer minimum, as a float-to-int
// conversion on the engine's hardware does.
std::uint32_t ChannelInteger(float channel) {
    float scaled = std::nearbyint(channel * 255.0f);
    // Written as a negated range test because NaN fails both comparisons and so takes this branch
    // too; casting such a value to an integer would be undefined.
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled));
}

}  // namespace

int MathfUtility::GetProbability(std::span<const WeightedKey> comRandoms) {
    return KeyForRoll(comRandoms, platform::Random::Range(0, 100));
}

int MathfUtility::KeyForRoll(std::span<const WeightedKey> comRandoms, int roll) {
    // The running sum is wider than the int weights, so adding large weights does not overflow.
    long long low = 0;
    for (const auto& [key, weight] : comRandoms) {
        long long high = low + weight;
        // With weights 30 and 70, roll 29 falls in [0, 30) and gives the first key, while roll 30
        // falls in [30, 100) and gives the second. A zero weight makes an empty range and is never
        // picked.
        if (low <= roll && roll < high) return key;
        low = high;
    }
    return 0;
}

glm::vec4 MathfUtility::HexToColor(std::string_view hex) {
    if (hex.empty()) return {0.0f, 0.0f, 0.0f, 1.0f};
    if (hex.size() < 8)
        throw std::invalid_argument(
            fmt::format("HexToColor: '{}' is too short, expected eight hex digits RRGGBBAA", hex));
    glm::vec4 color;
    for (int channel = 0; channel < 4; ++channel) {
        int high = HexDigit(hex[channel * 2]);
        int low = HexDigit(hex[channel * 2 + 1]);
        if (high < 0 || low < 0)
            throw std::invalid_argument(fmt::format("HexToColor: '{}' has '{}' at {}, which is not a hex byte", hex,
                                                    hex.substr(channel * 2, 2), channel * 2));
        color[channel] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return color;
}

std::string MathfUtility::ColorToHex(const glm::vec4& color) {
    return fmt::format("{:02X}{:02X}{:02X}{:02X}", ChannelInteger(color.r), ChannelInteger(color.g), ChannelInteger(color.b),
                       ChannelInteger(color.a));
}

}  // namespace slidekit::ui
