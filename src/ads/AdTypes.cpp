/*
 * Turns the ad enums and value types into short text. The enum overloads share one bounds-checked
 * table lookup that uses the enumerator's value as the index, so each name table must keep the
 * order of the numbers in the header.
 */
#include "ads/AdTypes.h"

namespace slidekit::ads {

namespace {
template <std::size_t N>
std::string NameOr(std::int32_t value, const char* const (&names)[N]) {
    // RewardVideo (2) finds its name; 3 or -1 lies outside the table of three and comes back as
    // "3" or "-1".
    if (value >= 0 && static_cast<std::size_t>(value) < N) return names[value];
    return std::to_string(value);
}
}  // namespace

std::string ToText(AdType type) {
    static const char* const names[] = {"Banner", "Interstitial", "RewardVideo"};
    return NameOr(static_cast<std::int32_t>(type), names);
}

std::string ToText(AdEvent event) {
    static const char* const names[] = {"FaildedToLoad", "Opening",   "FaildedToShow", "Closed",
                                        "LeavingApplication", "PaidEvent", "EarnedReward"};
    return NameOr(static_cast<std::int32_t>(event), names);
}

std::string ToText(BannerPosition position) {
    static const char* const names[] = {"CUSTOM", "TOP", "BOTTOM"};
    return NameOr(static_cast<std::int32_t>(position), names);
}

std::string ToText(const AdParam& param) { return param ? *param : "null"; }

std::string ToText(IntPair pair) { return "(" + std::to_string(pair.x) + ", " + std::to_string(pair.y) + ")"; }

}  // namespace slidekit::ads
