/*
 * Starts the mobile ads SDK and builds the AdMob units. Init begins the SDK start and creates the
 * ad request that units share by pointer; once the SDK reports its adapters, the main thread logs
 * them and loads the app-open ad. Interstitial and rewarded units can only be created after Init,
 * while each unit receives the thread manager found at the moment it is created.
 */
#include "ads/AdmobChannel.h"

#include <stdexcept>

#include "ads/AppOpenAdManager.h"
#include "ads/MainThreadCall.h"
#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"

namespace slidekit::ads {

namespace Log = platform::Log;

namespace {
core::IThreadManager* Dispatcher() { return core::ModuleManager::GetModule<core::IThreadManager>(); }

// Interstitial and rewarded units tag the shared request; it exists once Init ran.
void AddKeyword(const AdRequestPtr& request) {
    if (!request)
        throw std::logic_error("AdmobChannel: the ad request does not exist before InitAllChannel");
    // The request is shared, so the tag also travels with the loads of any other unit holding the
    // same object.
    request->keywords.insert(REQUEST_KEYWORD);
}
}  // namespace

std::string AdmobChannel::IOSBannerTestId() const {
    throw std::logic_error("AdmobChannel.IOSBannerTestId is not implemented");
}
std::string AdmobChannel::AndroidBannerTestId() const {
    throw std::logic_error("AdmobChannel.AndroidBannerTestId is not implemented");
}

void AdmobChannel::Init() {
    Log::Info("AdmobChannelInit");
    platform::ads::MobileAds().Initialize([](std::vector<platform::ads::AdapterStatus> adapters) {
        // The adapter list is captured by value because the action may run after the SDK's
        // callback has returned.
        MainThreadCall::SafeCallback(core::Action::Unique([adapters] {
            Log::InfoFormat("<color=red>IN2初始 中介 count:{0}</color>", {adapters.size()});
            for (const auto& adapter : adapters)
                Log::Info("<color=red>中介 Adapter:" + adapter.name +
                          (adapter.state == 1 ? " 状态：is ready</color>" : " 状态：not ready</color>"));
            Log::Info("<color=blue>IN2 加载开屏 </color>");
            AppOpenAdManager::Instance().LoadAd();
        }));
    });
    // Made without waiting for the SDK's answer, so units can be created as soon as Init returns.
    // A second Init would make a new request, and units built earlier would keep the old one.
    adRequest = std::make_shared<platform::ads::AdRequest>();
}

std::shared_ptr<AdmobBanner> AdmobChannel::NewBanner(const std::string& id, const std::string& unitId,
                                                     const AdRequestPtr& request, BannerPosition position,
                                                     IntPair coord, IntPair size) {
    return std::make_shared<AdmobBanner>(id, unitId, request, Dispatcher(), position, coord, size);
}

std::shared_ptr<AdmobInterstitial> AdmobChannel::NewInterstitial(const std::string& id, const std::string& unitId,
                                                                 const AdRequestPtr& request) {
    AddKeyword(request);
    return std::make_shared<AdmobInterstitial>(id, unitId, request, Dispatcher());
}

std::shared_ptr<AdmobRewardedVideo> AdmobChannel::NewRewardedVideo(const std::string& id, const std::string& unitId,
                                                                   const AdRequestPtr& request) {
    AddKeyword(request);
    return std::make_shared<AdmobRewardedVideo>(id, unitId, request, Dispatcher());
}

}  // namespace slidekit::ads
