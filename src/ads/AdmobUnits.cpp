/*
 * Drives banner, interstitial and rewarded-video ads through the mobile ads SDK and turns its
 * answers into events for the unit's listener. A Request starts a load; the answer comes back
 * through OnMain, which sets isLoaded and either keeps the ad or raises a failure and books
 * another Request through AfterRetryWait. Full-screen ads serve one show each, so closing one or
 * earning its reward leads to the next Request. Callbacks and retries hold the unit weakly, so the
 * units must be owned by a shared_ptr before Request is called, and dropping the last owner ends
 * the cycle.
 */
#include "ads/AdmobUnits.h"

#include <cmath>

#include "ads/MainThreadCall.h"
#include "platform/LogConsole.h"
#include "platform/scene/Transform.h"

namespace slidekit::ads {

namespace Log = platform::Log;
using platform::ads::AdError;
using platform::ads::BannerLayout;
using platform::ads::FullScreenKind;
using platform::ads::IFullScreenAd;

namespace {
// Rounds toward zero on both sides: 1.9 gives 1 and -1.9 gives -1.
std::int32_t Trunc(float v) { return static_cast<std::int32_t>(std::trunc(v)); }

// A callback of the SDK, on whatever thread it comes, run later on the main
// thread for as long as the unit exists.
template <typename Unit, typename F>
auto OnMain(const std::shared_ptr<Unit>& unit, F f) {
    // Weak, because the unit owns the view or ad that stores this callback; a shared pointer here
    // would form a cycle and keep both alive.
    std::weak_ptr<Unit> weak = unit;
    // The arguments are copied into the queued action, since references handed over by the SDK may
    // be gone by the time the main thread runs it. The lock then keeps the unit alive for the
    // length of the call.
    return [weak, f](auto&&... args) {
        MainThreadCall::SafeCallback(core::Action::Unique([weak, f, args...] {
            if (auto u = weak.lock()) f(*u, args...);
        }));
    };
}
}  // namespace

BannerLayout BannerLayoutFor(BannerPosition position, IntPair coord, IntPair size, int screenWidth, int screenHeight,
                             float deviceScale, const platform::ads::IMobileAds& sdk) {
    // Must come before the integer division below, which a zero width would break. Written as
    // !(deviceScale > 0) so that a NaN scale is caught too.
    if (screenWidth <= 0 || screenHeight <= 0 || !(deviceScale > 0)) {
        // Nothing sensible can be placed on no screen; the banner keeps the design size.
        Log::ErrorFormat("AdmobBanner: screen {0}x{1} at scale {2} cannot place a banner; the design size is used",
                         {screenWidth, screenHeight, deviceScale});
        screenWidth = 1080;
        screenHeight = 1920;
        deviceScale = 1.0f;
    }
    const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    float referenceWidth, referenceHeight;
    // Tall screens are fitted by width, others by height, so kx and ky come out equal and the
    // banner is not distorted. For 540x960 the quotient is 1, the reference becomes 1080x1920 and
    // both factors are 0.5.
    if (screenHeight / screenWidth >= 2) {
        referenceWidth = 1080.0f;
        referenceHeight = 1080.0f / sw * sh;
    } else {
        referenceHeight = 1920.0f;
        referenceWidth = 1920.0f / sh * sw;
    }
    const float kx = sw / referenceWidth, ky = sh / referenceHeight, s = deviceScale;
    // Design units to pixels, then to density-independent units: on 540x960 at scale 1.5, a
    // 600x150 banner becomes 200x50.
    const std::int32_t adW = Trunc(kx * static_cast<float>(size.x) / s);
    const std::int32_t adH = Trunc(ky * static_cast<float>(size.y) / s);

    BannerLayout layout;
    if (position != BannerPosition::CUSTOM) {
        // Only a size of zero in both directions asks for an adaptive banner: full screen width,
        // with the height the SDK gives for that width.
        if (size.x == 0 && size.y == 0) {
            layout.adaptive = true;
            layout.width = Trunc(sw / s);
            layout.height = sdk.AdaptiveBannerHeight(layout.width);
        } else {
            layout.width = adW;
            layout.height = adH;
        }
        layout.anchor = position == BannerPosition::TOP ? BannerLayout::Anchor::Top : BannerLayout::Anchor::Bottom;
        return layout;
    }
    layout.width = adW;
    layout.height = adH;
    if (coord.x == 0 && coord.y == 0) {
        layout.anchor = BannerLayout::Anchor::Center;
        return layout;
    }
    layout.anchor = BannerLayout::Anchor::Position;
    // The coordinate is the banner's centre measured from the screen's centre, with y pointing up;
    // the layout wants the top left corner with y pointing down. For the 200x50 banner above at
    // (300, 240): x = (150 + 270) / 1.5 - 100 = 180 and y = (480 - 120) / 1.5 - 25 = 215.
    layout.x = Trunc((kx * static_cast<float>(coord.x) + static_cast<float>(screenWidth / 2)) / s -
                     static_cast<float>(adW / 2));
    layout.y = Trunc((static_cast<float>(screenHeight / 2) - ky * static_cast<float>(coord.y)) / s) - adH / 2;
    return layout;
}

AdmobUnitBase::AdmobUnitBase(std::string id, std::string unitId, AdRequestPtr request,
                             core::IThreadManager* threadManager)
    : id(std::move(id)), unitId(std::move(unitId)), request(std::move(request)), threadManager(threadManager) {}

void AdmobUnitBase::Raise(AdType type, AdEvent eventType, const std::string& eventId, const AdParam& param) const {
    if (event) event(type, eventType, eventId, param);
}

void AdmobUnitBase::AfterRetryWait(core::Action retry) const {
    // Without a thread manager the unit stays unloaded until someone calls Request again.
    if (!threadManager) {
        Log::ErrorFormat("AdmobChannel: no thread manager to wait for the retry of '{0}'; it is not retried", {id});
        return;
    }
    threadManager->QueueOnMainThread(std::move(retry), RETRY_SECONDS);
}

// ---- banner

AdmobBanner::AdmobBanner(std::string id, std::string unitId, AdRequestPtr request,
                         core::IThreadManager* threadManager, BannerPosition position, IntPair coord, IntPair size)
    : AdmobUnitBase(std::move(id), std::move(unitId), std::move(request), threadManager) {
    // Reads the members through this, because the parameters of the same names have already been
    // moved from.
    Log::Info("<color=blue>112 id :" + this->id + " unitId:" + this->unitId + " </color>");
    auto& sdk = platform::ads::MobileAds();
    const auto& screen = platform::Screen();
    // Computed once, from the screen as it is now; views made later by CreateView reuse it.
    layout = BannerLayoutFor(position, coord, size, screen.width, screen.height, sdk.DeviceScale(), sdk);
}

// Needs shared_from_this, so it is called from Request and cannot run in the constructor. The
// handlers are set before Request calls Load, so no answer is missed.
void AdmobBanner::CreateView() {
    bannerView = platform::ads::MobileAds().CreateBanner(unitId, layout);
    auto self = shared_from_this();
    bannerView->onLoaded = OnMain(self, [](AdmobBanner& b) {
        b.isLoaded = true;
        // Carries out a Show made before the ad arrived; Hide and Destroy clear needShow, so a
        // late load does not bring the banner back.
        if (b.needShow && b.bannerView) b.bannerView->Show();
    });
    bannerView->onLoadFailed = OnMain(self, [](AdmobBanner& b, const AdError& error) {
        b.isLoaded = false;
        b.Raise(AdType::Banner, AdEvent::FaildedToShow, b.id, error.ToString());
        std::weak_ptr<AdmobBanner> weak = b.shared_from_this();
        b.AfterRetryWait(core::Action::Unique([weak] {
            if (auto u = weak.lock()) u->Request();
        }));
    });
    bannerView->onClosed = OnMain(self, [](AdmobBanner& b) {
        b.Raise(AdType::Banner, AdEvent::Closed, b.id, "OnBannerClosed");
    });
    destroyed = false;
}

void AdmobBanner::Request() {
    // A destroyed view cannot load again: a request after Destroy makes a new one.
    if (!bannerView || destroyed) CreateView();
    isLoaded = false;
    bannerView->Load(request);
}

void AdmobBanner::Show() {
    needShow = true;
    if (bannerView && !destroyed) bannerView->Show();
}

void AdmobBanner::Hide() {
    needShow = false;
    if (bannerView && !destroyed) bannerView->Hide();
}

// The pointer is kept and the flag marks the view as dead, so Show, Hide and a second Destroy
// leave it alone. Since needShow is cleared, a banner requested again stays hidden until the next
// Show.
void AdmobBanner::Destroy() {
    needShow = false;
    isLoaded = false;
    if (bannerView && !destroyed) bannerView->Destroy();
    destroyed = true;
}

// ---- interstitial

void AdmobInterstitial::Request() {
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd = nullptr;
    }
    isLoaded = false;
    // Tells this load from later ones: after two quick Requests the generation is 2, so the answer
    // to attempt 1 is dropped without an event or a retry.
    const std::uint64_t attempt = ++generation;
    auto self = shared_from_this();
    platform::ads::MobileAds().Load(
        FullScreenKind::Interstitial, unitId, request,
        OnMain(self, [attempt](AdmobInterstitial& u, const std::shared_ptr<IFullScreenAd>& ad,
                               const std::optional<AdError>& error) {
            if (attempt != u.generation) {
                if (ad) ad->Destroy();  // a newer request is under way
                return;
            }
            if (ad && !error) {
                Log::Info("Interstitial ad loaded with response : " + ad->ResponseInfo());
                u.interstitialAd = ad;
                u.isLoaded = true;
                auto unit = u.shared_from_this();
                ad->onOpened = OnMain(unit, [](AdmobInterstitial& i) {
                    i.Raise(AdType::Interstitial, AdEvent::Opening, "", "OnAdFullScreenContentOpened");
                });
                ad->onClosed = OnMain(unit, [](AdmobInterstitial& i) {
                    Log::Info("Interstitial ad full screen content closed.");
                    i.Raise(AdType::Interstitial, AdEvent::Closed, "", "OnAdFullScreenContentClosed");
                    // Raised first, requested second: the listener hears of the closing before
                    // Request destroys the used ad.
                    i.Request();
                });
                ad->onFailedToOpen = OnMain(unit, [](AdmobInterstitial& i, const AdError& e) {
                    Log::Error("Interstitial ad failed to open full screen content with error : " + e.ToString());
                    i.Failed(e);
                });
                return;
            }
            // Also reached when the SDK gives neither an ad nor an error; an error wins even if an
            // ad came with it.
            AdError failure = error.value_or(AdError{0, "no ad"});
            Log::Error("interstitial ad failed to load an ad with error : " + failure.ToString());
            u.Failed(failure);
        }));
}

// Serves failed loads and failed openings alike, so the listener gets FaildedToLoad with the
// network unit's id in both cases.
void AdmobInterstitial::Failed(const AdError& error) {
    Raise(AdType::Interstitial, AdEvent::FaildedToLoad, unitId, error.message);
    std::weak_ptr<AdmobInterstitial> weak = shared_from_this();
    AfterRetryWait(core::Action::Unique([weak] {
        if (auto u = weak.lock()) u->Request();
    }));
}

void AdmobInterstitial::Show() {
    // With no ad held this does nothing: no event and no retry, unlike the rewarded video's Show.
    if (!interstitialAd) return;
    isLoaded = false;  // used: closing it loads the next
    interstitialAd->Show();
}

// ---- rewarded video

void AdmobRewardedVideo::Request() {
    Log::Info("<color=blue>112 加载激励 id :" + id + " unitId:" + unitId + " </color>");
    // Only lets go of the reference, without calling Destroy as the interstitial does, because the
    // reward handler calls Request before the ad's closing has been handled.
    rewardedAd = nullptr;
    isLoaded = false;
    const std::uint64_t attempt = ++generation;
    auto self = shared_from_this();
    platform::ads::MobileAds().Load(
        FullScreenKind::Rewarded, unitId, request,
        OnMain(self, [attempt](AdmobRewardedVideo& u, const std::shared_ptr<IFullScreenAd>& ad,
                               const std::optional<AdError>& error) {
            if (attempt != u.generation) return;  // a newer request is under way
            if (ad && !error) {
                u.rewardedAd = ad;
                u.isLoaded = true;
                auto unit = u.shared_from_this();
                ad->onOpened = OnMain(unit, [](AdmobRewardedVideo& r) {
                    r.Raise(AdType::RewardVideo, AdEvent::Opening, r.id, "OnRewardedVideoOpening");
                });
                ad->onClosed = OnMain(unit, [](AdmobRewardedVideo& r) {
                    r.Raise(AdType::RewardVideo, AdEvent::Closed, r.id, "OnRewardedVideoClosed");
                    // A used ad cannot show again: without the reward (which loads the
                    // next) the unit would stay without one.
                    if (!r.rewardEarned) r.Request();
                });
                ad->onFailedToOpen = OnMain(unit, [](AdmobRewardedVideo& r, const AdError& e) {
                    r.ShowFailed(e.ToString());
                });
                return;
            }
            u.LoadFailed(error.value_or(AdError{0, "no ad"}));
        }));
}

void AdmobRewardedVideo::LoadFailed(const AdError& error) {
    isLoaded = false;
    Raise(AdType::RewardVideo, AdEvent::FaildedToLoad, unitId, error.ToString());
    std::weak_ptr<AdmobRewardedVideo> weak = shared_from_this();
    AfterRetryWait(core::Action::Unique([weak] {
        if (auto u = weak.lock()) u->Request();
    }));
}

// Raised under the placement id, while LoadFailed uses the network unit's id. The error is empty
// when Show found no usable ad.
void AdmobRewardedVideo::ShowFailed(const AdParam& error) {
    Raise(AdType::RewardVideo, AdEvent::FaildedToShow, id, error);
    std::weak_ptr<AdmobRewardedVideo> weak = shared_from_this();
    AfterRetryWait(core::Action::Unique([weak] {
        if (auto u = weak.lock()) u->Request();
    }));
}

void AdmobRewardedVideo::Show() {
    if (!rewardedAd || !rewardedAd->CanShow()) {
        ShowFailed(std::nullopt);
        return;
    }
    // Shown means used: a later show answers false until the next ad has loaded.
    isLoaded = false;
    // Reset before showing, since the reward callback sets it for this show. It stays true through
    // the closing, which then skips its own Request; if the closing is handled first, both request
    // and the generation check drops the earlier load.
    rewardEarned = false;
    auto self = shared_from_this();
    rewardedAd->Show(OnMain(self, [](AdmobRewardedVideo& r, double amount) {
        r.rewardEarned = true;
        r.Raise(AdType::RewardVideo, AdEvent::EarnedReward, r.id, platform::NumberText(amount));
        r.Request();
    }));
}

}  // namespace slidekit::ads
