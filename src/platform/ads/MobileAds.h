#pragma once
// The mobile ads SDK as the ad channel and the app-open ads call it. Loads,
// and the events of banners and full-screen ads, may be delivered on any
// thread, as a real SDK's are: callers move them to the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace slidekit::platform::ads {

struct AdError {
    int code = 0;
    std::string message;
    // The full text form: "Code: 3, Message: No fill."
    std::string ToString() const;
};

struct AdapterStatus {
    std::string name;
    int state = 0;  // 0 not ready, 1 ready
};

// One ad request; keywords form a set.
struct AdRequest {
    std::set<std::string> keywords;
};

// Where and how large a banner is, in density-independent units.
struct BannerLayout {
    enum class Anchor { Top, Bottom, Center, Position };
    bool adaptive = false;  // the anchored adaptive size at full screen width
    int width = 0, height = 0;
    Anchor anchor = Anchor::Center;
    int x = 0, y = 0;  // top-left, for Position
};

class IBannerView {
public:
    virtual ~IBannerView() = default;
    virtual void Load(const std::shared_ptr<AdRequest>& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;
    std::function<void()> onClosed;  // full-screen content opened from the banner was closed
};

// An interstitial, rewarded or app-open ad that has loaded.
class IFullScreenAd {
public:
    virtual ~IFullScreenAd() = default;
    virtual bool CanShow() const = 0;
    // onReward (rewarded ads) gets the reward amount.
    virtual void Show(std::function<void(double)> onReward = nullptr) = 0;
    virtual void Destroy() = 0;
    virtual std::string ResponseInfo() const = 0;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToOpen;
};

enum class FullScreenKind { Interstitial, Rewarded, AppOpen };

using LoadCallback = std::function<void(std::shared_ptr<IFullScreenAd>, std::optional<AdError>)>;

class IMobileAds {
public:
    virtual ~IMobileAds() = default;
    virtual void Initialize(std::function<void(std::vector<AdapterStatus>)> onReady) = 0;
    // Screen pixels per density-independent unit.
    virtual float DeviceScale() const = 0;
    // The adaptive anchored banner height for a width, in density-independent units.
    virtual int AdaptiveBannerHeight(int widthDp) const = 0;
    virtual std::shared_ptr<IBannerView> CreateBanner(const std::string& unitId, const BannerLayout& layout) = 0;
    virtual void Load(FullScreenKind kind, const std::string& unitId, const std::shared_ptr<AdRequest>& request,
                      LoadCallback callback) = 0;
    // Once per frame on the main thread (the simulated SDK delivers what is due).
    virtual void OnFrame() {}
};

// The SDK in use: the simulated one unless another was installed. Main thread.
IMobileAds& MobileAds();
void SetMobileAds(std::shared_ptr<IMobileAds> sdk);

}  // namespace slidekit::platform::ads
