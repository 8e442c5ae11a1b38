/*
 * Decides whether an input goes to a simulated ad or to the game, and logs what an ad takes. Takes
 * picks the owner in a fixed order: an open full-screen ad, the ad that already holds the touch,
 * then a banner under the point. The two touch records carry that choice from a press to its
 * release, so presses and releases that end up with the game must pass through here too.
 */
#include "platform/ads/AdCover.h"

#include "platform/SdkCallLog.h"

namespace slidekit::platform::ads {

namespace {

using Kind = EventSystem::InputKind;

bool IsPointer(Kind kind) { return kind == Kind::Down || kind == Kind::Move || kind == Kind::Up; }

const char* InputName(Kind kind) {
    switch (kind) {
        case Kind::Down: return "down";
        case Kind::Move: return "move";
        case Kind::Up: return "up";
        case Kind::Text: return "text";
        case Kind::Key: return "key";
    }
    return "?";
}

}  // namespace

bool AdCover::Takes(const EventSystem::Input& input, int screenWidth, int screenHeight) {
    const SimulatedMobileAds::OnScreen seen = sdk->Showing(screenWidth, screenHeight);
    const bool pointer = IsPointer(input.kind);
    // The rest of a touch goes where its press went, whatever is on screen now,
    // except that an open full-screen ad lies over everything.
    std::optional<Owner> owner;
    if (seen.fullScreen) owner = Owner{*seen.fullScreen, seen.fullScreenUnit};
    // The lookup runs for text and key input as well, but its result counts only for pointers. The
    // owner is copied out of the map, so erasing the entry below leaves it intact.
    const auto taken = adTouches.find(input.pointerId);
    const bool ownedByAd = pointer && taken != adTouches.end();
    const bool ownedByGame = pointer && gameTouches.count(input.pointerId) > 0;
    if (!owner && ownedByAd) owner = taken->second;
    // On a screen 800 high, an input at y 20 becomes 780 and hits a banner covering 750 to 800.
    // Where banners overlap, the last one listed wins.
    if (!owner && pointer && !ownedByGame) {
        // Banners are drawn from the top-left; input comes from the bottom-left.
        const float x = input.position.x, y = static_cast<float>(screenHeight) - input.position.y;
        for (const auto& b : seen.banners)
            if (x >= static_cast<float>(b.x) && x < static_cast<float>(b.x + b.width) && y >= static_cast<float>(b.y) &&
                y < static_cast<float>(b.y + b.height))
                owner = Owner{"banner", b.unitId};
    }
    // Clearing both records before filing a press keeps a pointer id in at most one of them. A
    // move changes neither.
    if (pointer) {
        if (input.kind == Kind::Down) {
            adTouches.erase(input.pointerId);
            gameTouches.erase(input.pointerId);
            if (owner) adTouches[input.pointerId] = *owner;
            else gameTouches.insert(input.pointerId);
        } else if (input.kind == Kind::Up) {
            adTouches.erase(input.pointerId);
            gameTouches.erase(input.pointerId);
        }
    }
    if (!owner) return false;
    Log(*owner, input);
    return true;
}

void AdCover::Log(const Owner& owner, const EventSystem::Input& input) const {
    SdkArgs args{{"input", std::string(InputName(input.kind))}};
    if (IsPointer(input.kind)) {
        args.emplace_back("pointer", static_cast<std::int64_t>(input.pointerId));
        args.emplace_back("x", static_cast<double>(input.position.x));
        args.emplace_back("y", static_cast<double>(input.position.y));
    } else {
        // The log names this argument after the kind of input, but its value comes from the same
        // text field either way.
        args.emplace_back(input.kind == Kind::Key ? "key" : "text", input.text);
    }
    SdkCallLog::Instance().Write("ads", owner.kind + ".inputSwallowed", owner.unit, args);
}

}  // namespace slidekit::platform::ads
