#pragma once
// The values every ad channel and listener share: the kinds of ad, the events
// a unit raises, where a banner goes, and the listener signature.
#include <cstdint>
#include <optional>
#include <string>

#include "core/Callback.h"

namespace slidekit::ads {

enum class AdType : std::int32_t {
    Banner = 0,
    Interstitial = 1,
    RewardVideo = 2,
};

enum class AdEvent : std::int32_t {
    FaildedToLoad = 0,
    Opening = 1,
    FaildedToShow = 2,  // banners raise it for a failed load too
    Closed = 3,
    LeavingApplication = 4,
    PaidEvent = 5,
    EarnedReward = 6,
};

enum class BannerPosition : std::int32_t {
    CUSTOM = 0,  // placed by a coordinate; centred when the coordinate is (0, 0)
    TOP = 1,
    BOTTOM = 2,
};

// A banner's coordinate or size in the game's design units.
struct IntPair {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const IntPair&) const = default;
};

// An event's short text: an error text, a reward amount or a fixed label; none
// when the event has nothing to say (scripts then get nil).
using AdParam = std::optional<std::string>;

// (adType, eventType, id, param): id names the placement (for some events the
// network unit, or nothing: an empty text).
using AdEventCallback = core::Callback<void(AdType, AdEvent, const std::string&, const AdParam&)>;

// Member names as written above; a value that names no member reads as its number.
std::string ToText(AdType type);
std::string ToText(AdEvent event);
std::string ToText(BannerPosition position);
// The text, or "null" for none.
std::string ToText(const AdParam& param);
// "(x, y)".
std::string ToText(IntPair pair);

}  // namespace slidekit::ads
