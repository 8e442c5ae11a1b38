#pragma once
// The app-open ad: one ad loaded ahead, kept for at most four hours, shown at
// start and whenever the player returns to the game, and reloaded after each
// show. Works with the mobile ads SDK directly: its events reach no listener and
// removed ads do not affect it. Main thread; SDK callbacks are moved there.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/modules/GameLauncher.h"
#include "platform/ads/MobileAds.h"

namespace slidekit::ads {

class AppOpenAdManager : public core::IAppOpenAdShower {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using WallClock = std::function<TimePoint()>;

    // How long a loaded ad may wait to be shown.
    static constexpr std::chrono::hours EXPIRY{4};
    // Game seconds between a failed load and the next try; at most two tries follow a failure.
    static constexpr float RETRY_SECONDS = 0.7f;
    static constexpr std::int32_t MAX_RETRIES = 2;
    // The network's published app-open test unit: the default of the AD_OPEN_ID setting.
    static constexpr const char* DEFAULT_AD_OPEN_ID = "ca-app-pub-3940256099942544/9257395921";

    static AppOpenAdManager& Instance();
    // Forgets the ad, the counts and the settings (process reset).
    static void Reset();

    bool ShowAdIfAvailable() override;
    bool IsAdAvailable() const;
    void LoadAd();

    // The app-open unit identifier (AD_OPEN_ID), a build setting.
    void SetUnitId(std::string unitId) { adOpenId = std::move(unitId); }
    const std::string& UnitId() const { return adOpenId; }
    // The local clock the expiry is measured on (tests set their own).
    void SetClock(WallClock clock);

    bool IsShowingAd() const { return isShowingAd; }
    std::int32_t LoadOpenFailTimes() const { return loadOpenFailTimes; }
    TimePoint ExpireTime() const { return expireTime; }

private:
    AppOpenAdManager() = default;
    void OnLoaded(std::shared_ptr<platform::ads::IFullScreenAd> ad,
                  const std::optional<platform::ads::AdError>& error);
    TimePoint Now() const;
    void ReleaseAdOnScreen();

    std::string adOpenId = DEFAULT_AD_OPEN_ID;
    std::shared_ptr<platform::ads::IFullScreenAd> appOpenAd;
    // The ad shown last, kept until it closes or fails to open, whatever later loads
    // replace, so its close still comes.
    std::shared_ptr<platform::ads::IFullScreenAd> adOnScreen;
    TimePoint expireTime{};
    bool isShowingAd = false;
    std::int32_t loadOpenFailTimes = 0;
    WallClock clock;
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // callbacks hold it weakly
};

}  // namespace slidekit::ads
