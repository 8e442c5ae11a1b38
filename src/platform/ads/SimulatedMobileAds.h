#pragma once
// A mobile ads SDK that behaves like the network's, deterministically: what each
// ad unit does is a setting (docs/ads-sim.md), delays count frames, and every
// call and event goes to the SDK call log. Loads and ad events are delivered on a
// worker thread at the frame they are due (the frame waits for them), as a real
// SDK delivers them off the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/MobileAds.h"

namespace slidekit::platform::ads {

// What one ad unit does.
struct UnitBehaviour {
    bool fill = true;                 // loads succeed; else they fail with the error below
    int errorCode = 3;
    std::string error = "No fill.";
    int latencyFrames = 30;           // from a load to its result
    bool canShow = true;              // a loaded full-screen ad can be shown
    std::optional<std::string> showError;  // set: showing fails to open with this text
    int openFrames = 1;               // from Show to opened
    std::optional<int> rewardFrames = 30;  // from opened to the reward (rewarded ads); none: never earned
    double rewardAmount = 10;
    std::string rewardType = "coins";
    std::optional<int> closeFrames = 60;   // from opened to the user's close; none: never closed
};

struct SimulatedSettings {
    float deviceScale = 2.625f;
    std::vector<AdapterStatus> adapters{{"GADMobileAds", 1}};
    int initFrames = 1;  // from Initialize to its callback
    UnitBehaviour defaults;
    std::map<std::string, UnitBehaviour> units;  // by unit identifier

    const UnitBehaviour& For(const std::string& unitId) const;
    // Reads the JSON settings file; throws std::runtime_error naming the file and the fault.
    static SimulatedSettings FromFile(const std::string& path);
    static SimulatedSettings FromJson(const std::string& text, const std::string& origin);
};

class SimulatedMobileAds : public IMobileAds, public std::enable_shared_from_this<SimulatedMobileAds> {
public:
    explicit SimulatedMobileAds(SimulatedSettings settings = {});

    void Initialize(std::function<void(std::vector<AdapterStatus>)> onReady) override;
    float DeviceScale() const override { return settings.deviceScale; }
    int AdaptiveBannerHeight(int widthDp) const override;
    std::shared_ptr<IBannerView> CreateBanner(const std::string& unitId, const BannerLayout& layout) override;
    void Load(FullScreenKind kind, const std::string& unitId, const std::shared_ptr<AdRequest>& request,
              LoadCallback callback) override;

    // One frame: delivers, on a worker thread, what has become due, and returns
    // when it is delivered. The game runner calls it once per frame.
    void Tick();
    void OnFrame() override { Tick(); }
    std::uint64_t Ticks() const;
    // The engine's frame number, which delays count in (any thread); without one
    // the SDK counts its own ticks.
    void SetFrameSource(std::function<std::uint64_t()> source);
    const SimulatedSettings& Settings() const { return settings; }

    // Runs `deliver` on the worker at the tick of the frame `frames` after the
    // current one (at least the next).
    void Schedule(int frames, std::function<void()> deliver);

    // What a player would see of the ads now, for a window to draw. Main thread.
    struct OnScreen {
        struct Banner {
            std::string unitId;
            int x = 0, y = 0, width = 0, height = 0;  // screen pixels, from the top-left
        };
        std::vector<Banner> banners;       // loaded, shown and not hidden or destroyed, in creation order
        std::optional<std::string> fullScreen;  // "interstitial", "rewarded" or "appOpen": one is open
        std::string fullScreenUnit;
    };
    OnScreen Showing(int screenWidth, int screenHeight) const;
    // The user presses the open full-screen ad's close button: at the next frame
    // it closes as the user's close always does ("KIND.closed", then its
    // callback), and its own close later does not come. False with none open.
    bool CloseFullScreen();

    // The simulated views and ads tell the SDK what is on the screen (any thread).
    void Track(std::weak_ptr<IBannerView> banner);
    void SetOpen(std::shared_ptr<IFullScreenAd> ad);
    void ClearOpen(const IFullScreenAd* ad);

private:
    struct Pending {
        std::uint64_t due;
        std::uint64_t order;
        std::function<void()> deliver;
    };
    SimulatedSettings settings;
    mutable std::mutex pendingLock;  // guards pending, ticks and nextOrder
    std::vector<Pending> pending;
    std::uint64_t ticks = 0;
    std::uint64_t nextOrder = 0;
    std::function<std::uint64_t()> frameSource;
    mutable std::mutex screenLock;  // guards banners and open
    std::vector<std::weak_ptr<IBannerView>> banners;
    std::shared_ptr<IFullScreenAd> open;
};

}  // namespace slidekit::platform::ads
