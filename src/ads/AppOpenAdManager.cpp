/*
 * Drives a single app-open ad through load, show and reload on a lazily created instance. LoadAd
 * starts a load, OnLoaded stores the ad or queues a retry, and ShowAdIfAvailable shows the held ad
 * or starts a load; closing or failing to open releases the shown ad and loads again. appOpenAd is
 * the next ad to show and adOnScreen the last one shown. They may be the same object, so each is
 * compared with the other before it is destroyed or dropped.
 */
#include "ads/AppOpenAdManager.h"

#include <ctime>

#include "ads/MainThreadCall.h"
#include "core/modules/IThreadManager.h"
#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"

namespace slidekit::ads {

namespace Log = platform::Log;
using platform::ads::AdError;
using platform::ads::IFullScreenAd;

namespace {
std::unique_ptr<AppOpenAdManager>& Slot() {
    static std::unique_ptr<AppOpenAdManager> instance;
    return instance;
}

std::string LocalTimeText(AppOpenAdManager::TimePoint t) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The text takes 19 characters for a four-digit year plus the terminator, so 32 bytes are
    // enough.
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return text;
}

// An SDK callback run on the main thread while the manager it was made for lives.
template <typename F>
auto OnMain(const std::shared_ptr<int>& alive, F f) {
    // The token belongs to one manager: after Reset it has expired, so a late callback cannot act
    // on the new instance that Instance() would create. Arguments are copied because the call runs
    // later.
    std::weak_ptr<int> token = alive;
    return [token, f](auto&&... args) {
        MainThreadCall::SafeCallback(core::Action::Unique([token, f, args...] {
            if (!token.expired()) f(AppOpenAdManager::Instance(), args...);
        }));
    };
}
}  // namespace

AppOpenAdManager& AppOpenAdManager::Instance() {
    auto& slot = Slot();
    if (!slot) slot.reset(new AppOpenAdManager());
    return *slot;
}

void AppOpenAdManager::Reset() { Slot().reset(); }

void AppOpenAdManager::SetClock(WallClock c) { clock = std::move(c); }

AppOpenAdManager::TimePoint AppOpenAdManager::Now() const {
    return clock ? clock() : std::chrono::system_clock::now();
}

// The limit is exclusive: an ad loaded at 10:00 can be shown at 13:59 but not at 14:00.
bool AppOpenAdManager::IsAdAvailable() const { return appOpenAd && appOpenAd->CanShow() && Now() < expireTime; }

void AppOpenAdManager::LoadAd() {
    if (appOpenAd) {
        if (appOpenAd != adOnScreen) appOpenAd->Destroy();
        appOpenAd = nullptr;
    }
    // This is the one place that clears the flag, so the close and failure handlers rely on
    // calling LoadAd to allow the next show.
    isShowingAd = false;
    platform::ads::MobileAds().Load(
        platform::ads::FullScreenKind::AppOpen, adOpenId, std::make_shared<platform::ads::AdRequest>(),
        OnMain(alive, [](AppOpenAdManager& m, const std::shared_ptr<IFullScreenAd>& ad,
                         const std::optional<AdError>& error) { m.OnLoaded(ad, error); }));
}

void AppOpenAdManager::OnLoaded(std::shared_ptr<IFullScreenAd> ad,
                                const std::optional<AdError>& error) {
    if (ad && !error) {
        loadOpenFailTimes = 0;
        // The waiting time counts from the ad's arrival, not from the request.
        expireTime = Now() + EXPIRY;
        // Each completed load replaces the held ad; the one it replaces is released,
        // or, when it was shown, once it has left the screen.
        if (appOpenAd && appOpenAd != ad && appOpenAd != adOnScreen) appOpenAd->Destroy();
        appOpenAd = ad;
        // The handlers capture no ad, so the ad does not keep itself alive through them.
        ad->onOpened = OnMain(alive, [](AppOpenAdManager& m) { m.isShowingAd = true; });
        ad->onClosed = OnMain(alive, [](AppOpenAdManager& m) {
            Log::Info("Closed app open ad");
            m.ReleaseAdOnScreen();
            m.LoadAd();
        });
        ad->onFailedToOpen = OnMain(alive, [](AppOpenAdManager& m, const AdError& e) {
            Log::Error("App open ad failed to open full screen content with error : " + e.ToString());
            m.ReleaseAdOnScreen();
            m.LoadAd();
        });
        Log::InfoFormat("<color=red> 开屏加载成功 :{0}  _expireTime:{1} loadOpenFailTimes:{2}</color>",
                        {ad->ResponseInfo(), LocalTimeText(expireTime), loadOpenFailTimes});
        return;
    }
    ++loadOpenFailTimes;
    Log::ErrorFormat("<color=red> 开屏加载失败 loadOpenFailTimes:{0} 原因:{1}</color>",
                     {loadOpenFailTimes, error ? error->ToString() : std::string("no ad")});
    // The first and second failures each queue a retry; the third makes the count 3, above 2, and
    // stops. Only a successful load resets the count.
    if (loadOpenFailTimes > MAX_RETRIES) return;
    auto* dispatcher = core::ModuleManager::Loaded() ? core::ModuleManager::GetModule<core::IThreadManager>() : nullptr;
    if (!dispatcher) {
        Log::Error("AppOpenAdManager: no thread manager to wait for the retry; the app-open ad is not retried");
        return;
    }
    std::weak_ptr<int> token = alive;
    dispatcher->QueueOnMainThread(core::Action::Unique([token] {
                                      if (!token.expired()) AppOpenAdManager::Instance().LoadAd();
                                  }),
                                  RETRY_SECONDS);
}

// Clears appOpenAd too when it is the same ad, so a destroyed ad is not offered again; a newer ad
// loaded during the show is kept.
void AppOpenAdManager::ReleaseAdOnScreen() {
    if (!adOnScreen) return;
    if (appOpenAd == adOnScreen) appOpenAd = nullptr;
    adOnScreen->Destroy();
    adOnScreen = nullptr;
}

bool AppOpenAdManager::ShowAdIfAvailable() {
    // Asked while the ad is on screen (a resume during the show): nothing is
    // reloaded, or the ad being shown would be destroyed under the player.
    if (isShowingAd) {
        Log::Error("<color=red> 开屏正在显示中</color>");
        return false;
    }
    // An expired ad is replaced here as well. The new ad is not shown on arrival, so the caller
    // must ask again.
    if (!IsAdAvailable()) {
        LoadAd();
        return false;
    }
    ReleaseAdOnScreen();
    adOnScreen = appOpenAd;
    // adOnScreen is set first so the close or failure handler finds the ad to release. isShowingAd
    // turns true only when the opened callback runs.
    appOpenAd->Show();
    return true;
}

}  // namespace slidekit::ads
