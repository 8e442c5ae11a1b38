/*
 * Checks a simulated mobile ads SDK whose time passes only through calls of Tick, so results can
 * be pinned to a frame. The settings tests read JSON text and compare the values found for each ad
 * unit, the fallbacks and the error texts. The SDK tests build it from a settings object, ask for
 * a banner or a full-screen ad, tick, and look at what Showing reports for a given screen size.
 * Loads and the opening and closing of full-screen ads arrive with a later Tick, while a loaded
 * banner's Show, Hide and Destroy are seen at once.
 */
#include "platform/ads/SimulatedMobileAds.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "support/ErrorText.h"

namespace slidekit::platform::ads {
namespace {

TEST(SimulatedSettings, AFileSetsTheNetworkAndEachUnitStartsFromTheDefaults) {
    auto s = SimulatedSettings::FromJson(R"({
        "deviceScale": 3,
        "initFrames": 4,
        "adapters": [{"name": "GADMobileAds"}, {"name": "Meta", "ready": false}],
        "defaults": {"latencyFrames": 10},
        "units": {"u-1": {"fill": false, "error": "Network error.", "errorCode": 2},
                  "u-2": {"rewardFrames": null, "closeFrames": 5, "rewardAmount": 2.5}}
    })", "test");
    EXPECT_EQ(s.deviceScale, 3.0f);
    EXPECT_EQ(s.initFrames, 4);
    ASSERT_EQ(s.adapters.size(), 2u);
    // An adapter without a "ready" key counts as ready, state 1; only the explicit false below
    // gives 0.
    EXPECT_EQ(s.adapters[0].state, 1);
    EXPECT_EQ(s.adapters[1].name, "Meta");
    EXPECT_EQ(s.adapters[1].state, 0);
    EXPECT_FALSE(s.For("u-1").fill);
    EXPECT_EQ(s.For("u-1").error, "Network error.");
    EXPECT_EQ(s.For("u-1").latencyFrames, 10) << "a unit starts from the defaults";
    // JSON null yields an empty optional, which is how a file says that the event does not happen
    // by itself at a set frame.
    EXPECT_FALSE(s.For("u-2").rewardFrames.has_value());
    EXPECT_EQ(s.For("u-2").closeFrames, 5);
    EXPECT_EQ(s.For("u-2").rewardAmount, 2.5);
    EXPECT_TRUE(s.For("unlisted").fill);
    EXPECT_EQ(s.For("unlisted").latencyFrames, 10);

    // Settings that were never read from a file answer for any unit too, so For needs no entry in
    // the units map.
    SimulatedSettings none;
    EXPECT_TRUE(none.For("any").fill);
    EXPECT_EQ(none.For("any").latencyFrames, 30) << "half a second at 60 frames a second";
}

TEST(SimulatedSettings, AFaultySettingIsAnErrorNamingTheFileAndTheSetting) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each error is a fragment that must occur in the message. A misspelt key is refused rather
    // than ignored, at the top level and inside a unit alike.
    const Case cases[] = {
        {"{", "test: not valid JSON"},
        {"[]", "test: the settings must be a JSON object"},
        {R"({"deviceScal": 2})", "test: unknown setting 'deviceScal'"},
        {R"({"deviceScale": 0})", "'deviceScale' must be positive"},
        {R"({"deviceScale": "2"})", "'deviceScale' has the wrong type (string)"},
        {R"({"units": []})", "'units' must be an object of unit identifiers"},
        {R"({"units": {"u": {"latency": 3}}})", "test unit 'u': unknown setting 'latency'"},
        {R"({"units": {"u": {"latencyFrames": -1}}})", "test unit 'u': 'latencyFrames' must not be negative"},
        {R"({"defaults": {"fill": "yes"}})", "test defaults: 'fill' has the wrong type (string)"},
        {R"({"adapters": {"name": "x"}})", "'adapters' must be an array"},
    };
    for (const Case& c : cases) {
        std::string error = slidekit::testing::ErrorText([&] { SimulatedSettings::FromJson(c.json, "test"); });
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " → " << error;
    }
    // A file that cannot be read is reported with the command-line flag that named it, as well as
    // its path.
    EXPECT_NE(slidekit::testing::ErrorText([] { SimulatedSettings::FromFile("/nonexistent/sim.json"); })
                  .find("--ads-sim: cannot read '/nonexistent/sim.json'"),
              std::string::npos);
}

}  // namespace
}  // namespace slidekit::platform::ads

namespace slidekit::platform::ads {
namespace {

// What a window draws of the ads: banners once loaded and shown, at their
// place on a 1080 x 1920 screen at device scale 3.
TEST(SimulatedMobileAds, ShownBannersAreOnTheScreenAtTheirGeometry) {
    SimulatedSettings settings;
    settings.deviceScale = 3;
    // With a latency of two frames the first Tick after Load must still show nothing and the
    // second must show the banner.
    settings.defaults.latencyFrames = 2;
    auto sdk = std::make_shared<SimulatedMobileAds>(settings);
    struct Case {
        const char* what;
        BannerLayout layout;
        int x, y, width, height;
    };
    // Layout sizes and offsets are multiplied by the device scale, then anchored. For "top", 320 x
    // 50 becomes 960 x 150 and x is (1080 - 960) / 2 = 60. The adaptive banner gives no size and
    // takes the full width. For "centre", y is (1920 - 750) / 2 = 585.
    const Case cases[] = {
        {"top", {false, 320, 50, BannerLayout::Anchor::Top, 0, 0}, 60, 0, 960, 150},
        {"bottom, adaptive", {true, 0, 0, BannerLayout::Anchor::Bottom, 0, 0}, 0, 1920 - 162, 1080, 162},
        {"centre", {false, 300, 250, BannerLayout::Anchor::Center, 0, 0}, 90, 585, 900, 750},
        {"at a position", {false, 100, 20, BannerLayout::Anchor::Position, 10, 30}, 30, 90, 300, 60},
    };
    for (const auto& c : cases) {
        // All cases share one SDK, so a banner left over from an earlier case would break the
        // count of one below.
        auto banner = sdk->CreateBanner(std::string("u-") + c.what, c.layout);
        banner->Show();  // asked before its ad arrives
        banner->Load(std::make_shared<AdRequest>());
        sdk->Tick();
        EXPECT_TRUE(sdk->Showing(1080, 1920).banners.empty()) << c.what << ": nothing until the ad arrives";
        sdk->Tick();
        auto seen = sdk->Showing(1080, 1920).banners;
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].unitId, std::string("u-") + c.what);
        EXPECT_EQ((std::array{seen[0].x, seen[0].y, seen[0].width, seen[0].height}),
                  (std::array{c.x, c.y, c.width, c.height}))
            << c.what;
        banner->Hide();
        EXPECT_TRUE(sdk->Showing(1080, 1920).banners.empty()) << c.what << ": hidden";
        // No new Load or Tick comes between, so hiding must keep the loaded ad.
        banner->Show();
        EXPECT_EQ(sdk->Showing(1080, 1920).banners.size(), 1u) << c.what << ": shown again";
        banner->Destroy();
        EXPECT_TRUE(sdk->Showing(1080, 1920).banners.empty()) << c.what << ": destroyed";
    }
}

// An open full-screen ad is on the screen until closed; the window's close
// button closes it at the next frame exactly once, as the user's close does.
TEST(SimulatedMobileAds, TheCloseButtonClosesTheOpenAdOnceAtTheNextFrame) {
    // Run once with no close of the ad's own and once with one due after 3 frames, which must not
    // add a second close.
    for (std::optional<int> closeFrames : {std::optional<int>(), std::optional<int>(3)}) {
        SimulatedSettings settings;
        settings.defaults.latencyFrames = 1;
        settings.defaults.closeFrames = closeFrames;
        auto sdk = std::make_shared<SimulatedMobileAds>(settings);
        std::shared_ptr<IFullScreenAd> ad;
        sdk->Load(FullScreenKind::Interstitial, "u-inter", std::make_shared<AdRequest>(),
                  [&](std::shared_ptr<IFullScreenAd> loaded, std::optional<AdError>) { ad = std::move(loaded); });
        sdk->Tick();
        // Stops the test here if the load has not arrived, as the pointer is used from now on.
        ASSERT_TRUE(ad);
        int closed = 0;
        ad->onClosed = [&] { ++closed; };
        // A loaded ad that was not shown does not count as open, so there is nothing to close.
        EXPECT_FALSE(sdk->CloseFullScreen()) << "nothing is open yet";
        ad->Show();
        sdk->Tick();  // opened
        auto seen = sdk->Showing(100, 100);
        ASSERT_TRUE(seen.fullScreen.has_value());
        EXPECT_EQ(*seen.fullScreen, "interstitial");
        EXPECT_EQ(seen.fullScreenUnit, "u-inter");
        EXPECT_TRUE(sdk->CloseFullScreen());
        EXPECT_EQ(closed, 0) << "the close comes with the next frame";
        sdk->Tick();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(sdk->Showing(100, 100).fullScreen.has_value());
        // Five more frames go past the ad's own closeFrames of 3, so a close still pending would
        // be counted by now.
        for (int i = 0; i < 5; ++i) sdk->Tick();
        EXPECT_EQ(closed, 1) << "the ad's own close does not come after the user's";
        EXPECT_FALSE(sdk->CloseFullScreen());
    }
}

}  // namespace
}  // namespace slidekit::platform::ads
