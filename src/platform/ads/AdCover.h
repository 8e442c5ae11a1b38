#pragma once
// What the simulated ads take of the game's input, as they would on a phone's
// screen: an open full-screen ad (interstitial, rewarded, app-open) takes every
// pointer and key input until it closes; a shown banner takes the touches that
// press on it, to their release, and leaves everything else to the game. A touch
// belongs to whatever it pressed on, so one that starts on the game stays the
// game's over a banner, and one an ad took stays the ad's after the ad closed.
// Every input taken is a line of the SDK call log ("KIND.inputSwallowed").
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/ads/SimulatedMobileAds.h"
#include "platform/ui/EventSystem.h"

namespace slidekit::platform::ads {

class AdCover {
public:
    explicit AdCover(std::shared_ptr<const SimulatedMobileAds> sdk) : sdk(std::move(sdk)) {}

    // True when an ad takes `input` (positions from the bottom-left of a screen of
    // the given size), which the game then never sees. Main thread.
    bool Takes(const EventSystem::Input& input, int screenWidth, int screenHeight);

private:
    struct Owner {
        std::string kind;  // "banner", "interstitial", "rewarded" or "appOpen"
        std::string unit;
    };
    void Log(const Owner& owner, const EventSystem::Input& input) const;

    std::shared_ptr<const SimulatedMobileAds> sdk;
    std::map<int, Owner> adTouches;  // pointer id -> the ad its press went to
    std::set<int> gameTouches;       // pointers pressed on the game
};

}  // namespace slidekit::platform::ads
