/*
 * Checks the simulated services beside the ads: one JSON file with a section per SDK, results
 * delivered by frame, a clock that can jump, and the opening of web addresses. Parsed settings go
 * into MakeSimulatedSdks together with functions that report the current frame and time, so the
 * tests move time by changing local variables. The frame number must be raised before onFrame is
 * called, since that call delivers what has fallen due. The last test runs a real program through
 * SystemUrlOpener and reads back what it received and what the call log recorded.
 */
#include "platform/services/SimulatedSdks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/SdkCallLog.h"
#include "support/ErrorText.h"
#include "support/FreshProcess.h"
#include "support/TempDir.h"

namespace slidekit::platform::services {
namespace {

TEST(SdkSimulation, OneFileSetsEverySdkEachSectionFromItsDefaults) {
    auto s = SdkSimulation::FromJson(R"({
        "ads": {"defaults": {"fill": false}},
        "analytics": {"dependencyStatus": "UnavailableUpdating", "checkFrames": 4},
        "update": {"updateAvailable": true, "immediateAllowed": true, "flowResult": "ErrorUpdateFailed"},
        "review": {"launchError": "ErrorLaunchingFlow"},
        "device": {"version": "2.0.0", "systemLanguage": "French"},
        "clock": {"start": "2024-03-07 09:05:00", "jumps": [{"frame": 100, "seconds": 14400}]},
        "store": {"address": "https://store.test", "publishedVersion": "2.1.0", "versionFrame": 90}
    })", "test");
    EXPECT_FALSE(s.ads.defaults.fill);
    EXPECT_EQ(s.services.analytics.dependencyStatus, DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(s.services.analytics.checkFrames, 4);
    // The update section above does not mention querySucceeds, so this comes from the defaults
    // although the section is present.
    EXPECT_TRUE(s.services.update.querySucceeds);
    EXPECT_TRUE(s.services.update.immediateAllowed);
    EXPECT_EQ(s.services.update.flowResult, "ErrorUpdateFailed");
    // The two review errors are independent: setting the launch error leaves the request
    // succeeding.
    EXPECT_EQ(s.services.review.requestError, ReviewErrorCode::NoError);
    EXPECT_EQ(s.services.review.launchError, ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(s.services.device.version, "2.0.0");
    // A key left out of a section that is present stays an empty optional, not an empty string.
    EXPECT_FALSE(s.services.device.identifier.has_value());
    ASSERT_EQ(s.services.clock.jumps.size(), 1u);
    // A jump pairs the frame it happens at with the seconds it adds; 14400 is four hours.
    EXPECT_EQ(s.services.clock.jumps[0], (std::pair<std::uint64_t, double>{100, 14400}));
    EXPECT_EQ(s.services.store.publishedVersion, "2.1.0");
    EXPECT_EQ(s.services.store.versionFrame, 90u);

    SdkSimulation none = SdkSimulation::FromJson("{}", "test");
    EXPECT_TRUE(none.ads.defaults.fill);
    EXPECT_EQ(none.services.analytics.dependencyStatus, DependencyStatus::Available);
    EXPECT_EQ(none.services.store.address, "https://play.google.com");
    EXPECT_FALSE(none.services.clock.start.has_value());
}

TEST(SdkSimulation, AFaultySettingIsAnErrorNamingTheFileTheSectionAndTheKey) {
    // Messages lead with the source, then the section, then any inner item such as a unit or a
    // clock jump. The values probe separate limits: 1e999 does not fit a double and fails as JSON,
    // while 1e300 parses and is refused by the range check; 99999999999 is whole but too large for
    // a 32-bit int; 2024-02-30 has the right form but is no calendar day; and text after a valid
    // time is refused.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"{", "test: not valid JSON"},
        {R"({"analytic": {}})", "test: unknown setting 'analytic'"},
        {R"({"ads": {"units": {"u": {"latency": 1}}}})", "test ads unit 'u': unknown setting 'latency'"},
        {R"({"analytics": {"dependencyStatus": "Ready"}})",
         "test analytics: 'dependencyStatus' must be one of Available, UnavilableDisabled"},
        {R"({"analytics": {"checkFrames": -2}})", "test analytics: 'checkFrames' must not be negative"},
        {R"({"update": {"querySucceeds": "no"}})", "test update: 'querySucceeds' has the wrong type (string)"},
        {R"({"update": {"flowResult": 3}})", "test update: 'flowResult' has the wrong type (number)"},
        {R"({"review": {"requestError": "Nope"}})", "test review: 'requestError' must be one of NoError"},
        {R"({"device": {"build": "1"}})", "test device: unknown setting 'build'"},
        {R"({"clock": {"start": "2024-03-07"}})", "test clock: 'start' must be a local time \"yyyy-mm-dd hh:mm:ss\""},
        {R"({"clock": {"start": "2024-03-07 09:05:00 tomorrow"}})", "test clock: 'start' must be a local time"},
        {R"({"clock": {"start": "2024-02-30 09:05:00"}})", "test clock: 'start' must be a local time"},
        {R"({"clock": {"start": "4048-03-07 09:05:00"}})", "test clock: 'start' must be a local time"},
        {R"({"analytics": {"checkFrames": 1e999}})", "test: not valid JSON"},
        {R"({"clock": {"start": "1969-12-31 23:59:59"}})", "test clock: 'start' must be a local time"},
        {R"({"clock": {"jumps": {"frame": 1}}})", "test clock: 'jumps' must be an array"},
        {R"({"clock": {"jumps": [{"frame": 1, "seconds": 1e300}]}})", "test clock jump: 'seconds' must be within a century"},
        {R"({"analytics": {"checkFrames": 1.5}})", "test analytics: 'checkFrames' must be a whole number in range"},
        {R"({"ads": {"initFrames": 99999999999}})", "test ads: 'initFrames' must be a whole number in range"},
        {R"({"store": {"versionFrame": 1e30}})", "test store: 'versionFrame' must be a whole number in range"},
        {R"({"clock": {"jumps": [{"frame": -1, "seconds": 1}]}})", "test clock jump: 'frame' must not be negative"},
        {R"({"store": {"address": "file:///etc"}})", "test store: 'address' must be an http or https address"},
        {R"({"store": {"versionFrame": "60"}})", "test store: 'versionFrame' has the wrong type (string)"},
        {R"({"store": []})", "test store must be an object"},
    };
    for (const auto& c : cases) {
        std::string error = slidekit::testing::ErrorText([&] { SdkSimulation::FromJson(c.json, "test"); });
        // Only a fragment is compared, so a message may go on, for instance with the rest of the
        // permitted names.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " → " << error;
    }
    EXPECT_NE(slidekit::testing::ErrorText([] { SdkSimulation::FromFile("/nonexistent/sdk.json"); })
                  .find("--sdk-sim: cannot read '/nonexistent/sdk.json'"),
              std::string::npos);
}

TEST(SimulatedSdks, ResultsArriveAtTheirFrameInTheOrderAsked) {
    // Starts at 10 rather than 0, so that delays must be counted from the frame of the request.
    std::uint64_t frame = 10;
    ServicesSettings settings;
    settings.review.requestFrames = 3;
    settings.analytics.checkFrames = 1;
    // The SDKs read the frame through this function, and the capture by reference lets the test
    // advance it.
    auto sdks = MakeSimulatedSdks(settings, [&] { return frame; });
    std::vector<std::string> heard;
    // Asked first but due last: frame 10 + 3 = 13, after the dependency check at 11. Its callback
    // asks for the launch while results are being delivered, and that new result must wait for the
    // next frame, 14.
    sdks->review->RequestReviewFlow([&](ReviewErrorCode e, std::shared_ptr<ReviewInfo> info) {
        heard.push_back(std::string("review ") + ReviewErrorCodeName(e) + (info ? " with info" : ""));
        sdks->review->LaunchReviewFlow(info, [&](ReviewErrorCode l) { heard.push_back(std::string("launched ") + ReviewErrorCodeName(l)); });
    });
    sdks->analytics->CheckAndFixDependenciesAsync(
        [&](DependencyStatus s) { heard.push_back(std::string("checked ") + DependencyStatusName(s)); });
    // Each entry is all that has been heard so far, for frames 11 to 14. The repeated entry for
    // frame 12 shows that nothing arrives early or twice.
    const std::vector<std::vector<std::string>> expected = {
        {"checked Available"}, {"checked Available"}, {"checked Available", "review NoError with info"},
        {"checked Available", "review NoError with info", "launched NoError"}};
    for (const auto& upTo : expected) {
        ++frame;
        sdks->onFrame();
        EXPECT_EQ(heard, upTo) << "frame " << frame;
    }
    // A launch with no information of a request fails, as the store's does.
    sdks->review->LaunchReviewFlow(nullptr, [&](ReviewErrorCode l) { heard.push_back(ReviewErrorCodeName(l)); });
    ++frame;
    sdks->onFrame();
    EXPECT_EQ(heard.back(), "ErrorLaunchingFlow");
}

TEST(SimulatedSdks, TheClockStartsWhereSetAndMovesWithTimeAndJumps) {
    std::uint64_t frame = 0;
    double seconds = 0;
    ServicesSettings settings;
    std::chrono::system_clock::time_point start;
    ASSERT_TRUE(ParseLocalTime("2024-03-07 09:05:00", start));
    settings.clock.start = start;
    // Each jump adds its seconds from its frame onwards, and the jumps add up.
    settings.clock.jumps = {{50, 3600}, {80, 60}};
    auto sdks = MakeSimulatedSdks(settings, [&] { return frame; }, [&] { return seconds; });
    const auto at = [&](std::uint64_t f, double s) {
        frame = f;
        seconds = s;
        // The cast drops fractions of a second, so 2.5 seconds reads as 2.
        return std::chrono::duration_cast<std::chrono::seconds>(sdks->clock->Now() - start).count();
    };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(49, 2.5), 2);
    // The jump counts at its own frame, not one later: 2.5 + 3600 is 3602 after the cast.
    EXPECT_EQ(at(50, 2.5), 3602);
    // Both jumps have passed: 10 + 3600 + 60 = 3670.
    EXPECT_EQ(at(90, 10), 3670);
}

TEST(SystemUrlOpener, OnlyWebAddressesReachTheOpenerAsOneArgumentAndNoShellReadsThem) {
    testing::FreshProcess fresh;
    testing::TempDir dir;
    // A stand-in for xdg-open that writes each argument it gets on a line of its own.
    const auto program = dir.Write("opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n");
    ::chmod(program.c_str(), 0755);
    // This path appears only inside the address below; the file can come into being only if a
    // shell interprets that text.
    const auto marker = dir / "shell-ran";
    SdkCallLog::Instance().Open("");
    SystemUrlOpener opener(program.string());
    // Holds no literal white space, so it passes the address check, yet ${IFS} would turn into a
    // separator in a shell. Substitution, backquotes, a semicolon and a pipe each give a shell a
    // chance to act on it.
    const std::string hostile = "https://x.test/a?b=$(touch${IFS}" + marker.string() + ")&c=`id`;touch${IFS}" +
                                marker.string() + "|cat";
    struct Case {
        std::string url;
        bool opened;
    } cases[] = {
        {hostile, true},
        {"HTTP://Example.test/path", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-h", false},
        {"https://x.test/a b", false},        // white space would split in a careless opener
        {"https://x.test/\n--help", false},   // so would a line break
        {"https:///nohost", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The check and the opener are tried on the same address, so that what is reported as
        // openable is what gets opened.
        EXPECT_EQ(IsOpenableWebAddress(c.url), c.opened) << c.url;
        opener.OpenUrl(c.url);
    }
    // Exact equality covers several things at once: the accepted addresses arrive unchanged and in
    // order, each as a single argument, and the refused ones never start the program. The file is
    // read without waiting, so the program must have finished when OpenUrl returns.
    EXPECT_EQ(testing::ReadFile(dir / "opener.args"), hostile + "\nHTTP://Example.test/path\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
    auto lines = SdkCallLog::Instance().Lines();
    // Refused addresses are logged as well, one line per call, so the lines can be matched to the
    // cases by index.
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_NE(lines[0].find("\"opened\":true"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("\"opened\":false"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace slidekit::platform::services
