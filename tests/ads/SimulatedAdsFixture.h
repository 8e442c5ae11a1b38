#pragma once
// The AdMob channel on the simulated network, frame by frame as the engine runs
// it: the modules' tick (the dispatcher), then the SDK's deliveries, then the
// ad units' main-thread queue. Every SDK call is kept in the call log.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/AppOpenAdManager.h"
#include "ads/MainThreadCall.h"
#include "platform/GameClock.h"
#include "platform/SdkCallLog.h"
#include "platform/ads/SimulatedMobileAds.h"

namespace slidekit::ads::testing {

class SimulatedAdsTest : public AdsTest {
protected:
    explicit SimulatedAdsTest(platform::ads::SimulatedSettings settings = {}) {
        sdk = std::make_shared<platform::ads::SimulatedMobileAds>(std::move(settings));
        sdk->SetFrameSource([] { return platform::Clock().frameCount; });
        platform::ads::SetMobileAds(sdk);
        platform::SdkCallLog::Instance().Open("");
        platform::SdkCallLog::Instance().SetFrameSource([] { return platform::Clock().frameCount; });
        ads->AddEventListener(AdEventCallback::Unique(
            [this](AdType type, AdEvent event, const std::string& id, const AdParam& param) {
                heard.push_back(std::to_string(platform::Clock().frameCount) + " " + ToText(type) + " " +
                                ToText(event) + " " + id + " " + ToText(param));
            }));
    }

    ~SimulatedAdsTest() override { platform::Clock() = savedClock; }

    // One engine frame: 1/60 s of game time.
    void RunFrame() {
        auto& clock = platform::Clock();
        ++clock.frameCount;
        clock.time = static_cast<float>(static_cast<double>(clock.frameCount) / 60.0);
        Frame();
        sdk->Tick();
        MainThreadCall::Update();
    }
    void RunFrames(int n) {
        for (int k = 0; k < n; ++k) RunFrame();
    }
    std::uint64_t Now() const { return platform::Clock().frameCount; }

    AdmobChannel& AddAdmob(UnitIds banners, UnitIds interstitials, UnitIds videos) {
        ads->AddChannel("AdmobChannel", "app-admob", std::move(banners), std::move(interstitials), std::move(videos));
        ads->InitAllChannel();
        return dynamic_cast<AdmobChannel&>(*ads->Channels().back());
    }

    // SDK log lines whose call is `call`, as "frame unit".
    std::vector<std::string> Calls(const std::string& call) const {
        std::vector<std::string> out;
        for (const auto& line : platform::SdkCallLog::Instance().Lines()) {
            if (line.find("\"call\":\"" + call + "\"") == std::string::npos) continue;
            auto frame = line.substr(9, line.find(',') - 9);
            auto unitAt = line.find("\"unit\":\"") + 8;
            out.push_back(frame + " " + line.substr(unitAt, line.find('"', unitAt) - unitAt));
        }
        return out;
    }
    std::vector<std::string> TakeHeard() {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }

    platform::GameClock savedClock = platform::Clock();
    std::shared_ptr<platform::ads::SimulatedMobileAds> sdk;
    std::vector<std::string> heard;  // "frame Type Event id param"
};

}  // namespace slidekit::ads::testing
