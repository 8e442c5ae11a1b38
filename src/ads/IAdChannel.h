#pragma once
// One ad network as the ads manager sees it. Channels are created by class name
// through the class registry, so every channel is an Object.
#include <memory>
#include <string>

#include "ads/AdTypes.h"
#include "core/Object.h"
#include "core/containers/OrderedDictionary.h"

namespace slidekit::ads {

// Placement id to the network's unit identifier, in the order the game gave them.
using UnitIdTable = core::OrderedDictionary<std::string, std::string>;
// A table the channel may be given none of.
using UnitIds = std::shared_ptr<const UnitIdTable>;

class IAdChannel : public virtual core::Object {
public:
    // The callback the channel raises its units' events through, read and written whole.
    virtual AdEventCallback Event() const = 0;
    virtual void SetEvent(AdEventCallback event) = 0;

    // The application id and the three placement tables; any table may be null.
    virtual void Build(const std::string& appId, UnitIds bannerUnitIds, UnitIds interstitialUnitIds,
                       UnitIds rewardedVideoUnitIds) = 0;
    // Starts the network's SDK.
    virtual void Init() = 0;

    virtual bool BannerIsLoaded(const std::string& id) = 0;
    virtual bool InterstitialIsLoaded(const std::string& id) = 0;
    virtual bool RewardedVideoIsLoaded(const std::string& id) = 0;

    virtual void RequestBanner(const std::string& id, BannerPosition position, IntPair coord, IntPair size) = 0;
    virtual bool TryShowBanner(const std::string& id) = 0;
    virtual void HideBanner(const std::string& id) = 0;
    virtual void DestroyBanner(const std::string& id) = 0;
    virtual void HideBannerExcept(const std::string& id) = 0;
    virtual void HideAllBanner() = 0;
    virtual void DestroyAllBanner() = 0;

    virtual void RequestInterstitial(const std::string& id) = 0;
    virtual bool TryShowInterstitial(const std::string& id) = 0;

    virtual void RequestRewardedVideo(const std::string& id) = 0;
    virtual bool TryShowRewardedVideo(const std::string& id) = 0;
};

}  // namespace slidekit::ads
