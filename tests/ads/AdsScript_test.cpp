// The ads module as scripts use it: real Lua, the real dispatcher, a test channel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AdsFixture.h"
#include "ads/wrap_Ads.h"
#include "script/ScriptEnv.h"
#include "script/GlueList.h"
#include "script/wrap_Script.h"
#include "support/ErrorText.h"

namespace slidekit::ads::testing {
namespace {

using platform::LogLevel;

// Puts a real Lua environment on top of the started ads module. The chunk run in the constructor
// gives every test the globals ads, heard, note and heardText.
class AdsScriptTest : public AdsTest {
protected:
    AdsScriptTest() {
        // Both sets of glue are registered before the environment is made, and the chunk below
        // already relies on Modules.adsManager.
        script::AddScriptGlue(script::OpenModules);
        script::AddScriptGlue(OpenAds);
        env = std::make_unique<script::ScriptEnv>();
        Run(R"lua(
            ads = Modules.adsManager
            heard = {}
            -- Every argument a listener got, as "who:a,b,c".
            function note(who, ...)
                local parts = {}
                for k = 1, select('#', ...) do parts[k] = tostring((select(k, ...))) end
                heard[#heard + 1] = who .. ":" .. table.concat(parts, ",")
            end
            function heardText() local t = table.concat(heard, " | "); heard = {}; return t end
        )lua");
    }
    // Drops the environment before the base destructor resets the modules, so no script state is
    // left holding on to them.
    ~AdsScriptTest() override { env.reset(); }
    script::ScriptValues Run(const std::string& chunk) { return env->DoString(chunk, "test"); }
    // The expression has to yield a string, since std::get throws for another type. A call that
    // returns no value at all gives "(nothing)", which shows up readably in a failed comparison.
    std::string Text(const std::string& expression) {
        auto values = Run("return " + expression);
        return values.empty() ? "(nothing)" : std::get<std::string>(values[0]);
    }
    // Takes the first value without a check for emptiness, so the expression must yield a boolean.
    bool Bool(const std::string& expression) { return std::get<bool>(Run("return " + expression)[0]); }
    std::string ErrorOf(const std::string& chunk) {
        return slidekit::testing::ErrorText([&] { Run(chunk); });
    }
    // Looks the channel up anew on each call and throws if none was added or if the first one is
    // of another class.
    TestChannel& Channel() { return dynamic_cast<TestChannel&>(*ads->Channels().at(0)); }

    std::unique_ptr<script::ScriptEnv> env;
};

TEST_F(AdsScriptTest, AScriptAddsAChannelByNameAndHearsItsEventsWithOrWithoutAnOwner) {
    Run(R"lua(
        shop = {name = "shop"}
        function shop.OnAd(...) note("owner", ...) end
        function plain(...) note("plain", ...) end
        ads:AddEventListener(shop.OnAd, shop)
        ads:AddEventListener(shop.OnAd, shop)
        ads:AddEventListener(plain)
        ads:AddChannel("TestChannel", "app-1", {main = "u-banner"}, nil, {reward = "u-reward"})
        ads:InitAllChannel()
        ads:RequestRewardedVideo("reward")
        ads:RequestBanner("main", BannerPosition.BOTTOM, 0, 0, 640, 100)
    )lua");
    EXPECT_EQ(Channel().AppId(), "app-1");
    EXPECT_EQ(Channel().Banner("main").position, BannerPosition::BOTTOM);
    EXPECT_EQ(Channel().Banner("main").size, (IntPair{640, 100}));
    // Requesting a video isn't enough for a show; the unit must have loaded, which the test does
    // by hand on the next line.
    EXPECT_FALSE(Bool("ads:TryShowRewardedVideo('reward')"));
    Channel().Video("reward").SetLoaded(true);
    EXPECT_TRUE(Bool("ads:TryShowRewardedVideo('reward')"));

    Channel().Video("reward").Raise(AdType::RewardVideo, AdEvent::EarnedReward, "10");
    Channel().Video("reward").Raise(AdType::RewardVideo, AdEvent::FaildedToShow, std::nullopt);
    // The events are queued but not delivered yet. Reading heardText also clears the table for the
    // check after Frame.
    EXPECT_EQ(Text("heardText()"), "");
    Frame();
    // The owner is passed as the first argument, ahead of type, event, id and parameter; a
    // listener without an owner gets just those four. The table's address changes per run, so it
    // is read from the script: sub(8) drops the seven characters of "table: ". An absent parameter
    // arrives as nil. Each event shows one owner line, although shop.OnAd was added twice.
    EXPECT_EQ(Text("heardText()"),
              "owner:table: " + Text("tostring(shop):sub(8)") + ",2,6,reward,10 | plain:2,6,reward,10 | " +
                  "owner:table: " + Text("tostring(shop):sub(8)") + ",2,2,reward,nil | plain:2,2,reward,nil");
    EXPECT_TRUE(Bool("AdType.RewardVideo == 2 and AdEvent.EarnedReward == 6 and AdEvent.FaildedToShow == 2"));

    // A fresh handle of the same function and owner removes the listener.
    Run("ads:RemoveEventListener(shop.OnAd, shop); ads:RemoveEventListener(plain, shop)");
    // The plain listener was added without an owner, so removing it with shop as owner matched
    // nothing and it still hears this event. The owner's listener is gone.
    Channel().Banner("main").Raise(AdType::Banner, AdEvent::Closed, "OnBannerClosed");
    Frame();
    EXPECT_EQ(Text("heardText()"), "plain:0,3,main,OnBannerClosed");
}

TEST_F(AdsScriptTest, AListenerRaisingAnErrorIsLoggedWithItsTracebackAndTheOthersStillHear) {
    Run(R"lua(
        ads:AddChannel("TestChannel", "app", nil, {level = "u-level"}, nil)
        ads:InitAllChannel()
        ads:RequestInterstitial("level")
        ads:AddEventListener(function() error("listener bug") end)
        ads:AddEventListener(function(...) note("after", ...) end)
    )lua");
    Channel().Interstitial("level").Raise(AdType::Interstitial, AdEvent::Closed, "OnAdFullScreenContentClosed");
    Frame();
    // The failing listener was added first, so this line proves that its Lua error didn't end the
    // delivery.
    EXPECT_EQ(Text("heardText()"), "after:1,3,level,OnAdFullScreenContentClosed");
    auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("an ad event listener failed on Interstitial Closed"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"test\"]:5: listener bug"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];
}

TEST_F(AdsScriptTest, MisuseFromScriptsIsALuaErrorNamingTheArgumentOrTheClass) {
    struct Case {
        const char* chunk;
        const char* error;
    };
    // Argument numbers count the object before the colon as 1, so in AddChannel the class name is
    // 2, the app id 3 and the banner table 4. The call written with a dot passes 'level' in the
    // object's place, and its error names the method instead.
    const Case cases[] = {
        {"ads:AddChannel('AdmobChanel', 'app')", "no registered class named 'AdmobChanel'"},
        {"ads:AddChannel('NotAChannel', 'app')", "class 'NotAChannel' is not an ad channel"},
        {"ads:AddChannel('TestChannel', 'app', 'main')", "argument 4 (bannerUnitIds) must be a table"},
        {"ads:AddEventListener('OnAd')", "argument 2 (function) must be a function"},
        {"ads:AddEventListener(print, 'owner')", "argument 3 (owner) must be a table"},
        {"ads:RequestBanner('main', 'TOP', 0, 0, 0, 0)", "argument 3 (position) must be an integer"},
        {"ads:TryShowBanner()", "argument 2 (id) must be a string"},
        {"ads.TryShowInterstitial('level')", "AdsManager.TryShowInterstitial"},
        {"ads:RemoveAds()", "argument 2 (removed)"},
    };
    for (const Case& c : cases) EXPECT_NE(ErrorOf(c.chunk).find(c.error), std::string::npos) << c.chunk << " → " << ErrorOf(c.chunk);
    // A call that fails on a bad argument or class must leave nothing behind in the manager.
    EXPECT_TRUE(ads->Channels().empty());
}

TEST_F(AdsScriptTest, RemovedAdsAnswerScriptsAsTheyAnswerTheHost) {
    Run(R"lua(
        ads:AddChannel("TestChannel", "app", {main = "u-banner"}, {level = "u-level"}, {reward = "u-reward"})
        ads:InitAllChannel()
        ads:RequestBanner("main", BannerPosition.TOP, 0, 0, 0, 0)
        ads:RequestInterstitial("level")
        ads:RemoveAds(true)
    )lua");
    EXPECT_TRUE(ads->RemovedAds());
    // The interstitial has been requested but not loaded, so its true comes from the removed
    // switch.
    EXPECT_TRUE(Bool("ads:TryShowBanner('main') and ads:TryShowInterstitial('level')"));
    EXPECT_FALSE(Bool("ads:TryShowRewardedVideo('reward')"));
    Run("ads:HideBanner('main'); ads:DestroyBanner('main'); ads:RemoveAds(false)");
    // Hide and destroy were ignored while ads were removed, so the banner requested earlier still
    // exists and can be shown.
    EXPECT_TRUE(Bool("ads:TryShowBanner('main')"));
    EXPECT_FALSE(Bool("ads:TryShowInterstitial('level')")) << "no interstitial ad has loaded";
}

}  // namespace
}  // namespace slidekit::ads::testing
