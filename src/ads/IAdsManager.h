#pragma once
// The ads module's contract: channels, listeners, and every ad request and
// show by placement id. Main thread only, except where a channel raises events.
#include <memory>
#include <string>

#include "ads/AdTypes.h"
#include "ads/IAdChannel.h"

namespace slidekit::ads {

// A script's listener as the glue hands it over. `function` and `owner` are the
// identities of the Lua function and owner values (owner null when there is
// none): the same pair given twice is one listener, whatever handles carry it.
struct ScriptAdListener {
    const void* function = nullptr;
    const void* owner = nullptr;
    AdEventCallback call;
};

class IAdsManager {
public:
    virtual ~IAdsManager() = default;

    // While true, banners are hidden and banner and interstitial shows report
    // success without showing; rewarded videos are never suppressed.
    virtual void RemoveAds(bool removed) = 0;

    virtual void AddEventListener(AdEventCallback listener) = 0;
    virtual void RemoveEventListener(const AdEventCallback& listener) = 0;
    virtual void AddEventListener(ScriptAdListener listener) = 0;
    virtual void RemoveEventListener(const ScriptAdListener& listener) = 0;

    // Creates the channel by its simple class name and builds it; an unknown or
    // unsuitable class throws.
    virtual void AddChannel(const std::string& typeName, const std::string& appId, UnitIds bannerUnitIds,
                            UnitIds interstitialUnitIds, UnitIds rewardedVideoUnitIds) = 0;
    // Ignored when a channel of the same class is already there.
    virtual void AddChannel(std::shared_ptr<IAdChannel> channel) = 0;
    virtual void InitAllChannel() = 0;

    virtual void RequestBanner(const std::string& id, BannerPosition position, IntPair coord, IntPair size) = 0;
    virtual void RequestBanner(const std::string& id, std::int32_t position, std::int32_t coordX,
                               std::int32_t coordY, std::int32_t width, std::int32_t height) = 0;
    virtual bool TryShowBanner(const std::string& id) = 0;
    virtual void HideBanner(const std::string& id) = 0;
    virtual void DestroyBanner(const std::string& id) = 0;

    virtual void RequestInterstitial(const std::string& id) = 0;
    virtual bool TryShowInterstitial(const std::string& id) = 0;

    virtual void RequestRewardedVideo(const std::string& id) = 0;
    virtual bool TryShowRewardedVideo(const std::string& id) = 0;
};

}  // namespace slidekit::ads
