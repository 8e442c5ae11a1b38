// The AdMob channel on the simulated network: what the listener sees, when the
// SDK is asked again, and what each request carries. The SDK delivers on a
// worker thread, so these run under ThreadSanitizer too.
#include "ads/AdmobChannel.h"

#include <gtest/gtest.h>

#include "SimulatedAdsFixture.h"

namespace slidekit::ads::testing {
namespace {

using Lines = std::vector<std::string>;
using platform::LogLevel;
using platform::ads::SimulatedSettings;
using platform::ads::UnitBehaviour;

// Units not listed get no entry and keep the simulation's default behaviour, which the tests count
// on for their timing: a load answers after 30 frames and a shown ad closes 60 frames after it
// opens. If an id is listed twice, the last entry wins.
SimulatedSettings With(std::initializer_list<std::pair<std::string, UnitBehaviour>> units) {
    SimulatedSettings settings;
    for (const auto& [id, unit] : units) settings.units[id] = unit;
    return settings;
}

// Frames of the log lines, for spacing checks.
std::vector<long> FramesOf(const Lines& calls) {
    std::vector<long> out;
    // Reads the number before the first space, so "62 u-reward" gives 62. It fits both the SDK
    // call lines and the heard lines, which start with their frame; a line without a leading
    // number makes stol throw.
    for (const auto& c : calls) out.push_back(std::stol(c.substr(0, c.find(' '))));
    return out;
}

// A unit whose loads fail 5 frames after they are asked for. Those 5 frames are part of the load
// spacing checked below.
UnitBehaviour NoFill() {
    UnitBehaviour b;
    b.fill = false;
    b.error = "No fill.";
    b.latencyFrames = 5;
    return b;
}

class RewardedFlow : public SimulatedAdsTest {
protected:
    // Settings() has to be static, since it runs to build the base's argument, before any part of
    // this object exists.
    RewardedFlow() : SimulatedAdsTest(Settings()) {}
    static SimulatedSettings Settings() {
        UnitBehaviour keepsNoReward;  // the user closes before the reward
        keepsNoReward.rewardFrames = std::nullopt;
        // Counted from the opening: shown at frame 31, the ad opens at 32 and closes at 52.
        keepsNoReward.closeFrames = 20;
        return With({{"u-quit", keepsNoReward}});
    }
};

TEST_F(RewardedFlow, ARewardedVideoOpensRewardsAndClosesAndTheNextOneLoadsAtTheReward) {
    // AddAdmob also initialises the channel but runs no frame, so the request below is logged at
    // frame 0.
    AddAdmob(nullptr, nullptr, Table({{"reward", "u-reward"}}));
    ads->RequestRewardedVideo("reward");
    EXPECT_FALSE(ads->TryShowRewardedVideo("reward")) << "shown before the ad loaded";
    RunFrames(30);
    ASSERT_EQ(Calls("rewarded.loaded"), (Lines{"30 u-reward"}));
    RunFrame();  // the load callback has reached the unit on the main thread
    EXPECT_TRUE(ads->TryShowRewardedVideo("reward"));
    const auto shownAt = Now();
    // The show is at frame 31, so these frames reach 126, past the close at 92 and its delivery to
    // the listener at 93.
    RunFrames(95);
    // Opened one frame after the show, reward 30 frames later, closed 60 frames after opening;
    // each reaches the listener at the frame after the unit raised it.
    EXPECT_EQ(TakeHeard(), (Lines{
                               std::to_string(shownAt + 2) + " RewardVideo Opening reward OnRewardedVideoOpening",
                               std::to_string(shownAt + 32) + " RewardVideo EarnedReward reward 10",
                               std::to_string(shownAt + 62) + " RewardVideo Closed reward OnRewardedVideoClosed",
                           }));
    // The second load belongs to the reward and not to the close: with the show at frame 31 it is
    // logged at 62, when the reward is raised, and the close follows at 92.
    EXPECT_EQ(Calls("rewarded.load"), (Lines{"0 u-reward", std::to_string(shownAt + 31) + " u-reward"}));
}

// A true answer is always followed by the ad's own events: a shown ad is no
// longer loaded, so a second show (in the same frame, or after the user closed it
// without the reward) answers false and shows nothing; the closed one loads the next.
TEST_F(RewardedFlow, AShownVideoIsNoLongerLoadedAndOneClosedWithoutItsRewardLoadsTheNext) {
    AddAdmob(nullptr, nullptr, Table({{"quit", "u-quit"}}));
    ads->RequestRewardedVideo("quit");
    RunFrames(31);
    ASSERT_TRUE(ads->TryShowRewardedVideo("quit"));
    EXPECT_FALSE(ads->TryShowRewardedVideo("quit")) << "two shows in one frame for one ad";
    // Runs to frame 61, past the close at 52 but short of frame 82, when the ad requested at the
    // close arrives. The refusal checked below therefore falls while nothing is loaded.
    RunFrames(30);
    const auto heard = TakeHeard();
    ASSERT_EQ(heard.size(), 2u);  // opening, closed
    const long closedAt = FramesOf(heard)[1] - 1;  // raised a frame before it was heard
    EXPECT_FALSE(ads->TryShowRewardedVideo("quit")) << "the closed ad was used";
    // The refused calls did not reach the SDK.
    EXPECT_EQ(Calls("rewarded.show").size(), 1u);
    auto loads = FramesOf(Calls("rewarded.load"));
    // Stops here if the second load is missing, because the next line indexes it.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1], closedAt) << "closing without the reward loads the next at once";
    // From frame 61 to 92, ten frames after the next ad has loaded at 82.
    RunFrames(31);
    EXPECT_TRUE(ads->TryShowRewardedVideo("quit")) << "the next ad";
    RunFrames(3);
    EXPECT_EQ(Calls("rewarded.show").size(), 2u);
}

class FailingUnits : public SimulatedAdsTest {
protected:
    // All three units fail with the same delay, so one loop can check the spacing of each kind
    // against the same bounds.
    FailingUnits() : SimulatedAdsTest(With({{"u-inter", NoFill()}, {"u-reward", NoFill()}, {"u-banner", NoFill()}})) {}
};

TEST_F(FailingUnits, EveryKindOfUnitReportsAFailedLoadAndRetriesEveryTenSecondsWithoutLimit) {
    AddAdmob(Table({{"main", "u-banner"}}), Table({{"level", "u-inter"}}), Table({{"reward", "u-reward"}}));
    ads->RequestBanner("main", BannerPosition::TOP, {}, {});
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    // 1828 frames give exactly four loads of each kind. At the longest spacing of 607 the fourth
    // load is at 1821 and its failure at 1826, heard by 1827; at the shortest of 605 a fifth would
    // not come before 2420.
    RunFrames(3 * 606 + 10);
    struct Case {
        const char* call;
        const char* event;
    };
    // The texts are matched letter by letter, spelling included. A banner's failure names the
    // placement, "main", while the other two name the ad unit, and the interstitial's message
    // comes without the code.
    const Case cases[] = {
        {"banner.load", "Banner FaildedToShow main Code: 3, Message: No fill."},
        {"interstitial.load", "Interstitial FaildedToLoad u-inter No fill."},
        {"rewarded.load", "RewardVideo FaildedToLoad u-reward Code: 3, Message: No fill."},
    };
    // Taken once before the loop, because TakeHeard empties the list and a second call would leave
    // the later cases nothing to count.
    const Lines heardNow = TakeHeard();
    for (const Case& c : cases) {
        auto loads = FramesOf(Calls(c.call));
        ASSERT_EQ(loads.size(), 4u) << c.call;
        for (std::size_t k = 1; k < loads.size(); ++k) {
            // The retry wait starts at the failure, not at the request, so two loads are at least
            // 605 frames apart. The upper bound of 607 leaves two frames for the timer and the
            // delivery.
            EXPECT_GE(loads[k] - loads[k - 1], 5 + 600) << c.call;  // latency, then the 10 s wait
            EXPECT_LE(loads[k] - loads[k - 1], 5 + 601 + 1) << c.call;
        }
        int seen = 0;
        // The comparison adds 1 for a line that contains the text and 0 for one that does not.
        for (const auto& line : heardNow) seen += line.find(c.event) != std::string::npos;
        EXPECT_EQ(seen, 4) << c.event;
    }
    // The interstitial also writes its failure to the error log, with the code this time, once for
    // each of the four loads.
    auto errors = log->Messages(LogLevel::Error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "interstitial ad failed to load an ad with error : Code: 3, Message: No fill."),
              4);
}

// Runs on the default simulation settings, which is why the banner and initialisation tests below
// use it too.
class InterstitialFlow : public SimulatedAdsTest {};

TEST_F(InterstitialFlow, AnInterstitialOpensClosesAndLoadsTheNextAtOnceWithTheKeyword) {
    AddAdmob(nullptr, Table({{"level", "u-inter"}}), Table({{"reward", "u-reward"}}));
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    EXPECT_FALSE(ads->TryShowInterstitial("level"));
    // The ad arrives at frame 30, and one more frame lets its callback reach the channel; showing
    // waits for that.
    RunFrames(31);
    EXPECT_TRUE(ads->TryShowInterstitial("level"));
    const auto shownAt = Now();
    RunFrames(70);
    // The interstitial's screen events carry an empty id, which leaves two spaces between the
    // event and its parameter.
    EXPECT_EQ(TakeHeard(), (Lines{
                               std::to_string(shownAt + 2) + " Interstitial Opening  OnAdFullScreenContentOpened",
                               std::to_string(shownAt + 62) + " Interstitial Closed  OnAdFullScreenContentClosed",
                           }));
    // The show at frame 31 puts the close at 92. The used ad is destroyed and the next one
    // requested in that same frame, and not at the opening.
    EXPECT_EQ(Calls("interstitial.load"), (Lines{"0 u-inter", std::to_string(shownAt + 61) + " u-inter"}));
    EXPECT_EQ(Calls("interstitial.destroy"), (Lines{std::to_string(shownAt + 61) + " u-inter"}));
    auto& channel = dynamic_cast<AdmobChannel&>(*ads->Channels()[0]);
    EXPECT_EQ(channel.Request()->keywords, (std::set<std::string>{"forge-admob-lv"}));
    // Reads the raw log lines, since Calls keeps just the frame and the unit and drops the
    // arguments.
    for (const auto& line : platform::SdkCallLog::Instance().Lines()) {
        if (line.find("\"call\":\"interstitial.load\"") != std::string::npos ||
            line.find("\"call\":\"rewarded.load\"") != std::string::npos) {
            EXPECT_NE(line.find("\"keywords\":\"forge-admob-lv\""), std::string::npos) << line;
        }
    }
    auto info = log->Messages(LogLevel::Info);
    EXPECT_NE(std::find(info.begin(), info.end(),
                        "Interstitial ad loaded with response : {ResponseId: simulated-u-inter, Adapter: GADMobileAds}"),
              info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "Interstitial ad full screen content closed."), info.end());
}

TEST_F(InterstitialFlow, ABannerAskedToShowBeforeItsAdArrivesShowsWhenItArrives) {
    AddAdmob(Table({{"main", "u-banner"}}), nullptr, nullptr);
    ads->RequestBanner("main", BannerPosition::BOTTOM, {}, {});
    // True although no ad has arrived: the banner remembers that it should be visible.
    EXPECT_TRUE(ads->TryShowBanner("main"));
    RunFrames(31);
    // The first show is the call above at frame 0, the second is made when the ad arrives at frame
    // 30.
    EXPECT_EQ(Calls("banner.show"), (Lines{"0 u-banner", "30 u-banner"}));
    ads->HideBanner("main");
    ads->RequestBanner("main", BannerPosition::BOTTOM, {}, {});  // reloads, hidden stays hidden
    // The reload asked for at frame 31 arrives at 61, within these frames. The count of shows
    // staying at 2 proves that its arrival does not bring a hidden banner back.
    RunFrames(31);
    EXPECT_EQ(Calls("banner.show").size(), 2u);
    ads->DestroyBanner("main");
    EXPECT_FALSE(ads->Channels()[0]->BannerIsLoaded("main"));
    ads->RequestBanner("main", BannerPosition::BOTTOM, {}, {});  // a destroyed view is made anew
    // Two views for three requests: the second request reused the first view, and the third had to
    // make one because the view was destroyed.
    EXPECT_EQ(Calls("banner.create").size(), 2u);
}

TEST_F(InterstitialFlow, InitLogsTheAdaptersAndStartsTheAppOpenAd) {
    platform::ads::SimulatedSettings settings;
    settings.adapters = {{"GADMobileAds", 1}, {"MetaAudienceNetwork", 0}};
    // Replaces the fixture's SDK with one that has two adapters. This has to come before AddAdmob,
    // which starts the initialisation, and the new object needs its own frame source.
    sdk = std::make_shared<platform::ads::SimulatedMobileAds>(settings);
    sdk->SetFrameSource([] { return platform::Clock().frameCount; });
    platform::ads::SetMobileAds(sdk);
    AddAdmob(nullptr, nullptr, nullptr);
    RunFrames(3);
    // Keeps the lines of the initialisation and drops other modules' messages, so that the order
    // can be compared exactly.
    Lines lines;
    for (const auto& line : log->Messages(LogLevel::Info))
        if (line.find("Admob") != std::string::npos || line.find("IN2") != std::string::npos ||
            line.find("中介") != std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, (Lines{"AdmobChannelInit", "<color=red>IN2初始 中介 count:2</color>",
                            "<color=red>中介 Adapter:GADMobileAds 状态：is ready</color>",
                            "<color=red>中介 Adapter:MetaAudienceNetwork 状态：not ready</color>",
                            "<color=blue>IN2 加载开屏 </color>"}));
    // Initialisation is asked for at frame 0 and the load follows at frame 1, so the app-open ad
    // waits for the SDK's answer.
    EXPECT_EQ(Calls("appOpen.load"), (Lines{"1 " + std::string(AppOpenAdManager::DEFAULT_AD_OPEN_ID)}));
}

TEST_F(InterstitialFlow, ARequestBeforeInitIsLoggedAndTheTestUnitsAreThePublishedOnes) {
    // Calls AddChannel directly, because the AddAdmob helper would also run InitAllChannel and
    // create the ad request.
    ads->AddChannel("AdmobChannel", "app", nullptr, Table({{"level", "u"}}), Table({{"reward", "u"}}));
    ads->RequestInterstitial("level");
    ads->RequestRewardedVideo("reward");
    // Neither request throws to its caller; the exception ends up in the error log with its type
    // and text. The rewarded line names the placement, the interstitial line does not.
    EXPECT_EQ(log->Messages(LogLevel::Error),
              (Lines{"请求插屏广告失败 error:std::logic_error: AdmobChannel: the ad request does not exist before "
                     "InitAllChannel",
                     "请求激励视频失败 id:reward error:std::logic_error: AdmobChannel: the ad request does not exist "
                     "before InitAllChannel"}));
    auto& channel = dynamic_cast<AdmobChannel&>(*ads->Channels()[0]);
    EXPECT_EQ(channel.IOSRewardedVideoTestId(), "ca-app-pub-3940256099942544/1712485313");
    EXPECT_EQ(channel.AndroidRewardedVideoTestId(), "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(channel.IOSInterstitialTestId(), "ca-app-pub-3940256099942544/4411468910");
    EXPECT_EQ(channel.AndroidInterstitialTestId(), "ca-app-pub-3940256099942544/1033173712");
    // Banners have no test unit here, and asking for one throws instead of returning an empty id.
    EXPECT_THROW(channel.IOSBannerTestId(), std::logic_error);
    EXPECT_THROW(channel.AndroidBannerTestId(), std::logic_error);
}

}  // namespace
}  // namespace slidekit::ads::testing
