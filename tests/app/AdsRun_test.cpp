// A game's script reaches the ads module in a real run of the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OneScreenGame.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

// The unit the program asks for when game.json names none. Tests look for it in the SDK log, or
// check that it is absent once a game sets its own.
std::string AppOpenUnit() { return "ca-app-pub-3940256099942544/9257395921"; }

TEST(AdsRun, AGameScriptUsesTheAdsModuleAndAnUnknownChannelClassIsItsError) {
    TempDir dir;
    const auto game = dir / "game";
    // This has to come first: it creates the project whose Main.lua is then replaced.
    ASSERT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program reads it.
    std::ofstream(game / "scripts" / "Main.lua") << R"lua(
Main = {}
function Main:Init()
    local ads = Modules.adsManager
    ads:AddEventListener(function() end, Main)
    print("ads before removal: " .. tostring(ads:TryShowBanner("main")) .. " " .. tostring(ads:TryShowRewardedVideo("reward")))
    ads:RemoveAds(true)
    print("ads removed: " .. tostring(ads:TryShowBanner("main")) .. " " .. tostring(ads:TryShowInterstitial("level")))
    local ok, err = pcall(ads.AddChannel, ads, "NoSuchChannel", "app", {main = "unit"})
    print("unknown channel: " .. tostring(ok) .. " " .. err)
    Application.Quit()
end
)lua";
    auto r = RunProgram(EXE + " run " + ShellQuote(game.string()) + " --data-dir " +
                        ShellQuote((dir / "data").string()));
    // The script catches the channel error with pcall and ends by calling Application.Quit, so the
    // run needs no frame limit and still exits with 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ads before removal: false false"), std::string::npos) << r.out;
    // After RemoveAds(true) a show answers true although no ad exists, so a script that waits for
    // a successful show can go on. Before it, the same banner call answered false.
    EXPECT_NE(r.out.find("ads removed: true true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("unknown channel: false no registered class named 'NoSuchChannel'"), std::string::npos)
        << r.out;
}

// A game that asks for one ad of each kind and prints what its listener hears.
const char* ALL_KINDS_MAIN = R"lua(
Main = {}
local ads, frame = nil, 0
function Main:Init()
    ads = Modules.adsManager
    ads:AddEventListener(function(self, adType, event, id, param)
        print("heard " .. adType .. " " .. event .. " '" .. id .. "' " .. tostring(param))
    end, Main)
    ads:AddChannel("AdmobChannel", "app-1", {main = "u-banner"}, {level = "u-inter"}, {reward = "u-reward"})
    ads:InitAllChannel()
    ads:RequestBanner("main", BannerPosition.CUSTOM, 0, -700, 640, 100)
    ads:RequestInterstitial("level")
    ads:RequestRewardedVideo("reward")
    ads:TryShowBanner("main")
end
function Main:OnUpdate()
    frame = frame + 1
    if frame == 60 then print("rewarded shown: " .. tostring(ads:TryShowRewardedVideo("reward"))) end
    if frame == 200 then print("interstitial shown: " .. tostring(ads:TryShowInterstitial("level"))) end
end
)lua";

std::vector<std::string> LinesOf(const std::string& text, const std::string& part) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A last line without a line break is still returned, so cut-off output can be searched too.
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

// A file that cannot be opened gives an empty text, so a missing log appears as a failed search in
// the caller.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The frame of the first SDK log line with `call` for `unit` at or after `from`.
long FrameOf(const std::string& sdkLog, const std::string& call, const std::string& unit, long from = 0) {
    // Relies on "unit" following "call" directly in the log line.
    for (const auto& line : LinesOf(sdkLog, "\"call\":\"" + call + "\",\"unit\":\"" + unit + "\"")) {
        // Skips the nine characters of {"frame": at the start of the line, and stol stops at the
        // comma, so {"frame":46,"sdk" gives 46.
        long frame = std::stol(line.substr(9));
        if (frame >= from) return frame;
    }
    // No real frame is negative, so the callers' checks for a frame above 0 also fail when the
    // line is missing.
    return -1;
}

class AdsGame : public ::testing::Test {
protected:
    AdsGame() {
        // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
        std::ofstream(game / "scripts" / "Main.lua") << ALL_KINDS_MAIN;
    }
    // The extra arguments go into the command as they are, so callers quote their own paths. The
    // exit code is left to the caller, as one test expects a failure.
    ProgramResult RunGame(const std::string& extra) {
        return RunProgram(EXE + " run " + ShellQuote(game.string()) + " --data-dir " +
                          ShellQuote((dir / "data").string()) + " --sdk-log " + ShellQuote(sdkLog.string()) + " " +
                          extra);
    }
    // Must stay above the two paths, which are built from it; members are initialised in the order
    // of declaration.
    TempDir dir;
    std::filesystem::path game = dir / "game";
    std::filesystem::path sdkLog = dir / "sdk.jsonl";
};

TEST_F(AdsGame, EveryKindOfAdFlowsOnTheSimulatedNetworkAsTheListenerAndTheSdkLogShow) {
    // Changes the interstitial unit alone; the banner and the rewarded video keep the defaults and
    // succeed.
    std::ofstream(dir / "sim.json") << R"({"units": {"u-inter": {"fill": false, "error": "No fill."}}})";
    // Long enough for the interstitial's first failure, the 600-frame wait and the failure of the
    // retry, which is the last line heard below.
    auto r = RunGame("--frames 700 --ads-sim " + ShellQuote((dir / "sim.json").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Scripts receive type and event as numbers: type 1 is the interstitial and 2 the rewarded
    // video, whose events 1, 6 and 3 are the opening, the reward and the close. The banner loads
    // and shows without an event.
    EXPECT_EQ(LinesOf(r.out, "heard "), (std::vector<std::string>{
                                            "heard 1 0 'u-inter' No fill.",
                                            "heard 2 1 'reward' OnRewardedVideoOpening",
                                            "heard 2 6 'reward' 10",
                                            "heard 2 3 'reward' OnRewardedVideoClosed",
                                            "heard 1 0 'u-inter' No fill.",
                                        }));
    // The interstitial is asked for at the script's frame 200, between its first failure and the
    // retry, so there is nothing to show.
    EXPECT_EQ(LinesOf(r.out, " shown: "),
              (std::vector<std::string>{"rewarded shown: true", "interstitial shown: false"}));

    // The banner's numbers by hand: 640 / 2.625 = 243.8 and 100 / 2.625 = 38.1 give the size. The
    // left edge is 540 - 320 = 220 pixels, or 83.8, and the top edge 960 + 700 - 50 = 1610 pixels
    // from the top, or 613.3.
    const std::string log = ReadAll(sdkLog);
    // Custom banner 640x100 design units at (0, -700) on the default 1080x1920 screen at 2.625.
    EXPECT_NE(log.find(R"("call":"banner.create","unit":"u-banner","args":{"adaptive":false,"width":243,"height":38,"anchor":"position","x":84,"y":613})"),
              std::string::npos)
        << log;
    const long failed = FrameOf(log, "interstitial.loadFailed", "u-inter");
    // Searches from the failure onwards; without that bound it would find the first request, made
    // before the failure.
    const long retried = FrameOf(log, "interstitial.load", "u-inter", failed);
    ASSERT_GT(failed, 0);
    EXPECT_GE(retried - failed, 600) << "10 s of game time at 60 frames a second";
    EXPECT_LE(retried - failed, 601);
    // Checks that each call was made at all; neither order nor frame is compared here.
    for (const char* call : {"initialize", "banner.load", "banner.loaded", "banner.show", "rewarded.load",
                             "rewarded.show", "rewarded.opened", "rewarded.earned", "rewarded.closed", "appOpen.load"})
        EXPECT_NE(log.find(std::string("\"call\":\"") + call + "\""), std::string::npos) << call;
}

TEST_F(AdsGame, TheAppOpenAdShowsWhenTheGameResumes) {
    // Without the start screen, whose own tries would show the ad first.
    std::ofstream(game / "game.json") << R"({"name": "game", "identifier": "com.example.game"})";
    // The pause comes late enough for the ad to have loaded, and the frames after the resume leave
    // time for it to close.
    auto r = RunGame("--frames 200 --pause-at 100 --resume-at 110");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadAll(sdkLog);
    EXPECT_GT(FrameOf(log, "appOpen.loaded", AppOpenUnit()), 0);
    // The log gives frame 109 for a resume asked for at 110. The exact number shows that the
    // resume triggers the ad.
    EXPECT_EQ(FrameOf(log, "appOpen.show", AppOpenUnit()), 109) << log;
    EXPECT_GT(FrameOf(log, "appOpen.closed", AppOpenUnit()), 109);
    EXPECT_EQ(LinesOf(r.out, "Closed app open ad").size(), 1u) << r.out;
}

TEST_F(AdsGame, TheAppOpenUnitIsTheGamesBuildSetting) {
    std::ofstream(game / "game.json") << R"({"name": "ads", "appOpenAdUnitId": "ca-app-pub-1111/2222"})";
    auto r = RunGame("--frames 60");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadAll(sdkLog);
    EXPECT_GT(FrameOf(log, "appOpen.load", "ca-app-pub-1111/2222"), 0) << log;
    // -1 means the default unit was not requested at all, so the game's setting replaces it
    // instead of adding a second load.
    EXPECT_EQ(FrameOf(log, "appOpen.load", AppOpenUnit()), -1);
}

TEST_F(AdsGame, BadSimulationSettingsOrAnUnwritableSdkLogExitTwoWithOneLine) {
    // The misspelt key is the point of the test: an unknown setting must be refused by name, since
    // ignoring it would run a simulation other than the one written down.
    std::ofstream(dir / "bad.json") << R"({"units": {"u": {"fil": false}}})";
    auto r = RunGame("--ads-sim " + ShellQuote((dir / "bad.json").string()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unit 'u': unknown setting 'fil'"), std::string::npos) << r.err;
    // Built by hand because RunGame already passes a --sdk-log path that can be written. Neither
    // run has a frame limit, so both must end before the game starts.
    r = RunProgram(EXE + " run " + ShellQuote(game.string()) + " --sdk-log " + ShellQuote((dir / "no/such/dir/x").string()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot write the SDK log"), std::string::npos) << r.err;
}

// A 400 x 400 game whose button at (200, 200) counts its clicks, under a bottom
// banner (full width, 60 pixels at scale 1) and an interstitial it shows 20
// frames after its start (frame 46), which opens at 47 and closes by itself 30
// frames later.
class AdCoverGame : public OneScreenGame {
protected:
    AdCoverGame() : OneScreenGame(400, 400) {}
};

TEST_F(AdCoverGame, AnOpenInterstitialTakesTheGamesInputUntilItClosesAndABannerOnlyItsOwnRectangle) {
    // The button is 160 x 60 around (200, 200), so it covers x from 120 to 280 and y from 170 to
    // 230. The banner reaches up to y = 60, which leaves a free strip between them for the last
    // touch of the input file.
    tmp.Write("game/resources/UI/Board.prefab",
              R"({"name": "Board", "rectTransform": {"overlayRoot": true},
                  "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}], "children": [
                  {"name": "@Tap", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [160, 60],
                   "anchoredPosition": [200, 200]}, "components": [{"kind": "Image"}, {"kind": "Button"}]}]})");
    // The script prints a line for each click, so the clicks that reached the game can be read
    // from the log with their frames.
    const std::string main = R"(Main = {}
View = {}
local taps, frames, ads = 0, 0, nil
function View:OnClick_Tap() taps = taps + 1; print("taps " .. taps) end
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Board", function(root)
    local behaviour = root:GetComponent("LuaBehaviour")
    behaviour:BindScript(View)
    behaviour:BindSceneObject()
    behaviour:SetAllButtonEvent()
  end)
  ads = Modules.adsManager
  ads:AddEventListener(function(adType, event) print("ad event " .. adType .. " " .. event) end)
  ads:AddChannel("AdmobChannel", "app", {main = "u-banner"}, {level = "u-inter"}, nil)
  ads:InitAllChannel()
end
function Main:OnUpdate()
  frames = frames + 1
  if frames == 2 then
    ads:RequestBanner("main", BannerPosition.BOTTOM, 0, 0, 0, 0)
    ads:TryShowBanner("main")
    ads:RequestInterstitial("level")
  end
  if frames == 20 then print("interstitial shown: " .. tostring(ads:TryShowInterstitial("level"))) end
end
)";
    // The short latency has the interstitial loaded long before the script's frame 20, and
    // closeFrames fixes how long it covers the game.
    tmp.Write("ads.json", R"({"deviceScale": 1, "defaults": {"latencyFrames": 2, "closeFrames": 30}})");
    // The frames are chosen around the ad, open from 47 to 77: 40 is before it, 60 and 61 are
    // during it, the press at 70 is released at 85 after the close, and 95 is after it. The touch
    // at 100 lies on the banner; the one at 105 starts above it at y = 70 and then slides onto it.
    tmp.Write("taps.txt",
              "# before the ad, over it, a press over it released after it closed, after it, on the banner\n"
              "40 down 200 200\n40 up 200 200\n"
              "60 down 200 200\n60 up 200 200\n61 key Return\n"
              "70 down 200 200\n85 up 200 200\n"
              "95 down 200 200\n95 up 200 200\n"
              "100 down 200 30\n100 up 200 30\n"
              "105 down 200 70\n105 move 200 30\n105 up 200 30\n");
    auto r = Run(main, "--frames 110 --ads-sim " + Shot("ads.json") + " --input " + Shot("taps.txt") + " --log-json " +
                           Shot("log.jsonl") + " --sdk-log " + Shot("sdk.jsonl"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadAll(tmp / "log.jsonl"), sdk = ReadAll(tmp / "sdk.jsonl");
    // This and the next two are ASSERTs because the input file is timed to these frames. If the ad
    // moved, the touches would no longer test what they are meant to and the lists below would
    // mislead.
    ASSERT_NE(log.find(R"({"frame":46,"level":"info","message":"interstitial shown: true"})"), std::string::npos) << log;
    ASSERT_EQ(FrameOf(sdk, "interstitial.opened", "u-inter"), 47) << sdk;
    ASSERT_EQ(FrameOf(sdk, "interstitial.closed", "u-inter"), 77) << sdk;
    // Just the touches at 40 and 95 count as clicks. The release at 85 lands on the button with no
    // ad open, yet gives no click, because the ad had taken its press.
    EXPECT_EQ(LinesOf(log, "\"message\":\"taps "),
              (std::vector<std::string>{R"({"frame":40,"level":"info","message":"taps 1"})",
                                        R"({"frame":95,"level":"info","message":"taps 2"})"}))
        << log;
    // Compares the full list, so what is absent counts too: the touch of frame 105 has no line,
    // since it began outside the banner and stays the game's even after sliding onto it. A touch
    // belongs to whichever side received its press.
    EXPECT_EQ(LinesOf(sdk, "inputSwallowed"),
              (std::vector<std::string>{
                  R"({"frame":60,"sdk":"ads","call":"interstitial.inputSwallowed","unit":"u-inter","args":{"input":"down","pointer":0,"x":200.0,"y":200.0}})",
                  R"({"frame":60,"sdk":"ads","call":"interstitial.inputSwallowed","unit":"u-inter","args":{"input":"up","pointer":0,"x":200.0,"y":200.0}})",
                  R"({"frame":61,"sdk":"ads","call":"interstitial.inputSwallowed","unit":"u-inter","args":{"input":"key","key":"Return"}})",
                  R"({"frame":70,"sdk":"ads","call":"interstitial.inputSwallowed","unit":"u-inter","args":{"input":"down","pointer":0,"x":200.0,"y":200.0}})",
                  // The touch the ad took stays the ad's after it closed.
                  R"({"frame":85,"sdk":"ads","call":"interstitial.inputSwallowed","unit":"u-inter","args":{"input":"up","pointer":0,"x":200.0,"y":200.0}})",
                  R"({"frame":100,"sdk":"ads","call":"banner.inputSwallowed","unit":"u-banner","args":{"input":"down","pointer":0,"x":200.0,"y":30.0}})",
                  R"({"frame":100,"sdk":"ads","call":"banner.inputSwallowed","unit":"u-banner","args":{"input":"up","pointer":0,"x":200.0,"y":30.0}})",
              }))
        << sdk;
}

}  // namespace
}  // namespace slidekit::testing
