#pragma once
// The network-independent half of an ad channel: it keeps the placement tables
// the game gives, creates one unit per placement id on its first request (and
// asks the same unit again on later ones), and answers every channel operation
// by looking the id up. A concrete channel supplies the SDK start-up (Init, which
// also sets adRequest) and the three unit factories.
//
// Main thread only. Units are never removed: a destroyed banner keeps its entry.
#include <memory>
#include <string>
#include <type_traits>

#include "ads/AdUnits.h"
#include "ads/IAdChannel.h"

namespace slidekit::ads {

namespace detail {
// The lines Build writes to the log, between two 60-hyphen separators.
void PrintChannelTables(const std::string& appId, const UnitIds& bannerUnitIds, const UnitIds& interstitialUnitIds,
                        const UnitIds& rewardedVideoUnitIds);
// The warnings of a request for a placement without a unit identifier.
void WarnNoBannerUnitId(const std::string& id);
void WarnNoInterstitialUnitId(const std::string& id, bool tableMissing);
void WarnNoRewardedVideoUnitId(const std::string& id);
// The unit identifier of a placement, or null.
const std::string* FindUnitId(const UnitIds& table, const std::string& id);
}  // namespace detail

template <typename TBanner, typename TInterstitial, typename TRewardedVideo, typename TRequest>
class ChannelTemplate : public IAdChannel {
    static_assert(std::is_base_of_v<IBanner, TBanner>);
    static_assert(std::is_base_of_v<IIterstitial, TInterstitial>);
    static_assert(std::is_base_of_v<IRewardedVideo, TRewardedVideo>);

public:
    template <typename T>
    using Units = core::OrderedDictionary<std::string, std::shared_ptr<T>>;

    // The network's published test units, per platform and kind (no operation reads them).
    virtual std::string IOSBannerTestId() const = 0;
    virtual std::string AndroidBannerTestId() const = 0;
    virtual std::string IOSInterstitialTestId() const = 0;
    virtual std::string AndroidInterstitialTestId() const = 0;
    virtual std::string IOSRewardedVideoTestId() const = 0;
    virtual std::string AndroidRewardedVideoTestId() const = 0;

    AdEventCallback Event() const override { return event; }
    void SetEvent(AdEventCallback e) override { event = std::move(e); }

    void Build(const std::string& newAppId, UnitIds banner, UnitIds interstitial, UnitIds rewardedVideo) override {
        appId = newAppId;
        bannerUnitIds = std::move(banner);
        interstitialUnitIds = std::move(interstitial);
        rewardedVideoUnitIds = std::move(rewardedVideo);
        detail::PrintChannelTables(appId, bannerUnitIds, interstitialUnitIds, rewardedVideoUnitIds);
    }

    bool BannerIsLoaded(const std::string& id) override { return IsLoaded(banners, id); }
    bool InterstitialIsLoaded(const std::string& id) override { return IsLoaded(interstitials, id); }
    bool RewardedVideoIsLoaded(const std::string& id) override { return IsLoaded(videos, id); }

    void RequestBanner(const std::string& id, BannerPosition position, IntPair coord, IntPair size) override {
        // A known placement keeps the position and size it was created with.
        if (auto* unit = banners.Find(id)) {
            (*unit)->Request();
            return;
        }
        const std::string* unitId = detail::FindUnitId(bannerUnitIds, id);
        if (!unitId) {
            detail::WarnNoBannerUnitId(id);
            return;
        }
        Add(banners, id, NewBanner(id, *unitId, adRequest, position, coord, size));
    }

    bool TryShowBanner(const std::string& id) override {
        // Shown even before its ad has arrived: the banner appears when it does.
        auto* unit = banners.Find(id);
        if (!unit) return false;
        (*unit)->Show();
        return true;
    }
    void HideBanner(const std::string& id) override {
        if (auto* unit = banners.Find(id)) (*unit)->Hide();
    }
    void DestroyBanner(const std::string& id) override {
        if (auto* unit = banners.Find(id)) (*unit)->Destroy();
    }
    void HideBannerExcept(const std::string& id) override {
        for (auto& [placement, unit] : banners)
            if (placement != id) unit->Hide();
    }
    void HideAllBanner() override {
        for (auto& entry : banners) entry.second->Hide();
    }
    void DestroyAllBanner() override {
        for (auto& entry : banners) entry.second->Destroy();
    }

    void RequestInterstitial(const std::string& id) override {
        if (auto* unit = interstitials.Find(id)) {
            (*unit)->Request();
            return;
        }
        const std::string* unitId = detail::FindUnitId(interstitialUnitIds, id);
        if (!unitId) {
            detail::WarnNoInterstitialUnitId(id, !interstitialUnitIds);
            return;
        }
        Add(interstitials, id, NewInterstitial(id, *unitId, adRequest));
    }
    // False while the unit has no ad loaded: a show that cannot happen would
    // leave the game waiting for a close event that never comes.
    bool TryShowInterstitial(const std::string& id) override { return ShowLoaded(interstitials, id); }

    void RequestRewardedVideo(const std::string& id) override {
        if (auto* unit = videos.Find(id)) {
            (*unit)->Request();
            return;
        }
        const std::string* unitId = detail::FindUnitId(rewardedVideoUnitIds, id);
        if (!unitId) {
            detail::WarnNoRewardedVideoUnitId(id);
            return;
        }
        Add(videos, id, NewRewardedVideo(id, *unitId, adRequest));
    }
    // False while the unit has no ad loaded, as for interstitials.
    bool TryShowRewardedVideo(const std::string& id) override { return ShowLoaded(videos, id); }

    const std::string& AppId() const { return appId; }
    const Units<TBanner>& Banners() const { return banners; }
    const Units<TInterstitial>& Interstitials() const { return interstitials; }
    const Units<TRewardedVideo>& Videos() const { return videos; }

protected:
    virtual std::shared_ptr<TBanner> NewBanner(const std::string& id, const std::string& unitId,
                                               const TRequest& request, BannerPosition position, IntPair coord,
                                               IntPair size) = 0;
    virtual std::shared_ptr<TInterstitial> NewInterstitial(const std::string& id, const std::string& unitId,
                                                           const TRequest& request) = 0;
    virtual std::shared_ptr<TRewardedVideo> NewRewardedVideo(const std::string& id, const std::string& unitId,
                                                             const TRequest& request) = 0;

    AdEventCallback event;
    std::string appId;
    TRequest adRequest{};  // set by the concrete channel's Init
    UnitIds bannerUnitIds;
    UnitIds interstitialUnitIds;
    UnitIds rewardedVideoUnitIds;

private:
    template <typename T>
    static bool IsLoaded(const Units<T>& units, const std::string& id) {
        const auto* unit = units.Find(id);
        return unit && (*unit)->IsLoaded();
    }
    template <typename T>
    static bool ShowLoaded(Units<T>& units, const std::string& id) {
        auto* unit = units.Find(id);
        if (!unit || !(*unit)->IsLoaded()) return false;
        (*unit)->Show();
        return true;
    }
    // A unit that fails to be created or to start its request is not kept.
    template <typename T>
    void Add(Units<T>& units, const std::string& id, std::shared_ptr<T> unit) {
        unit->SetEvent(event);
        unit->Request();
        units.Add(id, std::move(unit));
    }

    Units<TBanner> banners;
    Units<TInterstitial> interstitials;
    Units<TRewardedVideo> videos;
};

}  // namespace slidekit::ads
