#pragma once
// The AdMob network's channel: starts the mobile ads SDK, shares one ad request
// (created by Init) among its units, and creates the AdMob units.
#include <memory>
#include <string>

#include "ads/AdmobUnits.h"
#include "ads/ChannelTemplate.h"

namespace slidekit::ads {

// The keyword every interstitial and rewarded-video request carries.
inline constexpr const char* REQUEST_KEYWORD = "forge-admob-lv";

class AdmobChannel : public ChannelTemplate<AdmobBanner, AdmobInterstitial, AdmobRewardedVideo, AdRequestPtr> {
public:
    std::string IOSBannerTestId() const override;
    std::string AndroidBannerTestId() const override;
    std::string IOSInterstitialTestId() const override { return "ca-app-pub-3940256099942544/4411468910"; }
    std::string AndroidInterstitialTestId() const override { return "ca-app-pub-3940256099942544/1033173712"; }
    std::string IOSRewardedVideoTestId() const override { return "ca-app-pub-3940256099942544/1712485313"; }
    std::string AndroidRewardedVideoTestId() const override { return "ca-app-pub-3940256099942544/5224354917"; }

    void Init() override;
    const AdRequestPtr& Request() const { return adRequest; }

protected:
    std::shared_ptr<AdmobBanner> NewBanner(const std::string& id, const std::string& unitId,
                                           const AdRequestPtr& request, BannerPosition position, IntPair coord,
                                           IntPair size) override;
    std::shared_ptr<AdmobInterstitial> NewInterstitial(const std::string& id, const std::string& unitId,
                                                       const AdRequestPtr& request) override;
    std::shared_ptr<AdmobRewardedVideo> NewRewardedVideo(const std::string& id, const std::string& unitId,
                                                         const AdRequestPtr& request) override;
};

}  // namespace slidekit::ads
