// A game's script reaches the ads module in a real run of the program.
#include <gtest/gtest.h>

#include <fstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

const std::string EXE = SLIDEKIT_EXE;

TEST(AdsRun, AGameScriptUsesTheAdsModuleAndAnUnknownChannelClassIsItsError) {
    TempDir dir;
    const auto game = dir / "game";
    ASSERT_EQ(RunProgram(EXE + " new " + ShellQuote(game.string())).exitCode, 0);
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
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ads before removal: false false"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ads removed: true true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("unknown channel: false no registered class named 'NoSuchChannel'"), std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace slidekit::testing
