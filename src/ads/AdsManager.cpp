/*
 * Passes ad requests to a list of channels; a show goes down the list until one channel accepts
 * it. Events travel the other way: a channel's callback enters OnChannelEvent on the raising
 * thread, which queues Deliver on the main thread, and Deliver calls the host listeners, then the
 * script ones. Both ends meet in a shared Relay that callbacks hold weakly. A thread manager must
 * be set, through OnInit or SetThreadManager, before events arrive, or they are logged and
 * dropped.
 */
#include "ads/AdsManager.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "core/Errors.h"
#include "core/modules/InstanceFactory.h"
#include "core/modules/ModuleManager.h"
#include "platform/LogConsole.h"

namespace slidekit::ads {

namespace {

namespace Log = platform::Log;

// The demangled text comes from malloc, so it is copied into the string and then freed; free
// accepts the null left by a failed demangling, where the raw type name is used instead.
std::string KindOf(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return out;
}

// The full text of the failure being handled: its kind, its message and, for a
// script error, where it was raised.
std::string CurrentFailureText() {
    // Rethrows the exception in flight to learn its type, so call this only while a catch block is
    // running: with no active exception, a bare throw ends the process.
    try {
        throw;
    } catch (const core::TracedError& e) {
        std::string text = KindOf(typeid(e)) + ": " + e.what();
        if (!e.Traceback().empty()) text += "\n" + e.Traceback();
        return text;
    } catch (const std::exception& e) {
        // typeid on a reference to a polymorphic class names the thrown type, so a
        // std::out_of_range is reported as that and not as std::exception.
        return KindOf(typeid(e)) + ": " + e.what();
    } catch (...) {
        return "an error of unknown kind";
    }
}

// Empty listeners are skipped here because a script listener's call is not checked when it is
// added.
template <typename Listener>
void CallListener(const Listener& listener, AdType adType, AdEvent eventType, const std::string& id,
                  const AdParam& param) {
    if (!listener) return;
    try {
        listener(adType, eventType, id, param);
    } catch (...) {
        // One failing listener must not cost the others this event, nor the
        // dispatcher the rest of its batch (an earned reward among them).
        Log::ErrorFormat("AdsManager: an ad event listener failed on {0} {1} id:{2} param:{3} error:{4}",
                         {ToText(adType), ToText(eventType), id, ToText(param), CurrentFailureText()});
    }
}

}  // namespace

AdsManager::AdsManager() : relay(std::make_shared<Relay>()) { relay->manager = this; }

AdsManager::~AdsManager() {
    // A channel's SDK may still hold the event callback: it finds no manager.
    relay->manager = nullptr;
    // Runs on the main thread, as queued deliveries read the plain manager pointer there. An event
    // already queued finds a null manager or an expired relay and does nothing.
    relay->threadManager.store(nullptr);
}

void AdsManager::OnInit() {
    ModuleBase::OnInit();
    SetThreadManager(core::ModuleManager::GetModule<core::IThreadManager>());
}

// The pointer is stored atomically because OnChannelEvent loads it on other threads. Null is
// allowed and makes later events be dropped.
void AdsManager::SetThreadManager(core::IThreadManager* manager) { relay->threadManager.store(manager); }

// Passing false only clears the flag: hidden banners stay hidden until they are shown again.
// Requests do not look at the flag, so ads keep loading meanwhile.
void AdsManager::RemoveAds(bool removed) {
    removedAds = removed;
    if (!removed) return;
    for (const auto& channel : channels) channel->HideAllBanner();
}

void AdsManager::AddEventListener(AdEventCallback listener) {
    if (!listener) return;
    if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) return;
    listeners.push_back(std::move(listener));
}

void AdsManager::RemoveEventListener(const AdEventCallback& listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    // Erasing the first match is enough, since adding refuses duplicates.
    if (it != listeners.end()) listeners.erase(it);
}

namespace {
// The call member takes no part, so adding a known pair with another call keeps the first one, and
// a removal needs only the two pointers.
bool SamePair(const ScriptAdListener& a, const ScriptAdListener& b) {
    return a.function == b.function && a.owner == b.owner;
}
}  // namespace

void AdsManager::AddEventListener(ScriptAdListener listener) {
    for (const auto& present : functionListeners)
        if (SamePair(present, listener)) return;
    functionListeners.push_back(std::move(listener));
}

void AdsManager::RemoveEventListener(const ScriptAdListener& listener) {
    std::erase_if(functionListeners, [&](const ScriptAdListener& present) { return SamePair(present, listener); });
}

// Build runs before the duplicate check in the other overload, so a second channel of a known
// class is built, printed tables included, and then discarded.
void AdsManager::AddChannel(const std::string& typeName, const std::string& appId, UnitIds bannerUnitIds,
                            UnitIds interstitialUnitIds, UnitIds rewardedVideoUnitIds) {
    auto channel = core::InstanceFactory::CreateInstance<IAdChannel>(typeName, false);
    if (!channel) throw std::invalid_argument("AddChannel: class '" + typeName + "' is not an ad channel");
    channel->Build(appId, std::move(bannerUnitIds), std::move(interstitialUnitIds), std::move(rewardedVideoUnitIds));
    AddChannel(std::move(channel));
}

void AdsManager::AddChannel(std::shared_ptr<IAdChannel> channel) {
    if (!channel) throw std::invalid_argument("AddChannel: the channel is null");
    // The objects are compared, not the pointers: typeid of the shared_ptr would be the same for
    // each channel. Two channels of one class count as duplicates even when their application ids
    // differ.
    const IAdChannel& added = *channel;
    for (const auto& present : channels) {
        const IAdChannel& existing = *present;
        if (typeid(existing) == typeid(added)) return;
    }

    std::weak_ptr<Relay> target = relay;
    auto forward = AdEventCallback::Unique(
        [target](AdType adType, AdEvent eventType, const std::string& id, const AdParam& param) {
            if (auto r = target.lock()) OnChannelEvent(r, adType, eventType, id, param);
        });
    // Other code may have attached to the channel first; it keeps its place.
    if (AdEventCallback previous = channel->Event()) {
        // The earlier callback runs directly on the raising thread, while forward only queues.
        // ChannelTemplate copies the event into a unit when it creates it, so add the channel here
        // before its first request.
        channel->SetEvent(AdEventCallback::Unique(
            [previous, forward](AdType adType, AdEvent eventType, const std::string& id, const AdParam& param) {
                previous(adType, eventType, id, param);
                forward(adType, eventType, id, param);
            }));
    } else {
        channel->SetEvent(forward);
    }
    channels.push_back(std::move(channel));
}

// Call this after adding channels and before requesting ads, because ChannelTemplate creates its
// units with the adRequest that Init sets. An exception from a channel reaches the caller.
void AdsManager::InitAllChannel() {
    for (const auto& channel : channels) channel->Init();
}

void AdsManager::OnChannelEvent(const std::shared_ptr<Relay>& relay, AdType adType, AdEvent eventType,
                                const std::string& id, const AdParam& param) {
    // Any thread: only the relay's dispatcher is read here.
    core::IThreadManager* dispatcher = relay->threadManager.load();
    if (!dispatcher) {
        Log::ErrorFormat("AdsManager: no thread manager to relay {0} {1} id:{2} param:{3}; the event is dropped",
                         {ToText(adType), ToText(eventType), id, ToText(param)});
        return;
    }
    // The queued action owns copies of the arguments, as the references may be gone when it runs,
    // and holds the relay weakly so pending events do not keep it alive.
    std::weak_ptr<Relay> target = relay;
    dispatcher->QueueOnMainThread(core::Action::Unique([target, adType, eventType, id, param] {
        auto r = target.lock();
        if (r && r->manager) r->manager->Deliver(adType, eventType, id, param);
    }));
}

void AdsManager::Deliver(AdType adType, AdEvent eventType, const std::string& id, const AdParam& param) {
    // Copied because a listener may add or remove listeners, which would invalidate iterators into
    // the member vectors.
    const auto hostListeners = listeners;
    const auto scriptListeners = functionListeners;
    for (const auto& listener : hostListeners) CallListener(listener, adType, eventType, id, param);
    for (const auto& listener : scriptListeners) CallListener(listener.call, adType, eventType, id, param);
}

// Each channel is asked in turn, and one without this id in its table just warns. An exception
// ends the loop, is logged and does not reach the caller.
void AdsManager::RequestBanner(const std::string& id, BannerPosition position, IntPair coord, IntPair size) {
    try {
        for (const auto& channel : channels) channel->RequestBanner(id, position, coord, size);
    } catch (...) {
        Log::ErrorFormat("请求横幅广告失败 id{0} position:{1} coord:{2} size:{3} error:{4}",
                         {id, ToText(position), ToText(coord), ToText(size), CurrentFailureText()});
    }
}

// Takes plain integers: 10, 20, 320, 50 after the position become coord {10, 20} and size {320,
// 50}. The position is cast unchecked, so the caller must pass a valid enumerator value.
void AdsManager::RequestBanner(const std::string& id, std::int32_t position, std::int32_t coordX,
                               std::int32_t coordY, std::int32_t width, std::int32_t height) {
    RequestBanner(id, static_cast<BannerPosition>(position), IntPair{coordX, coordY}, IntPair{width, height});
}

// Stops at the first channel that accepts. With three channels where only the second knows the id,
// the first returns false, the second shows and the third is not asked. An exception also ends in
// false.
bool AdsManager::TryShowBanner(const std::string& id) {
    if (removedAds) return true;
    try {
        for (const auto& channel : channels)
            if (channel->TryShowBanner(id)) return true;
    } catch (...) {
        Log::Error("展示横幅广告失败 id" + id + " error:" + CurrentFailureText());
    }
    return false;
}

// Goes to each channel, unlike a show, because a request may have created a banner under the same
// id in several of them.
void AdsManager::HideBanner(const std::string& id) {
    if (removedAds) return;
    for (const auto& channel : channels) channel->HideBanner(id);
}

void AdsManager::DestroyBanner(const std::string& id) {
    if (removedAds) return;
    for (const auto& channel : channels) channel->DestroyBanner(id);
}

void AdsManager::RequestInterstitial(const std::string& id) {
    try {
        for (const auto& channel : channels) channel->RequestInterstitial(id);
    } catch (...) {
        Log::Error("请求插屏广告失败 error:" + CurrentFailureText());
    }
}

// With ads removed no channel is asked and no event follows, so true does not promise a close
// event.
bool AdsManager::TryShowInterstitial(const std::string& id) {
    if (removedAds) return true;
    try {
        for (const auto& channel : channels) {
            if (channel->TryShowInterstitial(id)) {
                Log::Info("<color=black>插页显示 完成 </color>");
                return true;
            }
        }
    } catch (...) {
        Log::Error("展示插页广告失败 error:" + CurrentFailureText());
    }
    return false;
}

void AdsManager::RequestRewardedVideo(const std::string& id) {
    try {
        for (const auto& channel : channels) channel->RequestRewardedVideo(id);
    } catch (...) {
        Log::Error("请求激励视频失败 id:" + id + " error:" + CurrentFailureText());
    }
}

// The result tells only whether a show was started; an earned reward arrives later through the
// listeners.
bool AdsManager::TryShowRewardedVideo(const std::string& id) {
    try {
        for (const auto& channel : channels)
            if (channel->TryShowRewardedVideo(id)) return true;
    } catch (...) {
        Log::Error("展示激励视频失败 id:" + id + " error:" + CurrentFailureText());
    }
    return false;
}

}  // namespace slidekit::ads
