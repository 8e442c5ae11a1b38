// The analytics module and the device helpers as a game's scripts use them,
// observed through the SDK log and the log console.
#include <gtest/gtest.h>

#include <filesystem>

#include "services/ServicesGame.h"

namespace slidekit::testing {
namespace {

using platform::services::DependencyStatus;
using platform::services::ReviewErrorCode;

// Each test writes a Lua `Main` script, sets the simulated services through `options`, runs the
// game for a fixed number of frames and compares the records left behind. `Sdk` and `Calls` read
// what reached a service, while `Logged` picks console lines containing a text. The script and
// options must be in place before `Run`, since the game reads them as it goes. Tests that loop
// over cases reset the process and clear the log first, so that exact counts and sequences belong
// to one case.
class AnalyticsAndDevice : public ServicesGame {};

// Events before the dependency check ends (Main:Init) and after it (frame 80).
constexpr const char* EVENTS_MAIN = R"lua(
Main = {}
local frame = 0
function Main:Init()
    local analytics = Modules.analyticsManager
    analytics:LogEvent("early", "level", "3")
    analytics:SetUserId("player-7")
    analytics:SetUserProperty("vip", "1")
end
function Main:OnUpdate()
    frame = frame + 1
    if frame == 80 then
        Modules.analyticsManager:LogEvent("late", "score", "120")
        Modules.analyticsManager:ResetAnalyticsData()
    end
end
)lua";

// The script logs one event while the dependency check is pending and one after it ends. Both must
// arrive whether the check succeeds or fails; the result decides only whether collection and the
// session timeout are configured or an error is logged.
TEST_F(AnalyticsAndDevice, EventsReachBothSinksBeforeAndAfterTheDependencyCheckWhateverItsResult) {
    struct Case {
        DependencyStatus status;
        // The position of "dependenciesChecked" matters: the early event and the user data come
        // before it, the late event and the reset after it.
        std::vector<std::string> calls;
        std::vector<std::string> errors;
    } cases[] = {
        {DependencyStatus::Available,
         {"checkDependencies", "logEvent", "setUserId", "setUserProperty", "dependenciesChecked",
          "setAnalyticsCollectionEnabled", "setSessionTimeoutDuration", "logEvent", "resetAnalyticsData"},
         {}},
        {DependencyStatus::UnavilableMissing,
         {"checkDependencies", "logEvent", "setUserId", "setUserProperty", "dependenciesChecked", "logEvent",
          "resetAnalyticsData"},
         {"Could not resolve all Firebase dependencies: UnavilableMissing"}},
    };
    for (const auto& c : cases) {
        ResetProcess();
        log->Clear();
        Write(EVENTS_MAIN);
        options.services.analytics.dependencyStatus = c.status;
        // The check lasts 30 frames, so it is over well before the script's 80th update, and a run
        // of 120 frames still reaches that update.
        options.services.analytics.checkFrames = 30;
        ASSERT_EQ(Run(120).exitCode, 0);
        EXPECT_EQ(Calls("analytics"), c.calls);
        EXPECT_EQ(Logged("Firebase dependencies"), c.errors);
        // This loop checks arguments only for calls that occurred; whether they occurred at all is
        // settled by the comparison with c.calls. The timeout of 1800 seconds is half an hour.
        for (const auto& line : Sdk("analytics")) {
            if (line.call == "setSessionTimeoutDuration") {
                EXPECT_EQ(line.args["seconds"], 1800);
            } else if (line.call == "setAnalyticsCollectionEnabled") {
                EXPECT_EQ(line.args["enabled"], true);
            } else if (line.call == "setUserProperty") {
                EXPECT_EQ(line.args, (nlohmann::json{{"name", "vip"}, {"property", "1"}}));
            }
        }
        auto events = Sdk("analytics");
        std::erase_if(events, [](const SdkLine& l) { return l.call != "logEvent"; });
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].args,
                  (nlohmann::json{{"name", "early"}, {"parameterName", "level"}, {"parameterValue", "3"}}));
        // The second sink records the same events in another shape: the event name is the line's
        // unit and the parameter name is the key, so "level" and "3" become {"level": "3"}.
        auto engine = Sdk("engineAnalytics");
        ASSERT_EQ(engine.size(), 2u);
        EXPECT_EQ(engine[0].unit, "early");
        EXPECT_EQ(engine[0].args, (nlohmann::json{{"level", "3"}}));
        EXPECT_EQ(engine[1].unit, "late");
        // Equal frames show that the late event reached both sinks together, with neither one
        // queueing it.
        EXPECT_EQ(engine[1].frame, events[1].frame);
        EXPECT_EQ(Logged("FirebaseLogEvent"), (std::vector<std::string>{
                                                   "FirebaseLogEvent name=>early paramName=>level value=>3",
                                                   "FirebaseLogEvent name=>late paramName=>score value=>120"}));
    }
}

// GetSystemTime returns seven values: a colon-joined text, then hour, minute, second, year, month
// and day. The Lua braces collect them all so that one printed line shows every value, and 9:05:00
// appears as 9:5:0 without leading zeros.
TEST_F(AnalyticsAndDevice, TheSystemTimeIsTheSetLocalClockUnpaddedAndFollowsItsJumps) {
    Write(R"lua(
Main = {}
local frame = 0
local function Show(when)
    print(when .. " " .. table.concat({DeviceUtility.GetSystemTime()}, " "))
end
function Main:Init() Show("init") end
function Main:OnUpdate()
    frame = frame + 1
    if frame == 100 then Show("later") end
end
)lua");
    std::chrono::system_clock::time_point start;
    ASSERT_TRUE(platform::services::ParseLocalTime("2024-03-07 09:05:00", start));
    options.services.clock.start = start;
    // At frame 60 the clock leaps by 3 h 55 min, taking 09:05 to 13:00. The script's 100th update
    // comes about 125 frames into the run, and 125 / 60 is just over 2 seconds, hence 13:0:2.
    options.services.clock.jumps = {{60, 3 * 3600 + 55 * 60}};  // to 13:00 and a bit
    ASSERT_EQ(Run(130).exitCode, 0);
    EXPECT_EQ(Logged("init "), std::vector<std::string>{"init 2024:3:7:9:5:0 9 5 0 2024 3 7"});
    // 125 frames (about two seconds) after the start, and the jump.
    EXPECT_EQ(Logged("later "), std::vector<std::string>{"later 2024:3:7:13:0:2 13 0 2 2024 3 7"});
}

// A failed request ends the routine before anything is launched, and a failed launch ends it one
// stage later. Both failures lead to the same fallback: one analytics event and one store page.
// Success produces neither.
TEST_F(AnalyticsAndDevice, TheReviewFlowEndsOrFallsBackToTheStorePageWithItsEvent) {
    struct Case {
        ReviewErrorCode request, launch;
        std::vector<std::string> calls;
        std::vector<std::string> lines;  // of the routine, in order
        bool storePage;
    } cases[] = {
        {ReviewErrorCode::NoError, ReviewErrorCode::NoError,
         {"requestReviewFlow", "reviewFlowRequested", "launchReviewFlow", "reviewFlowLaunched"},
         {"<color=blue> 内置评星 开始 </color>", "<color=blue> gp 内置评星 过程开始</color>",
          "<color=blue> gp 内置评星 过程结束</color>"},
         false},
        {ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::NoError,
         {"requestReviewFlow", "reviewFlowRequested"},
         {"<color=blue> 内置评星 开始 </color>", "<color=blue> gp 内置评星 过程开始</color>",
          "<color=blue> gp 内置评星 初始化出错:ErrorRequestingFlow</color>"},
         true},
        {ReviewErrorCode::NoError, ReviewErrorCode::PlayStoreNotFound,
         {"requestReviewFlow", "reviewFlowRequested", "launchReviewFlow", "reviewFlowLaunched"},
         {"<color=blue> 内置评星 开始 </color>", "<color=blue> gp 内置评星 过程开始</color>",
          "<color=blue> gp 内置评星 获取出错:PlayStoreNotFound</color>"},
         true},
    };
    for (const auto& c : cases) {
        ResetProcess();
        log->Clear();
        Write(R"lua(
Main = {}
function Main:Init() print("review started: " .. tostring(DeviceUtility.ShowInAppComment())) end
)lua");
        options.services.review.requestError = c.request;
        options.services.review.launchError = c.launch;
        options.services.review.requestFrames = 5;
        options.services.store.address = "https://store.test";
        ASSERT_EQ(Run(60).exitCode, 0);
        // The call returns true even in the failing cases, because the outcome is known only
        // frames later, after the script has printed its line.
        EXPECT_EQ(Logged("review started: "), std::vector<std::string>{"review started: true"});
        EXPECT_EQ(Calls("review"), c.calls);
        // The failure event has these words in the opposite order, 评星_内置, so its console line does
        // not match this filter and c.lines holds the routine's own messages alone.
        EXPECT_EQ(Logged("内置评星"), c.lines);
        std::vector<std::string> failureEvents;
        for (const auto& line : Sdk("engineAnalytics")) failureEvents.push_back(line.unit);
        auto urls = Sdk("device");
        if (c.storePage) {
            EXPECT_EQ(failureEvents, std::vector<std::string>{"评星_内置_安卓_失败"});
            EXPECT_EQ(Logged("FirebaseLogEvent"),
                      std::vector<std::string>{"FirebaseLogEvent name=>评星_内置_安卓_失败 paramName=>次数 value=>1"});
            ASSERT_EQ(urls.size(), 1u);
            // The configured address replaces only the front of the link; the path and the
            // application id are still appended.
            EXPECT_EQ(urls[0].args["url"], "https://store.test/store/apps/details?id=com.example.svc");
        } else {
            EXPECT_TRUE(failureEvents.empty());
            EXPECT_TRUE(urls.empty());
        }
    }
}

TEST_F(AnalyticsAndDevice, HostileAddressesAreRecordedHeadlessAndNeverReachAShell) {
    // Both addresses carry a `touch` of this path in shell syntax, as a substitution or after a
    // semicolon. If a shell evaluated either text, the file would appear.
    const auto marker = dir / "shell-ran";
    Write("Main = {}\nfunction Main:Init()\n"
          "    DeviceUtility.OpenUrl(\"https://x.test/$(touch " + marker.string() + ")\")\n"
          "    DeviceUtility.OpenUrl(\"https://x.test/`touch " + marker.string() + "`;touch " + marker.string() + "\")\n"
          "end\n");
    ASSERT_EQ(Run(30).exitCode, 0);
    auto urls = Sdk("device");
    ASSERT_EQ(urls.size(), 2u);
    // The address is recorded character for character, with no escaping or trimming, and `opened`
    // is false because the run is headless.
    EXPECT_EQ(urls[0].args["url"], "https://x.test/$(touch " + marker.string() + ")");
    EXPECT_EQ(urls[0].args["opened"], false);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(AnalyticsAndDevice, TheDeviceAnswersFromTheGameAndTheSimulatedDevice) {
    // The IsNull results go through tostring because table.concat rejects booleans. The pcall
    // turns the wrong argument type into a message, so the script goes on to print it.
    Write(R"lua(
Main = {}
function Main:Init()
    print("device " .. table.concat({DeviceUtility.GetVersion(), DeviceUtility.GetPlatform(),
        DeviceUtility.GetSystemLanguage(), DeviceUtility.GetChannel(), tostring(DeviceUtility.IsNull(nil)),
        tostring(DeviceUtility.IsNull(Main))}, " "))
    DeviceUtility.InitAppsFlyer("key", "app")
    local ok, err = pcall(DeviceUtility.PauseGame, "yes")
    print("bad pause: " .. err)
end
)lua");
    options.services.device.systemLanguage = "ChineseSimplified";
    ASSERT_EQ(Run(30).exitCode, 0);
    EXPECT_EQ(Logged("device "), std::vector<std::string>{"device 1.2.10 Headless ChineseSimplified GooglePlay true false"});
    ASSERT_EQ(Logged("bad pause: ").size(), 1u);
    // A substring search is used because other text, such as the printed prefix, surrounds the
    // message. It pins the function, the argument's position and name, and both types.
    EXPECT_NE(Logged("bad pause: ")[0].find("DeviceUtility.PauseGame: argument 1 (pause) must be a boolean, got string"),
              std::string::npos);
}

TEST_F(AnalyticsAndDevice, TheLogViewerListsTheLinesBeforeItOpenedAndAfter) {
    Write(R"lua(
Main = {}
local frame = 0
function Main:Init()
    print("before the viewer")
    DeviceUtility.ShowLog()
end
function Main:OnUpdate()
    frame = frame + 1
    if frame == 5 then print("after the viewer") end
end
)lua");
    std::string shown;
    // The callback looks the viewer up afresh each time and copies its text, so `shown` ends as
    // the last text seen and outlives the game's objects. Until the viewer exists the null checks
    // leave it unchanged.
    ASSERT_EQ(Run(40, [&](platform::EngineHost&) {
                  auto* viewer = platform::SceneObject::Find("LogViewer(Clone)");
                  auto* lines = viewer ? viewer->FindChild("Lines") : nullptr;
                  if (auto* text = lines ? lines->GetComponent<platform::Text>() : nullptr) shown = text->text;
              }).exitCode,
              0);
    EXPECT_NE(shown.find("before the viewer"), std::string::npos) << shown;
    EXPECT_NE(shown.find("after the viewer"), std::string::npos) << shown;
    // Both texts were found above, so this compares real positions and shows that older lines come
    // first.
    EXPECT_LT(shown.find("before the viewer"), shown.find("after the viewer"));
}

}  // namespace
}  // namespace slidekit::testing
