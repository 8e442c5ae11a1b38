#include "platform/ads/SimulatedMobileAds.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(s.adapters[0].state, 1);
    EXPECT_EQ(s.adapters[1].name, "Meta");
    EXPECT_EQ(s.adapters[1].state, 0);
    EXPECT_FALSE(s.For("u-1").fill);
    EXPECT_EQ(s.For("u-1").error, "Network error.");
    EXPECT_EQ(s.For("u-1").latencyFrames, 10) << "a unit starts from the defaults";
    EXPECT_FALSE(s.For("u-2").rewardFrames.has_value());
    EXPECT_EQ(s.For("u-2").closeFrames, 5);
    EXPECT_EQ(s.For("u-2").rewardAmount, 2.5);
    EXPECT_TRUE(s.For("unlisted").fill);
    EXPECT_EQ(s.For("unlisted").latencyFrames, 10);

    SimulatedSettings none;
    EXPECT_TRUE(none.For("any").fill);
    EXPECT_EQ(none.For("any").latencyFrames, 30) << "half a second at 60 frames a second";
}

TEST(SimulatedSettings, AFaultySettingIsAnErrorNamingTheFileAndTheSetting) {
    struct Case {
        const char* json;
        const char* error;
    };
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
    EXPECT_NE(slidekit::testing::ErrorText([] { SimulatedSettings::FromFile("/nonexistent/sim.json"); })
                  .find("--ads-sim: cannot read '/nonexistent/sim.json'"),
              std::string::npos);
}

}  // namespace
}  // namespace slidekit::platform::ads
