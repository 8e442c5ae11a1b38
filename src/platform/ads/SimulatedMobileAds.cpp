/*
 * Acts out an ads SDK from settings instead of a network. A call such as Load, Show or Initialize
 * is logged and queues a closure with a due frame; Tick takes out the closures that have come due
 * and runs them, and these log the outcome, update the banner or ad, and call the game back.
 * Settings are copied into banners, ads and load closures, so a queued result does not depend on a
 * later lookup. One lock covers the queue and clock, another what is on screen, and Tick holds
 * neither while callbacks run. The SDK has to be owned by a shared_ptr, because views and ads
 * reach it through weak_from_this.
 */
#include "platform/ads/SimulatedMobileAds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/JsonSettings.h"
#include "platform/SdkCallLog.h"

namespace slidekit::platform::ads {

namespace {

void Note(std::string_view call, std::string_view unit, const SdkArgs& args = {}) {
    SdkCallLog::Instance().Write("ads", call, unit, args);
}

// These words form the first part of log entries such as "rewarded.show" and are also what Showing
// reports as fullScreen, so changing one changes both.
const char* KindName(FullScreenKind kind) {
    switch (kind) {
        case FullScreenKind::Interstitial: return "interstitial";
        case FullScreenKind::Rewarded: return "rewarded";
        case FullScreenKind::AppOpen: return "appOpen";
    }
    return "?";
}

const char* AnchorName(BannerLayout::Anchor anchor) {
    switch (anchor) {
        case BannerLayout::Anchor::Top: return "top";
        case BannerLayout::Anchor::Bottom: return "bottom";
        case BannerLayout::Anchor::Center: return "center";
        case BannerLayout::Anchor::Position: return "position";
    }
    return "?";
}

AdError ErrorOf(const UnitBehaviour& b) { return AdError{b.errorCode, b.error}; }

using settings::Json;
using settings::NonNegative;
using settings::Read;
using settings::ReadOptional;

// The unit comes in as a copy holding the values to start from, so reading one unit never alters
// the defaults it was based on.
UnitBehaviour ReadUnit(const Json& object, UnitBehaviour unit, const std::string& where) {
    settings::OnlyKeys(object, {"fill", "errorCode", "error", "latencyFrames", "canShow", "showError", "openFrames",
                                "rewardFrames", "rewardAmount", "rewardType", "closeFrames"},
                       where);
    Read(object, "fill", unit.fill, where);
    Read(object, "errorCode", unit.errorCode, where);
    Read(object, "error", unit.error, where);
    Read(object, "latencyFrames", unit.latencyFrames, where);
    Read(object, "canShow", unit.canShow, where);
    ReadOptional(object, "showError", unit.showError, where);
    Read(object, "openFrames", unit.openFrames, where);
    ReadOptional(object, "rewardFrames", unit.rewardFrames, where);
    Read(object, "rewardAmount", unit.rewardAmount, where);
    Read(object, "rewardType", unit.rewardType, where);
    ReadOptional(object, "closeFrames", unit.closeFrames, where);
    NonNegative(unit.latencyFrames, "latencyFrames", where);
    NonNegative(unit.openFrames, "openFrames", where);
    // An empty optional means the event never comes, so there is no number to check.
    if (unit.rewardFrames) NonNegative(*unit.rewardFrames, "rewardFrames", where);
    if (unit.closeFrames) NonNegative(*unit.closeFrames, "closeFrames", where);
    return unit;
}

class SimulatedBanner : public IBannerView, public std::enable_shared_from_this<SimulatedBanner> {
public:
    // The SDK is held weakly: its pending deliveries hold the views they are for.
    SimulatedBanner(std::weak_ptr<SimulatedMobileAds> sdk, UnitBehaviour behaviour, std::string unitId, BannerLayout layout)
        : sdk(std::move(sdk)), behaviour(std::move(behaviour)), unitId(std::move(unitId)), layout(layout) {}

    // The outcome is fixed by the settings but takes effect only at delivery. If the SDK is
    // already gone, the call is logged and nothing follows.
    void Load(const std::shared_ptr<AdRequest>&) override {
        Note("banner.load", unitId);
        const UnitBehaviour& b = behaviour;
        // Held weakly so that a pending load does not keep a dropped banner alive; its result is
        // then discarded without a log entry.
        std::weak_ptr<SimulatedBanner> self = shared_from_this();
        auto network = sdk.lock();
        if (!network) return;
        network->Schedule(b.latencyFrames, [self, b] {
            auto banner = self.lock();
            // Destroy leaves the queue alone, so a result already on its way has to be stopped
            // here.
            if (!banner || banner->destroyed) return;
            if (b.fill) {
                Note("banner.loaded", banner->unitId);
                // Set before the callback, so a banner that was shown while still loading already
                // counts as visible inside onLoaded.
                banner->loaded = true;
                if (banner->onLoaded) banner->onLoaded();
            } else {
                AdError error = ErrorOf(b);
                Note("banner.loadFailed", banner->unitId, {{"error", error.ToString()}});
                if (banner->onLoadFailed) banner->onLoadFailed(error);
            }
        });
    }
    // Sets a flag only, so Show may come before or after the load result; Visible needs both.
    void Show() override {
        Note("banner.show", unitId);
        shown = true;
    }
    void Hide() override {
        Note("banner.hide", unitId);
        shown = false;
    }
    void Destroy() override {
        Note("banner.destroy", unitId);
        destroyed = true;
    }

    // On the screen once its ad arrived and it was shown, until hidden or destroyed.
    bool Visible() const { return loaded && shown && !destroyed; }
    const std::string& UnitId() const { return unitId; }
    const BannerLayout& Layout() const { return layout; }

private:
    std::weak_ptr<SimulatedMobileAds> sdk;
    UnitBehaviour behaviour;
    std::string unitId;
    BannerLayout layout;
    // Main thread, or deliveries while the frame waits for them.
    bool destroyed = false;
    bool shown = false;
    // Stays true once an ad has arrived, so Hide followed by Show brings the banner back without
    // another load.
    bool loaded = false;
};

class SimulatedFullScreenAd : public IFullScreenAd, public std::enable_shared_from_this<SimulatedFullScreenAd> {
public:
    // The SDK is held weakly: its pending deliveries hold the ads they are for.
    SimulatedFullScreenAd(std::weak_ptr<SimulatedMobileAds> sdk, UnitBehaviour behaviour, std::string adapter,
                          FullScreenKind kind, std::string unitId)
        : sdk(std::move(sdk)), behaviour(std::move(behaviour)), adapter(std::move(adapter)), kind(kind),
          unitId(std::move(unitId)) {}

    // Does not look at showError: an ad set to fail on opening still answers true here, and the
    // failure arrives through onFailedToOpen.
    bool CanShow() const override { return !shown && !destroyed && behaviour.canShow; }

    // Queues the whole life of the ad at once, with reward and close counted from the opening.
    // With openFrames 1, rewardFrames 30 and closeFrames 60, a rewarded ad shown at frame 100
    // opens at 101, pays at 131 and closes at 161.
    void Show(std::function<void(double)> onReward) override {
        const UnitBehaviour& b = behaviour;
        Note(std::string(KindName(kind)) + ".show", unitId);
        auto network = sdk.lock();
        if (!network) return;
        // An ad on screen is kept alive by its pending events, as the network keeps it.
        std::shared_ptr<SimulatedFullScreenAd> self = shared_from_this();
        // A refused Show leaves `shown` as it was, so an ad that fails only because of showError
        // can be tried again. The failure is delivered later like other events, never from inside
        // Show.
        if (!CanShow() || b.showError) {
            AdError error{1, b.showError.value_or("The ad has already been shown or cannot be shown.")};
            network->Schedule(b.openFrames, [self, error] {
                const auto& ad = self;
                if (ad->destroyed) return;
                Note(std::string(KindName(ad->kind)) + ".failedToOpen", ad->unitId, {{"error", error.ToString()}});
                if (ad->onFailedToOpen) ad->onFailedToOpen(error);
            });
            return;
        }
        // Set at the call rather than at the opening, so a second Show before the ad opens is
        // refused.
        shown = true;
        network->Schedule(b.openFrames, [self] {
            const auto& ad = self;
            if (ad->destroyed) return;
            Note(std::string(KindName(ad->kind)) + ".opened", ad->unitId);
            // Registered before onOpened runs, so CloseFullScreen already finds the ad from within
            // that callback.
            if (auto n = ad->sdk.lock()) n->SetOpen(ad);
            if (ad->onOpened) ad->onOpened();
        });
        // Without a reward callback nothing is queued, so "rewarded.earned" is not logged either.
        if (kind == FullScreenKind::Rewarded && b.rewardFrames && onReward) {
            double amount = b.rewardAmount;
            std::string type = b.rewardType;
            network->Schedule(b.openFrames + *b.rewardFrames, [self, onReward, amount, type] {
                const auto& ad = self;
                if (ad->destroyed) return;
                Note("rewarded.earned", ad->unitId, {{"type", type}, {"amount", amount}});
                onReward(amount);
            });
        }
        if (b.closeFrames) {
            // Queued after the reward, so when both fall on the same frame the reward is delivered
            // first.
            network->Schedule(b.openFrames + *b.closeFrames, [self] { self->Close(); });
        }
    }

    // The user's close (worker): once, however many ways it comes.
    void Close() {
        // The timed close and CloseFullScreen can both be queued for one ad; whichever runs second
        // stops here. A destroyed ad gets no onClosed.
        if (destroyed || closed) return;
        closed = true;
        // Done before onClosed, so the callback runs with this ad no longer counted as open.
        if (auto n = sdk.lock()) n->ClearOpen(this);
        Note(std::string(KindName(kind)) + ".closed", unitId);
        if (onClosed) onClosed();
    }

    // Events still queued are not removed; they find `destroyed` set and do nothing. ClearOpen
    // also drops the SDK's own reference to the ad.
    void Destroy() override {
        Note(std::string(KindName(kind)) + ".destroy", unitId);
        destroyed = true;
        if (auto n = sdk.lock()) n->ClearOpen(this);
    }

    FullScreenKind Kind() const { return kind; }
    const std::string& UnitId() const { return unitId; }

    // For unit "u1" and adapter "GADMobileAds" this gives "{ResponseId: simulated-u1, Adapter:
    // GADMobileAds}", the same for each ad of that unit.
    std::string ResponseInfo() const override {
        return "{ResponseId: simulated-" + unitId + ", Adapter: " + adapter + "}";
    }

private:
    std::weak_ptr<SimulatedMobileAds> sdk;
    UnitBehaviour behaviour;
    std::string adapter;
    FullScreenKind kind;
    std::string unitId;
    bool shown = false;
    bool destroyed = false;
    bool closed = false;
};

// A static inside the function is built on first use, so code running during start-up does not
// depend on initialisation order between source files.
std::shared_ptr<IMobileAds>& Installed() {
    static std::shared_ptr<IMobileAds> sdk;
    return sdk;
}

}  // namespace

std::string AdError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

// The reference points into these settings, so it lasts only while they live and the entry stays
// in place.
const UnitBehaviour& SimulatedSettings::For(const std::string& unitId) const {
    auto it = units.find(unitId);
    return it == units.end() ? defaults : it->second;
}

SimulatedSettings SimulatedSettings::FromFile(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line endings.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("--ads-sim: cannot read '" + path + "'");
    std::stringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), "--ads-sim '" + path + "'");
}

// `origin` starts the error messages raised here, so they lead back to the file or the unit. The
// defaults have to be read before the units, which are built on them.
SimulatedSettings SimulatedSettings::FromJson(const std::string& text, const std::string& origin) {
    Json root = settings::ParseObject(text, origin);
    settings::OnlyKeys(root, {"deviceScale", "adapters", "initFrames", "defaults", "units"}, origin);
    SimulatedSettings settings;
    Read(root, "deviceScale", settings.deviceScale, origin);
    // Showing divides by the scale, so zero cannot be let through. The negated comparison refuses
    // NaN too.
    if (!(settings.deviceScale > 0)) throw std::runtime_error(origin + ": 'deviceScale' must be positive");
    Read(root, "initFrames", settings.initFrames, origin);
    NonNegative(settings.initFrames, "initFrames", origin);
    if (auto it = root.find("adapters"); it != root.end()) {
        if (!it->is_array()) throw std::runtime_error(origin + ": 'adapters' must be an array");
        // A list in the file replaces the built-in adapter instead of adding to it. An empty array
        // leaves none, and loaded ads then carry an empty adapter name.
        settings.adapters.clear();
        for (const auto& a : *it) {
            AdapterStatus status;
            std::string where = origin + " adapter";
            if (!a.is_object()) throw std::runtime_error(where + " must be an object");
            Read(a, "name", status.name, where);
            bool ready = true;
            Read(a, "ready", ready, where);
            status.state = ready ? 1 : 0;
            settings.adapters.push_back(status);
        }
    }
    if (auto it = root.find("defaults"); it != root.end())
        settings.defaults = ReadUnit(*it, settings.defaults, origin + " defaults");
    // Each unit starts from the defaults as just read, not from the built-in ones.
    if (auto it = root.find("units"); it != root.end()) {
        if (!it->is_object()) throw std::runtime_error(origin + ": 'units' must be an object of unit identifiers");
        for (const auto& [unitId, value] : it->items())
            settings.units[unitId] = ReadUnit(value, settings.defaults, origin + " unit '" + unitId + "'");
    }
    return settings;
}

SimulatedMobileAds::SimulatedMobileAds(SimulatedSettings settings) : settings(std::move(settings)) {}

void SimulatedMobileAds::Initialize(std::function<void(std::vector<AdapterStatus>)> onReady) {
    Note("initialize", "");
    // Copied so that the closure needs nothing from this object when it runs.
    auto adapters = settings.adapters;
    Schedule(settings.initFrames, [onReady, adapters] {
        Note("initialized", "", {{"adapters", static_cast<std::int64_t>(adapters.size())}});
        if (onReady) onReady(adapters);
    });
}

// Integer arithmetic, then the limits: 320 gives 48 and is raised to 50, 411 gives 61, and 720
// gives 108 and is cut to 90.
int SimulatedMobileAds::AdaptiveBannerHeight(int widthDp) const {
    // The network's anchored adaptive banners are about 15 % of the width, 50 to 90 dp high.
    return std::clamp(widthDp * 15 / 100, 50, 90);
}

std::shared_ptr<IBannerView> SimulatedMobileAds::CreateBanner(const std::string& unitId, const BannerLayout& layout) {
    Note("banner.create", unitId,
         {{"adaptive", layout.adaptive},
          {"width", static_cast<std::int64_t>(layout.width)},
          {"height", static_cast<std::int64_t>(layout.height)},
          {"anchor", std::string(AnchorName(layout.anchor))},
          {"x", static_cast<std::int64_t>(layout.x)},
          {"y", static_cast<std::int64_t>(layout.y)}});
    // The caller owns the banner. It gets its own copy of the unit's behaviour and a weak pointer
    // back to the SDK.
    auto banner = std::make_shared<SimulatedBanner>(weak_from_this(), settings.For(unitId), unitId, layout);
    Track(banner);
    return banner;
}

// No ad object exists until the result is delivered: a fill creates it and hands it to the
// callback, a failure passes null and the error.
void SimulatedMobileAds::Load(FullScreenKind kind, const std::string& unitId, const std::shared_ptr<AdRequest>& request,
                              LoadCallback callback) {
    std::string keywords;
    if (request)
        for (const auto& k : request->keywords) keywords += (keywords.empty() ? "" : ",") + k;
    Note(std::string(KindName(kind)) + ".load", unitId, {{"keywords", keywords}});
    const UnitBehaviour& b = settings.For(unitId);
    std::weak_ptr<SimulatedMobileAds> self = weak_from_this();
    std::string adapter = settings.adapters.empty() ? std::string() : settings.adapters.front().name;
    // Capturing `b` by value copies the behaviour it refers to, so the closure holds no reference
    // into the settings.
    Schedule(b.latencyFrames, [self, kind, unitId, b, adapter, callback] {
        if (b.fill) {
            Note(std::string(KindName(kind)) + ".loaded", unitId);
            if (callback)
                callback(std::make_shared<SimulatedFullScreenAd>(self, b, adapter, kind, unitId), std::nullopt);
        } else {
            AdError error = ErrorOf(b);
            Note(std::string(KindName(kind)) + ".loadFailed", unitId, {{"error", error.ToString()}});
            if (callback) callback(nullptr, error);
        }
    });
}

void SimulatedMobileAds::Track(std::weak_ptr<IBannerView> banner) {
    std::lock_guard guard(screenLock);
    // Clears out banners that no longer exist, so the list does not grow with each one ever
    // created. The rest keep their creation order.
    std::erase_if(banners, [](const std::weak_ptr<IBannerView>& b) { return b.expired(); });
    banners.push_back(std::move(banner));
}

// This is a strong reference: an ad with no timed close stays alive through it until it is closed
// or destroyed.
void SimulatedMobileAds::SetOpen(std::shared_ptr<IFullScreenAd> ad) {
    std::lock_guard guard(screenLock);
    open = std::move(ad);
}

// The comparison matters because an ad that is not the open one may also be destroyed, and that
// must not take another ad off the screen.
void SimulatedMobileAds::ClearOpen(const IFullScreenAd* ad) {
    std::lock_guard guard(screenLock);
    if (open.get() == ad) open.reset();
}

SimulatedMobileAds::OnScreen SimulatedMobileAds::Showing(int screenWidth, int screenHeight) const {
    OnScreen seen;
    std::lock_guard guard(screenLock);
    const float scale = settings.deviceScale;
    // Rounds to the nearest pixel: 50 dp at a scale of 2.625 is 131.25, so 131.
    const auto px = [scale](int dp) { return static_cast<int>(std::lround(static_cast<float>(dp) * scale)); };
    for (const auto& weak : banners) {
        // Yields null for a banner that has gone or is of another class; both are passed over.
        auto banner = std::dynamic_pointer_cast<SimulatedBanner>(weak.lock());
        if (!banner || !banner->Visible()) continue;
        const BannerLayout& l = banner->Layout();
        OnScreen::Banner b{banner->UnitId(), 0, 0, px(l.width), px(l.height)};
        // An adaptive banner ignores its own size. On a screen 1080 pixels wide at scale 2.625 the
        // width is 411 dp, the height 61 dp, and so 160 pixels.
        if (l.adaptive) {
            b.width = screenWidth;
            b.height = px(AdaptiveBannerHeight(static_cast<int>(static_cast<float>(screenWidth) / scale)));
        }
        // Both offsets start at 0, so Top sets only x. With height 160 on a screen 1920 high,
        // Bottom puts y at 1760.
        switch (l.anchor) {
            case BannerLayout::Anchor::Top: b.x = (screenWidth - b.width) / 2; break;
            case BannerLayout::Anchor::Bottom:
                b.x = (screenWidth - b.width) / 2;
                b.y = screenHeight - b.height;
                break;
            case BannerLayout::Anchor::Center:
                b.x = (screenWidth - b.width) / 2;
                b.y = (screenHeight - b.height) / 2;
                break;
            case BannerLayout::Anchor::Position:
                b.x = px(l.x);
                b.y = px(l.y);
                break;
        }
        seen.banners.push_back(std::move(b));
    }
    if (auto ad = std::dynamic_pointer_cast<SimulatedFullScreenAd>(open)) {
        seen.fullScreen = KindName(ad->Kind());
        seen.fullScreenUnit = ad->UnitId();
    }
    return seen;
}

// Takes the ad under the screen lock and releases it before Schedule takes the queue lock, so the
// two are not held together. Pressing twice before the next frame returns true twice, but the ad
// closes once.
bool SimulatedMobileAds::CloseFullScreen() {
    std::shared_ptr<SimulatedFullScreenAd> ad;
    {
        std::lock_guard guard(screenLock);
        ad = std::dynamic_pointer_cast<SimulatedFullScreenAd>(open);
    }
    if (!ad) return false;
    Schedule(1, [ad] { ad->Close(); });
    return true;
}

// At frame 100, a delay of 30 is due at 130, while 0, 1 or a negative delay is due at 101. The
// minimum also keeps a negative number from wrapping when made unsigned.
void SimulatedMobileAds::Schedule(int frames, std::function<void()> deliver) {
    std::lock_guard guard(pendingLock);
    // The frame source runs with the lock held, so it must not call back into Schedule, Ticks or
    // Tick.
    const std::uint64_t now = frameSource ? frameSource() : ticks;
    pending.push_back({now + static_cast<std::uint64_t>(std::max(frames, 1)), nextOrder++, std::move(deliver)});
}

std::uint64_t SimulatedMobileAds::Ticks() const {
    std::lock_guard guard(pendingLock);
    return ticks;
}

void SimulatedMobileAds::Tick() {
    // Filled under the lock but run after its release, so a callback may schedule more work. That
    // work goes into `pending` and waits for a later Tick.
    std::vector<Pending> due;
    {
        std::lock_guard guard(pendingLock);
        // Counted even when a frame source is set, so Ticks still tells how many times Tick ran.
        ++ticks;
        const std::uint64_t now = frameSource ? frameSource() : ticks;
        for (auto& p : pending)
            if (p.due <= now) due.push_back(std::move(p));
        // Only the closures were moved out; the due numbers are intact, and the same `now` picks
        // exactly the entries just taken.
        std::erase_if(pending, [now](const Pending& p) { return p.due <= now; });
    }
    if (due.empty()) return;
    // Delivery follows the order of scheduling, not the due frame. If the frame source jumps ahead
    // and entries due at 105 and 103 are both ready, the one scheduled first runs first.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
#ifdef __EMSCRIPTEN__
    for (auto& p : due) p.deliver();  // one thread in the browser
#else
    // Off the main thread, as the network delivers; the frame waits, so runs repeat exactly.
    std::thread worker([&due] {
        // Deliveries must not throw on this thread: an exception leaving a thread function ends
        // the program.
        for (auto& p : due) p.deliver();
    });
    // The worker uses `due` by reference, so it has to finish before this function returns. The
    // join also makes its changes to banners and ads visible to the main thread.
    worker.join();
#endif
}

// Entries already queued keep their numbers: one due at tick 40 then waits until the new source
// reaches 40. An empty function goes back to counting ticks.
void SimulatedMobileAds::SetFrameSource(std::function<std::uint64_t()> source) {
    std::lock_guard guard(pendingLock);
    frameSource = std::move(source);
}

// Creates a simulated SDK with default settings on first use, so one with other settings has to be
// installed before that.
IMobileAds& MobileAds() {
    auto& sdk = Installed();
    if (!sdk) sdk = std::make_shared<SimulatedMobileAds>();
    return *sdk;
}

// Releases the SDK installed before, so references from MobileAds may dangle unless something else
// owns it. After a null, the next MobileAds call creates a new default one.
void SetMobileAds(std::shared_ptr<IMobileAds> sdk) { Installed() = std::move(sdk); }

}  // namespace slidekit::platform::ads
