#pragma once
// The ads module: forwards every ad request and show to its channels, in the
// order they were added, and relays the channels' events to listeners on the
// main thread.
//
// Events may be raised on any thread; they are queued on the main-thread
// dispatcher and delivered in the order raised. Each delivery runs over a
// snapshot of the listeners, so a listener added or removed by a listener counts
// from the next event on, and a listener that fails is logged while the others,
// and the other events of the same dispatcher batch, still run.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ads/IAdsManager.h"
#include "core/modules/IThreadManager.h"
#include "core/modules/ModuleBase.h"

namespace slidekit::ads {

class AdsManager : public core::ModuleBase, public IAdsManager {
public:
    AdsManager();
    ~AdsManager() override;

    void OnInit() override;

    void RemoveAds(bool removed) override;
    bool RemovedAds() const { return removedAds; }

    void AddEventListener(AdEventCallback listener) override;
    void RemoveEventListener(const AdEventCallback& listener) override;
    void AddEventListener(ScriptAdListener listener) override;
    void RemoveEventListener(const ScriptAdListener& listener) override;

    void AddChannel(const std::string& typeName, const std::string& appId, UnitIds bannerUnitIds,
                    UnitIds interstitialUnitIds, UnitIds rewardedVideoUnitIds) override;
    void AddChannel(std::shared_ptr<IAdChannel> channel) override;
    void InitAllChannel() override;
    const std::vector<std::shared_ptr<IAdChannel>>& Channels() const { return channels; }

    void RequestBanner(const std::string& id, BannerPosition position, IntPair coord, IntPair size) override;
    void RequestBanner(const std::string& id, std::int32_t position, std::int32_t coordX, std::int32_t coordY,
                       std::int32_t width, std::int32_t height) override;
    bool TryShowBanner(const std::string& id) override;
    void HideBanner(const std::string& id) override;
    void DestroyBanner(const std::string& id) override;

    void RequestInterstitial(const std::string& id) override;
    bool TryShowInterstitial(const std::string& id) override;

    void RequestRewardedVideo(const std::string& id) override;
    bool TryShowRewardedVideo(const std::string& id) override;

    // The dispatcher events go through; OnInit takes the thread manager module.
    void SetThreadManager(core::IThreadManager* manager);

private:
    // What a channel's event callback reaches from any thread. It outlives the
    // manager when a channel's SDK still holds the callback: events raised then
    // are dropped.
    struct Relay {
        std::atomic<core::IThreadManager*> threadManager{nullptr};
        AdsManager* manager = nullptr;  // main thread only
    };

    static void OnChannelEvent(const std::shared_ptr<Relay>& relay, AdType adType, AdEvent eventType,
                               const std::string& id, const AdParam& param);
    void Deliver(AdType adType, AdEvent eventType, const std::string& id, const AdParam& param);

    std::vector<std::shared_ptr<IAdChannel>> channels;
    bool removedAds = false;
    std::vector<AdEventCallback> listeners;
    std::vector<ScriptAdListener> functionListeners;
    std::shared_ptr<Relay> relay;
};

}  // namespace slidekit::ads
