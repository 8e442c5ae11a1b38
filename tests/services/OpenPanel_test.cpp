// The start screen in a running game: its texts frame by frame, its end, its
// app-open ad attempts, the update check and the version check.
#include "services/OpenPanel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ApplicationInfo.h"
#include "services/ServicesGame.h"

namespace slidekit::testing {
namespace {

constexpr const char* IDLE_MAIN = "Main = {}\nfunction Main:Init() end\n";

class StartScreen : public ServicesGame {
protected:
    struct Change {
        std::uint64_t frame;  // the frame after which the text was seen first
        std::string text;     // "" once the start screen is gone
    };
    // Every change of the start screen's text, seen before each frame.
    std::vector<Change> Watch(std::uint64_t frames) {
        std::vector<Change> changes;
        bool gone = false;
        EXPECT_EQ(Run(frames, [&](platform::EngineHost& host) {
                      const std::string* text = StartText();
                      const std::uint64_t frame = host.Clock().frameCount;
                      if (!text && !gone && frame > 0) {
                          gone = true;
                          changes.push_back({frame, ""});
                      } else if (text && (changes.empty() || changes.back().text != *text)) {
                          changes.push_back({frame, *text});
                      }
                  }).exitCode,
                  0);
        return changes;
    }
    // Whether a change came at `seconds` of game time (60 frames a second).
    static void ExpectAt(const Change& change, double seconds, const std::string& text) {
        EXPECT_EQ(change.text, text);
        EXPECT_LE(std::abs(static_cast<double>(change.frame) - seconds * 60.0), 1.0)
            << "'" << text << "' came after frame " << change.frame;
    }
};

TEST_F(StartScreen, WithNoAdTheTextsFollowTheScheduleAndTheScreenGoesAt6Point6Seconds) {
    Write(IDLE_MAIN, true);
    auto changes = Watch(450);
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_EQ(changes[0].text, "On Initializing..");
    ExpectAt(changes[1], 0.66, "On Initializing...");
    ExpectAt(changes[2], 1.98, "On Checking Time...");
    ExpectAt(changes[3], 3.30, "Loading Resources...");
    ExpectAt(changes[4], 5.28, "Ready to Start!");
    ExpectAt(changes[5], 6.60, "");
    // A load at the start, then each try restarts it (and failed loads retry twice).
    auto loads = Sdk("ads");
    std::erase_if(loads, [](const SdkLine& l) { return l.call != "appOpen.load"; });
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0].frame, 1u);
    EXPECT_TRUE(std::none_of(loads.begin(), loads.end(), [](const SdkLine& l) { return l.call == "appOpen.show"; }));
    // The update check of step 1.
    EXPECT_EQ(Calls("update"), (std::vector<std::string>{"getAppUpdateInfo", "appUpdateInfo"}));
}

TEST_F(StartScreen, AnAdReadyAtTheSecondTryIsShownAndTheScreenEndsAtOnce) {
    Write(IDLE_MAIN, true);
    // The load of the start (frame 1) arrives at frame 101: after the try of
    // 0.66 s, before the one of 1.98 s.
    options.adsSim->defaults = platform::ads::UnitBehaviour{};
    options.adsSim->defaults.latencyFrames = 100;
    options.adsSim->defaults.closeFrames = 30;
    auto changes = Watch(450);
    // The third text is set in the frame that shows the ad, which also removes
    // the screen: no frame ever shows it, nor any later text.
    ASSERT_EQ(changes.size(), 3u);
    ExpectAt(changes[1], 0.66, "On Initializing...");
    ExpectAt(changes[2], 1.98, "");
    auto shows = Sdk("ads");
    std::erase_if(shows, [](const SdkLine& l) { return l.call != "appOpen.show"; });
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].frame, changes[2].frame);
    EXPECT_EQ(Calls("update"), (std::vector<std::string>{"getAppUpdateInfo", "appUpdateInfo"}));
}

TEST_F(StartScreen, AnAdShownAtTheFirstTryEndsTheScreenBeforeTheUpdateCheckStarts) {
    Write(IDLE_MAIN, true);
    options.adsSim->defaults = platform::ads::UnitBehaviour{};  // fills after 30 frames
    auto changes = Watch(200);
    ASSERT_EQ(changes.size(), 2u);
    ExpectAt(changes[1], 0.66, "");
    EXPECT_TRUE(Calls("update").empty());
    EXPECT_TRUE(Logged("InAppUpdat").empty());
}

TEST_F(StartScreen, AnAdLoadedFourHoursAgoOnTheLocalClockIsNotShown) {
    Write(IDLE_MAIN, true);
    options.adsSim->defaults = platform::ads::UnitBehaviour{};  // fills after 30 frames
    options.services.clock.jumps = {{35, 4 * 3600}};            // the ad of frame 31 expires
    auto changes = Watch(200);
    ASSERT_EQ(changes.size(), 3u);
    ExpectAt(changes[1], 0.66, "On Initializing...");
    ExpectAt(changes[2], 1.98, "");  // the fresh ad loaded at the first try shows at the second
    std::vector<std::pair<std::string, std::uint64_t>> calls;
    for (const auto& line : Sdk("ads")) calls.emplace_back(line.call, line.frame);
    calls.resize(std::min<std::size_t>(calls.size(), 7));
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"appOpen.load", 1}, {"appOpen.loaded", 31}, {"appOpen.destroy", 40}, {"appOpen.load", 40},
        {"appOpen.loaded", 70}, {"appOpen.show", 119}, {"appOpen.opened", 120}};
    EXPECT_EQ(calls, expected);
}

TEST_F(StartScreen, PausedGameTimeHoldsTheSequence) {
    Write(R"lua(
Main = {}
local frame = 0
function Main:Init() DeviceUtility.PauseGame(true) end
function Main:OnUpdate()
    frame = frame + 1
    if frame == 200 then DeviceUtility.PauseGame(false) end
end
)lua",
          true);
    auto changes = Watch(300);
    ASSERT_GE(changes.size(), 2u);
    // Paused at frame 25, before the first step: that step waits for the resume at frame 225.
    EXPECT_EQ(changes[1].text, "On Initializing...");
    EXPECT_GT(changes[1].frame, 225u);
    EXPECT_LT(changes[1].frame, 250u);
}

TEST_F(StartScreen, TheUpdateCheckLogsEachOutcome) {
    using Update = platform::services::ServicesSettings::Update;
    const std::string start = "<color=yellow>InAppUpdat 应用内更新>></color>";
    const std::string failed = "<color=red>InAppUpdat 应用内更新, 更新失败</color>";
    const std::string returned = "<color=yellow>InAppUpdat 应用内更新<<, 若出现此行说明更新失败</color>";
    // An update query's outcome and the immediate flow's result.
    const auto update = [](bool succeeds, bool available, bool allowed, std::optional<std::string> flowResult) {
        Update u;
        u.querySucceeds = succeeds;
        u.queryError = "ErrorApiNotAvailable";
        u.updateAvailable = available;
        u.immediateAllowed = allowed;
        u.flowFrames = 5;
        u.flowResult = std::move(flowResult);
        return u;
    };
    struct Case {
        const char* name;
        Update update;
        std::vector<std::string> calls;
        std::vector<std::string> after;  // the routine's lines after the operation's
    } cases[] = {
        {"query fails", update(false, true, true, "ErrorUpdateFailed"), {"getAppUpdateInfo", "appUpdateInfo"}, {failed}},
        {"no update", update(true, false, true, "ErrorUpdateFailed"), {"getAppUpdateInfo", "appUpdateInfo"}, {}},
        {"not allowed", update(true, true, false, "ErrorUpdateFailed"), {"getAppUpdateInfo", "appUpdateInfo"}, {}},
        {"flow returns", update(true, true, true, "ErrorUpdateFailed"),
         {"getAppUpdateInfo", "appUpdateInfo", "startUpdate", "updateResult"}, {returned}},
        {"update installs", update(true, true, true, std::nullopt),
         {"getAppUpdateInfo", "appUpdateInfo", "startUpdate", "installed"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcess();
        log->Clear();
        Write(IDLE_MAIN, true);
        options.services.update = c.update;
        Watch(120);
        EXPECT_EQ(Calls("update"), c.calls);
        auto lines = Logged("InAppUpdat");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], start);
        EXPECT_EQ(lines[1].rfind("<color=yellow>InAppUpdat 应用内更新, appUpdateInfoOperation :AppUpdateInfoOperation(", 0), 0u)
            << lines[1];
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.after);
        for (const auto& line : Sdk("update")) {
            if (line.call == "startUpdate") {
                EXPECT_EQ(line.args, (nlohmann::json{{"type", "immediate"}, {"allowAssetPackDeletion", false}}));
            }
        }
    }
}

class VersionCheck : public ServicesGame {};

TEST_F(VersionCheck, APublishedVersionOpensTheStorePageOnlyWhenItIsNewer) {
    const std::string newer = "<color=blue> 可更新</color>";
    const std::string latest = "<color=blue> 已是最新版本</color>";
    struct Case {
        const char* published;
        std::vector<std::string> lines;  // after the first one
        bool storePage;
    } cases[] = {
        {"1.2.10", {"<color=red> versionWeb:1.2.10 versionNow:1.2.10  versionStr:1.2.10</color>", latest}, false},
        {"1.2.9", {"<color=red> versionWeb:1.2.9 versionNow:1.2.10  versionStr:1.2.9</color>", latest}, false},
        {"1.3.0", {"<color=red> versionWeb:1.3.0 versionNow:1.2.10  versionStr:1.3.0</color>", newer}, true},
        {"1.2.11 ", {"<color=red> versionWeb:1.2.11 versionNow:1.2.10  versionStr:1.2.11 </color>", newer}, true},
        {"1.2.x", {"OnGotVersion: '1.2.x' is not a version of dot-separated numbers"}, false},
        {"", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        ResetProcess();
        log->Clear();
        Write(IDLE_MAIN);
        // The store publishes it as the outside caller, before the modules are up.
        options.services.store.publishedVersion = c.published;
        options.services.store.versionFrame = 10;
        options.services.store.address = "https://store.test";
        ASSERT_EQ(Run(40).exitCode, 0);
        auto lines = Logged("");
        std::erase_if(lines, [](const std::string& l) {
            return l.find("ersion") == std::string::npos && l.find("可更新") == std::string::npos &&
                   l.find("最新版本") == std::string::npos;
        });
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "<color=yellow>OnGotVersion versionStr :" + std::string(c.published) + " </color>");
        std::vector<std::string> expected = c.lines;
        if (c.storePage) expected.insert(expected.begin() + 1, "FirebaseLogEvent name=>可更新 paramName=>次数 value=>1");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
        auto urls = Sdk("device");
        if (c.storePage) {
            ASSERT_EQ(urls.size(), 1u);
            EXPECT_EQ(urls[0].args["url"], "https://store.test/store/apps/details?id=com.example.svc");
            EXPECT_EQ(Sdk("engineAnalytics").at(0).unit, "可更新");
        } else {
            EXPECT_TRUE(urls.empty());
        }
    }
}

TEST_F(VersionCheck, ScriptsCallItThroughTheStartScreen) {
    Write(R"lua(
Main = {}
function Main:Init() OpenPanel.OnGotVersion("2.0") end
)lua");
    ASSERT_EQ(Run(30).exitCode, 0);
    EXPECT_EQ(Logged("可更新</color>").size(), 1u);
    ASSERT_EQ(Sdk("device").size(), 1u);
    EXPECT_EQ(Sdk("device")[0].args["url"], "https://play.google.com/store/apps/details?id=com.example.svc");
}

}  // namespace
}  // namespace slidekit::testing
