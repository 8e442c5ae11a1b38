// App-open ads on the simulated network, with a wall clock of the test's own.
#include "ads/AppOpenAdManager.h"

#include <gtest/gtest.h>

#include "SimulatedAdsFixture.h"

namespace slidekit::ads::testing {
namespace {

using Lines = std::vector<std::string>;
using platform::LogLevel;

class AppOpenAds : public SimulatedAdsTest {
protected:
    // The base sets up the simulated SDK before the manager is first touched, as members are
    // initialised after the base class.
    explicit AppOpenAds(platform::ads::SimulatedSettings settings = {}) : SimulatedAdsTest(std::move(settings)) {
        manager.SetUnitId("u-open");
        // The clock reads the member at each call, so moving wallClock ages an ad at once without
        // running a frame. Loading and showing follow the frame count instead.
        manager.SetClock([this] { return wallClock; });
    }
    // The lines of this manager, without colour tags' surroundings of other code.
    Lines Logged(LogLevel level, const char* part) {
        Lines out;
        for (const auto& line : log->Messages(level))
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }
    AppOpenAdManager& manager = AppOpenAdManager::Instance();
    AppOpenAdManager::TimePoint wallClock = std::chrono::system_clock::from_time_t(1'800'000'000);
};

TEST_F(AppOpenAds, ALoadedAdShowsOnceAndTheNextLoadsWhenItCloses) {
    EXPECT_FALSE(manager.ShowAdIfAvailable()) << "nothing loaded yet: starts a load";
    // The load takes 30 frames; the extra one lets its callback through.
    RunFrames(31);
    EXPECT_TRUE(manager.IsAdAvailable());
    // Exact equality works because wallClock stands still during the load. The four hours count
    // from the ad's arrival.
    EXPECT_EQ(manager.ExpireTime(), wallClock + std::chrono::hours(4));
    EXPECT_EQ(Logged(LogLevel::Info, "开屏加载成功").size(), 1u);
    ASSERT_TRUE(manager.ShowAdIfAvailable());
    RunFrames(2);
    EXPECT_TRUE(manager.IsShowingAd());
    // A resume while the ad is on screen shows nothing and keeps the ad.
    EXPECT_FALSE(manager.ShowAdIfAvailable());
    // Compares the whole error log, so it also shows that nothing before this point logged an
    // error.
    EXPECT_EQ(log->Messages(LogLevel::Error), (Lines{"<color=red> 开屏正在显示中</color>"}));
    EXPECT_EQ(Calls("appOpen.destroy").size(), 0u);
    // Shown at frame 31, the ad opens at 32 and closes at 92; this runs to 93.
    RunFrames(60);
    EXPECT_FALSE(manager.IsShowingAd());
    EXPECT_EQ(Logged(LogLevel::Info, "Closed app open ad"), (Lines{"Closed app open ad"}));
    auto loads = Calls("appOpen.load");
    ASSERT_EQ(loads.size(), 2u);
    // Compares frame and unit together, so the load must fall in the very frame of the close.
    EXPECT_EQ(loads[1], Calls("appOpen.closed").at(0)) << "the next ad loads at the close";
}

TEST_F(AppOpenAds, AnAdFourHoursOldIsNotShownAndAFreshOneIsLoaded) {
    manager.LoadAd();
    RunFrames(31);
    ASSERT_TRUE(manager.IsAdAvailable());
    // Tests both sides of the limit: one second short of four hours the ad still counts, at
    // exactly four hours it does not.
    wallClock += std::chrono::hours(4) - std::chrono::seconds(1);
    EXPECT_TRUE(manager.IsAdAvailable());
    wallClock += std::chrono::seconds(1);
    EXPECT_FALSE(manager.IsAdAvailable());
    // This refused show does two things, checked below: it releases the old ad and requests a new
    // one.
    EXPECT_FALSE(manager.ShowAdIfAvailable());
    EXPECT_TRUE(Calls("appOpen.show").empty());
    EXPECT_EQ(Calls("appOpen.destroy").size(), 1u) << "the expired ad is released";
    EXPECT_EQ(Calls("appOpen.load").size(), 2u);
}

TEST_F(AppOpenAds, TwoLoadsInFlightKeepTheLaterAdAndReleaseTheOther) {
    manager.LoadAd();
    // Sets the requests one frame apart, at 0 and 1, so that the ads arrive in a known order at
    // frames 30 and 31.
    RunFrame();
    manager.LoadAd();
    RunFrames(32);
    EXPECT_EQ(Calls("appOpen.loaded").size(), 2u);
    EXPECT_EQ(Calls("appOpen.destroy").size(), 1u);
    EXPECT_TRUE(manager.IsAdAvailable());
}

TEST_F(AppOpenAds, AnAdOnScreenThatALaterLoadReplacesStillClosesAndTheNextAdShows) {
    manager.LoadAd();
    RunFrame();
    manager.LoadAd();  // a second load in flight, as a start screen's tries make
    // Stops at frame 30, when the first ad is there and the second is still one frame away.
    RunFrames(29);
    ASSERT_EQ(Calls("appOpen.loaded").size(), 1u);
    ASSERT_TRUE(manager.ShowAdIfAvailable());
    // The first ad opens at frame 31, the same frame in which the second one arrives.
    RunFrames(2);
    ASSERT_TRUE(manager.IsShowingAd());
    ASSERT_EQ(Calls("appOpen.loaded").size(), 2u);
    EXPECT_TRUE(Calls("appOpen.destroy").empty()) << "the ad on screen is not released under the player";
    // The first ad closes at frame 91. Its close must still be handled although the manager has
    // since received another ad; otherwise it would go on reporting an ad on screen and refuse
    // each later show.
    RunFrames(60);
    EXPECT_EQ(Calls("appOpen.closed").size(), 1u);
    EXPECT_EQ(Logged(LogLevel::Info, "Closed app open ad"), (Lines{"Closed app open ad"}));
    EXPECT_FALSE(manager.IsShowingAd());
    RunFrames(31);
    EXPECT_TRUE(manager.ShowAdIfAvailable()) << "app-open ads go on after it";
}

platform::ads::SimulatedSettings NoFill() {
    platform::ads::SimulatedSettings settings;
    platform::ads::UnitBehaviour b;
    b.fill = false;
    b.error = "No fill.";
    b.latencyFrames = 3;
    // The key must equal the unit id that the fixture gives the manager, or the default behaviour
    // would apply and the load would succeed.
    settings.units["u-open"] = b;
    return settings;
}

class FailingAppOpenAds : public AppOpenAds {
protected:
    FailingAppOpenAds() : AppOpenAds(NoFill()) {}
};

TEST_F(FailingAppOpenAds, AFailedLoadIsTriedTwiceMore0Point7SecondsApartAndThenNoMore) {
    manager.LoadAd();
    // The third failure comes by about frame 95, so the remaining two hundred frames would reveal
    // a fourth automatic try.
    RunFrames(300);
    EXPECT_EQ(Logged(LogLevel::Error, "开屏加载失败"),
              (Lines{"<color=red> 开屏加载失败 loadOpenFailTimes:1 原因:Code: 3, Message: No fill.</color>",
                     "<color=red> 开屏加载失败 loadOpenFailTimes:2 原因:Code: 3, Message: No fill.</color>",
                     "<color=red> 开屏加载失败 loadOpenFailTimes:3 原因:Code: 3, Message: No fill.</color>"}));
    auto loads = Calls("appOpen.load");
    auto failures = Calls("appOpen.loadFailed");
    ASSERT_EQ(loads.size(), 3u);
    for (std::size_t k = 1; k < loads.size(); ++k) {
        // Pairs each retry with the failure before it, because the wait starts there and not at
        // the earlier request. stol stops at the space, so the unit after the frame does no harm.
        long waited = std::stol(loads[k]) - std::stol(failures[k - 1]);
        EXPECT_GE(waited, 42) << "0.7 s at 60 frames a second";
        EXPECT_LE(waited, 43);
    }
    // The count stays: a later trigger tries once, without retries, until a load succeeds.
    EXPECT_FALSE(manager.ShowAdIfAvailable());
    // One try fails after 3 frames and a retry would follow about 42 later, well inside these 100
    // frames, so a total of four loads means there was none.
    RunFrames(100);
    EXPECT_EQ(Calls("appOpen.load").size(), 4u);
    EXPECT_EQ(manager.LoadOpenFailTimes(), 4);
}

}  // namespace
}  // namespace slidekit::ads::testing
