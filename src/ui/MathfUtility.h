#pragma once
// Weighted random picks and colours as hexadecimal text, for screens and scripts.
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec4.hpp>

namespace slidekit::ui {

class MathfUtility {
public:
    // A key with its weight in percent; the pairs are tried in their order.
    using WeightedKey = std::pair<int, int>;

    // Draws r uniformly in [0, 100) from the engine's random generator and
    // returns KeyForRoll(comRandoms, r).
    static int GetProbability(std::span<const WeightedKey> comRandoms);
    // The key whose range [low, low + weight) holds roll, the ranges laid end
    // to end from 0 in order; 0 when no range holds it.
    static int KeyForRoll(std::span<const WeightedKey> comRandoms, int roll);

    // "RRGGBBAA" (either case) to r, g, b, a in 0 to 1; an empty text is opaque
    // black. Only the first eight characters are read. Throws
    // std::invalid_argument on a shorter text or a pair that is not two hex digits.
    static glm::vec4 HexToColor(std::string_view hex);
    // Each channel times 255 rounded to nearest (halves to even), written as
    // upper-case hex of at least two digits; channels are not clamped, so a
    // value past 1 gives more digits and a negative one its 32-bit two's complement.
    static std::string ColorToHex(const glm::vec4& color);
};

}  // namespace slidekit::ui
