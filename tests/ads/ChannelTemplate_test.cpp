/*
 * Runs ChannelTemplate through TestChannel and compares the log, the unit counts and the channel's
 * journal with literal expectations. Order matters: Build hands over the unit id tables, Init
 * creates the request object that TestChannel's interstitial and rewarded units need, and then a
 * request creates a unit, which the shows look up by placement id. The fixture does the first two
 * steps and empties the journal. Reading the journal also clears it, so a comparison covers just
 * the calls since the previous reading.
 */
#include "ads/ChannelTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsFixture.h"
#include "TestChannel.h"
#include "support/LogCapture.h"

namespace slidekit::ads::testing {
namespace {

using platform::LogLevel;
using Lines = std::vector<std::string>;

// Build frames its output with this line. The last check of the first test pins its length at 60,
// so a dash lost here can be told apart from a change in Build.
const std::string SEPARATOR = "------------------------------------------------------------";

TEST(ChannelTemplateTest, BuildPrintsTheApplicationIdAndEveryTableGiven) {
    struct Case {
        const char* name;
        UnitIds banners, interstitials, videos;
        Lines printed;
    };
    // A null table and an empty one are both accepted and print no line. Entries keep the order
    // given: main is printed before alt, although sorting by key would put alt first.
    const Case cases[] = {
        {"all three, in the order given",
         Table({{"main", "u-b1"}, {"alt", "u-b2"}}), Table({{"level", "u-i"}}), Table({{"reward", "u-r"}}),
         {SEPARATOR, "    appId:app-7", "    banners  key:main   unitId:u-b1", "    banners  key:alt   unitId:u-b2",
          "    interstitial  key:level   unitId:u-i", "    rewardedVideo  key:reward   unitId:u-r", SEPARATOR}},
        {"no interstitial table", Table({{"main", "u-b1"}}), nullptr, Table({{"reward", "u-r"}}),
         {SEPARATOR, "    appId:app-7", "    banners  key:main   unitId:u-b1",
          "    rewardedVideo  key:reward   unitId:u-r", SEPARATOR}},
        {"no tables, an empty one", nullptr, Table({}), nullptr, {SEPARATOR, "    appId:app-7", SEPARATOR}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, started ahead of Build, so the exact comparison below sees
        // just that case's lines.
        slidekit::testing::LogCapture log;
        TestChannel channel;
        channel.Build("app-7", c.banners, c.interstitials, c.videos);
        EXPECT_EQ(log->Messages(LogLevel::Info), c.printed) << c.name;
        EXPECT_EQ(channel.AppId(), "app-7");
    }
    EXPECT_EQ(SEPARATOR.size(), 60u);
}

TEST(ChannelTemplateTest, ARequestForAPlacementWithoutUnitIdWarnsAndCreatesNothing) {
    struct Case {
        const char* name;
        UnitIds table;
        void (*request)(TestChannel&);
        const char* warning;
    };
    auto banner = [](TestChannel& c) { c.RequestBanner("shop", BannerPosition::TOP, {}, {}); };
    auto interstitial = [](TestChannel& c) { c.RequestInterstitial("shop"); };
    auto video = [](TestChannel& c) { c.RequestRewardedVideo("shop"); };
    const UnitIds other = Table({{"main", "unit"}});
    const Case cases[] = {
        {"banner, no table", nullptr, banner, "当前没有提供banner的unitId！！！将不能显示banner :shop"},
        {"banner, id missing", other, banner, "当前没有提供banner的unitId！！！将不能显示banner :shop"},
        {"interstitial, no table", nullptr, interstitial, "当前没有提供Interstitial的unitId！！！将不能加载 :shop"},
        {"interstitial, id missing", other, interstitial, "当前没有提供interstitial的unitId！！！将不能加载 :shop"},
        {"rewarded, no table", nullptr, video, "当前没有提供RewardedVideo的unitId！！！将不能加载 :shop"},
        {"rewarded, id missing", other, video, "当前没有提供RewardedVideo的unitId！！！将不能加载 :shop"},
    };
    for (const Case& c : cases) {
        TestChannel channel;
        // The same table serves all three kinds, so shop has no unit id whichever kind is
        // requested.
        channel.Build("app", c.table, c.table, c.table);
        channel.Init();
        // Starts after Build and Init, so the one warning expected must come from the request.
        slidekit::testing::LogCapture log;
        c.request(channel);
        EXPECT_EQ(log->Messages(LogLevel::Warning), (Lines{c.warning})) << c.name;
        EXPECT_EQ(channel.Banners().Count() + channel.Interstitials().Count() + channel.Videos().Count(), 0u)
            << c.name;
        EXPECT_FALSE(channel.TryShowBanner("shop") || channel.TryShowInterstitial("shop") ||
                     channel.TryShowRewardedVideo("shop"))
            << c.name;
    }
}

class ChannelTemplateUnitsTest : public ::testing::Test {
protected:
    ChannelTemplateUnitsTest() {
        channel.Build("app", Table({{"main", "u-main"}, {"side", "u-side"}, {"top", "u-top"}}),
                      Table({{"level", "u-level"}}), Table({{"reward", "u-reward"}}));
        channel.Init();
        channel.TakeJournal();
    }
    // The units' calls since the last look, without the channel's own.
    Lines UnitCalls() {
        Lines out;
        // Works by prefix: the channel's own lines start with channel, the units' lines with their
        // kind, as in banner main Show. TakeJournal has already emptied the journal, so the lines
        // skipped here are gone for later readings too.
        for (const auto& line : channel.TakeJournal())
            if (!line.starts_with("channel")) out.push_back(line);
        return out;
    }
    TestChannel channel;
};

TEST_F(ChannelTemplateUnitsTest, ASecondRequestAsksTheSameUnitAgainAndKeepsItsFirstPlacement) {
    channel.RequestBanner("main", BannerPosition::CUSTOM, {10, 20}, {300, 50});
    // Differs from the first request in position, coordinates and size, so the checks on the
    // banner show which request's values the unit holds.
    channel.RequestBanner("main", BannerPosition::TOP, {0, 0}, {0, 0});
    channel.RequestInterstitial("level");
    channel.RequestInterstitial("level");
    channel.RequestRewardedVideo("reward");
    channel.RequestRewardedVideo("reward");
    EXPECT_EQ(channel.Banners().Count(), 1u);
    EXPECT_EQ(channel.Interstitials().Count(), 1u);
    EXPECT_EQ(channel.Videos().Count(), 1u);
    const auto& banner = channel.Banner("main");
    EXPECT_EQ(banner.unitId, "u-main");
    EXPECT_EQ(banner.position, BannerPosition::CUSTOM);
    EXPECT_EQ(banner.coord, (IntPair{10, 20}));
    EXPECT_EQ(banner.size, (IntPair{300, 50}));
    EXPECT_EQ(channel.Interstitial("level").unitId, "u-level");
    EXPECT_EQ(channel.Video("reward").unitId, "u-reward");
    EXPECT_EQ(UnitCalls(), (Lines{"banner main Request", "banner main Request", "interstitial level Request",
                               "interstitial level Request", "rewarded reward Request", "rewarded reward Request"}));
}

TEST_F(ChannelTemplateUnitsTest, AUnitRaisesThroughTheChannelEventItWasCreatedWith) {
    Lines heard;
    // The callback holds heard by reference, so it may be raised only while this test's body runs.
    // who is a copied pointer to a string literal.
    auto listener = [&](const char* who) {
        return AdEventCallback::Unique([&heard, who](AdType, AdEvent, const std::string& id, const AdParam&) {
            heard.push_back(std::string(who) + " " + id);
        });
    };
    channel.SetEvent(listener("first"));
    channel.RequestBanner("main", BannerPosition::TOP, {}, {});
    // main already holds the first callback, because a unit gets its event when it is created.
    // Replacing the channel's event therefore reaches side, which is created next, and leaves main
    // alone.
    channel.SetEvent(listener("second"));
    channel.RequestBanner("side", BannerPosition::TOP, {}, {});
    channel.Banner("main").Raise(AdType::Banner, AdEvent::Closed, "OnBannerClosed");
    channel.Banner("side").Raise(AdType::Banner, AdEvent::Closed, "OnBannerClosed");
    EXPECT_EQ(heard, (Lines{"first main", "second side"}));
}

TEST_F(ChannelTemplateUnitsTest, ShowsFindTheUnitAndFullScreenShowsNeedALoadedAd) {
    channel.RequestBanner("main", BannerPosition::TOP, {}, {});
    channel.RequestInterstitial("level");
    channel.RequestRewardedVideo("reward");
    channel.TakeJournal();
    struct Case {
        const char* name;
        bool (TestChannel::*show)(const std::string&);
        bool (TestChannel::*isLoaded)(const std::string&);
        std::string id;
        std::function<void(bool)> load;
        // True for the banner alone: its show reaches the unit before an ad is loaded, while the
        // full-screen kinds return false and make no call.
        bool shownWhileLoading;
        const char* showCall;
    };
    const Case cases[] = {
        {"banner", &TestChannel::TryShowBanner, &TestChannel::BannerIsLoaded, "main",
         [&](bool v) { channel.Banner("main").SetLoaded(v); }, true, "banner main Show"},
        {"interstitial", &TestChannel::TryShowInterstitial, &TestChannel::InterstitialIsLoaded, "level",
         [&](bool v) { channel.Interstitial("level").SetLoaded(v); }, false, "interstitial level Show"},
        {"rewarded video", &TestChannel::TryShowRewardedVideo, &TestChannel::RewardedVideoIsLoaded, "reward",
         [&](bool v) { channel.Video("reward").SetLoaded(v); }, false, "rewarded reward Show"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE((channel.*c.isLoaded)(c.id)) << c.name;
        EXPECT_FALSE((channel.*c.isLoaded)("unknown")) << c.name;
        EXPECT_FALSE((channel.*c.show)("unknown")) << c.name;
        EXPECT_EQ((channel.*c.show)(c.id), c.shownWhileLoading) << c.name << " before its ad arrived";
        Lines expected;
        if (c.shownWhileLoading) expected.push_back(c.showCall);
        // Also covers the show of the unknown id above, which must leave no unit call. For the
        // interstitial the list is empty here and holds one Show after loading.
        EXPECT_EQ(UnitCalls(), expected) << c.name;

        c.load(true);
        EXPECT_TRUE((channel.*c.isLoaded)(c.id)) << c.name;
        EXPECT_TRUE((channel.*c.show)(c.id)) << c.name;
        EXPECT_EQ(UnitCalls(), (Lines{c.showCall})) << c.name;
    }
}

TEST_F(ChannelTemplateUnitsTest, HideAndDestroyReachTheirBannersAndDestroyedBannersStay) {
    for (const char* id : {"main", "side", "top"}) channel.RequestBanner(id, BannerPosition::TOP, {}, {});
    channel.TakeJournal();
    channel.HideBannerExcept("side");
    EXPECT_EQ(UnitCalls(), (Lines{"banner main Hide", "banner top Hide"}));
    channel.HideBannerExcept("Side");  // ordinal comparison: no banner is excepted
    EXPECT_EQ(UnitCalls(), (Lines{"banner main Hide", "banner side Hide", "banner top Hide"}));
    channel.HideBanner("top");
    channel.HideBanner("unknown");
    channel.DestroyBanner("main");
    channel.DestroyBanner("unknown");
    EXPECT_EQ(UnitCalls(), (Lines{"banner top Hide", "banner main Destroy"}));
    // main was destroyed above, but its unit stays in the collection, so it is hidden here along
    // with the others.
    channel.HideAllBanner();
    EXPECT_EQ(UnitCalls(), (Lines{"banner main Hide", "banner side Hide", "banner top Hide"}));
    channel.DestroyAllBanner();
    EXPECT_EQ(UnitCalls(), (Lines{"banner main Destroy", "banner side Destroy", "banner top Destroy"}));

    EXPECT_EQ(channel.Banners().Count(), 3u);
    // A show of a destroyed banner still finds its unit and returns true, so the result does not
    // tell whether Destroy was called.
    EXPECT_TRUE(channel.TryShowBanner("main"));
    channel.RequestBanner("main", BannerPosition::BOTTOM, {}, {});
    EXPECT_EQ(UnitCalls(), (Lines{"banner main Show", "banner main Request"}));
}

}  // namespace
}  // namespace slidekit::ads::testing
