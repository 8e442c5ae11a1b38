#pragma once
// The AdMob network's ad units: each loads, shows and reloads one placement's
// ads through the mobile ads SDK and raises its events. Every SDK callback is
// moved to the main thread (MainThreadCall) before it touches the unit; failed
// loads and shows are retried after 10 seconds of game time, without limit.
#include <cstdint>
#include <memory>
#include <string>

#include "ads/AdUnits.h"
#include "core/modules/IThreadManager.h"
#include "platform/ads/MobileAds.h"

namespace slidekit::ads {

using AdRequestPtr = std::shared_ptr<platform::ads::AdRequest>;

// Seconds of game time before a failed load or show is tried again.
constexpr float RETRY_SECONDS = 10.0f;

// The banner view's size and place for a request, from the design units of the
// game (reference 1080x1920) to the SDK's density-independent units.
platform::ads::BannerLayout BannerLayoutFor(BannerPosition position, IntPair coord, IntPair size, int screenWidth,
                                            int screenHeight, float deviceScale,
                                            const platform::ads::IMobileAds& sdk);

// What every unit shares: its ids, its event and the way to wait for a retry.
class AdmobUnitBase {
public:
    AdmobUnitBase(std::string id, std::string unitId, AdRequestPtr request, core::IThreadManager* threadManager);
    virtual ~AdmobUnitBase() = default;

protected:
    void Raise(AdType type, AdEvent event, const std::string& id, const AdParam& param) const;
    // Runs `retry` on the main thread after RETRY_SECONDS of game time.
    void AfterRetryWait(core::Action retry) const;

    AdEventCallback event;
    std::string id;
    std::string unitId;
    AdRequestPtr request;
    core::IThreadManager* threadManager;
    bool isLoaded = false;
    std::uint64_t generation = 0;  // bumped by every Request: older loads are stale
};

class AdmobBanner : public IBanner, public AdmobUnitBase, public std::enable_shared_from_this<AdmobBanner> {
public:
    AdmobBanner(std::string id, std::string unitId, AdRequestPtr request, core::IThreadManager* threadManager,
                BannerPosition position, IntPair coord, IntPair size);

    AdEventCallback Event() const override { return event; }
    void SetEvent(AdEventCallback e) override { event = std::move(e); }
    bool IsLoaded() const override { return isLoaded; }
    void Request() override;
    void Show() override;
    void Hide() override;
    void Destroy() override;
    bool NeedShow() const { return needShow; }

private:
    void CreateView();
    platform::ads::BannerLayout layout;
    std::shared_ptr<platform::ads::IBannerView> bannerView;
    bool needShow = false;
    bool destroyed = false;
};

class AdmobInterstitial : public IIterstitial, public AdmobUnitBase, public std::enable_shared_from_this<AdmobInterstitial> {
public:
    using AdmobUnitBase::AdmobUnitBase;

    AdEventCallback Event() const override { return event; }
    void SetEvent(AdEventCallback e) override { event = std::move(e); }
    bool IsLoaded() const override { return isLoaded; }
    void Request() override;
    void Show() override;

private:
    void Failed(const platform::ads::AdError& error);
    std::shared_ptr<platform::ads::IFullScreenAd> interstitialAd;
};

class AdmobRewardedVideo : public IRewardedVideo,
                           public AdmobUnitBase,
                           public std::enable_shared_from_this<AdmobRewardedVideo> {
public:
    using AdmobUnitBase::AdmobUnitBase;

    AdEventCallback Event() const override { return event; }
    void SetEvent(AdEventCallback e) override { event = std::move(e); }
    bool IsLoaded() const override { return isLoaded; }
    void Request() override;
    void Show() override;

private:
    void LoadFailed(const platform::ads::AdError& error);
    void ShowFailed(const AdParam& error);
    std::shared_ptr<platform::ads::IFullScreenAd> rewardedAd;
    bool rewardEarned = false;  // by the ad shown last
};

}  // namespace slidekit::ads
