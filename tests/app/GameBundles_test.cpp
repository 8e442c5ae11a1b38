// A game whose content comes in asset bundles, packed and run by the slidekit program.
#include <gtest/gtest.h>

#include <filesystem>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

namespace fs = std::filesystem;

// Loads one text asset and prints it with the bundles it depends on, joined by commas. Both the
// success and the failure callback of Initialize end in a quit, so a broken loader shows up as a
// "bundles: failed" line rather than as silence. The asset name "Assets/Text/greeting.txt" stands
// for the file Text/greeting.txt inside the folder of the bundle "text".
const char* MAIN = R"(
Main = {}
function Main:Init()
    loader = AssetLoader.New()
    loader:Initialize(function()
        loader:LoadAsync("Assets/Text/greeting.txt", "TextAsset", function(a)
            local deps = table.concat(loader:GetAllDependencies("Assets/Text/greeting.txt"), ",")
            print("bundles: " .. tostring(a.text) .. " from " .. deps)
            Application.Quit()
        end)
    end, function(err) print("bundles: failed " .. err) Application.Quit() end)
end
)";

TEST(GameBundles, APackedGameLoadsFromItsBundlesAndAnUpdateInTheDataFolderWins) {
    TempDir tmp;
    // Writes a game with two bundles, "text" and "common", where only the greeting differs between
    // calls. A failed ASSERT in here leaves the lambda, not the test, which then goes on to the
    // pack.
    auto writeGame = [&](const std::string& folder, const std::string& greeting) {
        // A new game brings its seed databases; its script is replaced.
        auto made = Slidekit("new " + ShellQuote((tmp / folder).string()));
        ASSERT_EQ(made.exitCode, 0) << made.err;
        tmp.Write(folder + "/scripts/Main.lua", MAIN);
        // Makes "text" depend on "common"; this is where the "from common" in the expected output
        // comes from.
        tmp.Write(folder + "/bundles.json", R"({"dependencies": {"text": ["common"]}})");
        tmp.Write(folder + "/bundles/text/Text/greeting.txt", greeting);
        tmp.Write(folder + "/bundles/common/Text/shared.txt", "shared");
    };
    writeGame("src", "hello");
    auto pack = Slidekit("pack " + ShellQuote((tmp / "src").string()) + " " + ShellQuote((tmp / "game").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_NE(pack.out.find("2 bundles"), std::string::npos) << pack.out;
    EXPECT_TRUE(fs::exists(tmp / "game/StreamingAssets/AssetBundles/Linux/Linux"));

    // Each call plays the first packed game with the same data folder, so the only change between
    // the two calls is what the test puts into that folder.
    auto run = [&] {
        auto r = Slidekit("run " + ShellQuote((tmp / "game").string()) + " --frames 40 --data-dir " +
                          ShellQuote((tmp / "data").string()));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    EXPECT_NE(run().find("bundles: hello from common"), std::string::npos);

    // An update of one bundle, placed in the writable folder, is what the next run loads.
    writeGame("src2", "updated");
    // The second game is packed only to get a new "text" bundle; it is never run itself.
    auto second = Slidekit("pack " + ShellQuote((tmp / "src2").string()) + " " + ShellQuote((tmp / "game2").string()));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    fs::create_directories(tmp / "data/AssetBundles/Linux");
    // The path below the data folder has to be the one the bundle has below StreamingAssets.
    // Without options copy_file throws if the target exists, so this also relies on the first run
    // leaving no such file there.
    fs::copy_file(tmp / "game2/StreamingAssets/AssetBundles/Linux/text", tmp / "data/AssetBundles/Linux/text");
    // Only "text" was copied. The dependency "common" still has to be found although the data
    // folder was given no copy of it.
    EXPECT_NE(run().find("bundles: updated from common"), std::string::npos);
}

// The limits of game.json reach the run: an entry over the game's own entry
// limit fails its asset with an error naming it, and the game goes on.
TEST(GameBundles, TheGamesLimitsBoundWhatItsBundlesInflate) {
    TempDir tmp;
    auto made = Slidekit("new " + ShellQuote((tmp / "src").string()));
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The small asset is asked for inside the callback of the big one. Its line can therefore only
    // appear if the failed load still called back and left the loader working.
    tmp.Write("src/scripts/Main.lua", R"(
Main = {}
function Main:Init()
    loader = AssetLoader.New()
    loader:Initialize(function()
        loader:LoadAsync("Assets/Text/big.txt", "TextAsset", function(a)
            print("big: " .. tostring(a.text) .. " / " .. tostring(a.error))
            loader:LoadAsync("Assets/Text/small.txt", "TextAsset", function(b)
                print("small: " .. tostring(b.text))
                Application.Quit()
            end)
        end)
    end, function(err) print("bundles: failed " .. err) Application.Quit() end)
end
)");
    // The bound is on the inflated size: 5000 equal letters pack into very little, yet 5000 is
    // over the 4096 set below.
    tmp.Write("src/bundles/big/Text/big.txt", std::string(5000, 'b'));
    tmp.Write("src/bundles/small/Text/small.txt", "small");
    const std::string settings = ReadFile(tmp / "src/game.json");
    // Cuts the settings at their last closing brace and adds the limits and a new brace. The
    // leading comma needs at least one member before it, which the settings made by "new" provide.
    tmp.Write("src/game.json", settings.substr(0, settings.rfind('}')) + R"(, "limits": {"bundleEntryBytes": 4096}})");
    // This time the source folder is run directly, without packing it first.
    auto r = Slidekit("run " + ShellQuote((tmp / "src").string()) + " --frames 40 --data-dir " +
                      ShellQuote((tmp / "data").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The text is nil and the error follows the slash; the next check looks for the wording of
    // that error.
    EXPECT_NE(r.out.find("big: nil / "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("entry 'Assets/Text/big.txt' inflates to 5000 bytes, over the limit of 4096 bytes per entry"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_NE(r.out.find("small: small"), std::string::npos) << r.out;

    // The JSON value put behind "limits" and a part of the message that must refuse it: a zero, a
    // number over the range, a string, an unknown name and a value that is no object.
    struct Case {
        const char* limits;
        const char* mentions;
    } refused[] = {
        {R"({"bundleEntryBytes": 0})", R"("limits"."bundleEntryBytes" must be a whole number from 1)"},
        {R"({"webAssetStallSeconds": 100000})", "from 1 to 86400"},
        {R"({"bundleBytes": "1 GiB"})", "\"bundleBytes\" must be a whole number"},
        {R"({"entryBytes": 5})", R"("limits" has no member "entryBytes")"},
        {"[1]", R"("limits" must be an object)"},
    };
    for (const auto& c : refused) {
        // Built from the untouched settings each time, so that the cases do not pile up in the
        // file.
        tmp.Write("src/game.json", settings.substr(0, settings.rfind('}')) + ", \"limits\": " + c.limits + "}");
        auto p = Slidekit("pack " + ShellQuote((tmp / "src").string()) + " " + ShellQuote((tmp / "out").string()));
        EXPECT_EQ(p.exitCode, 1) << c.limits;
        EXPECT_NE(p.err.find(c.mentions), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("game.json"), std::string::npos) << p.err;
    }
}

}  // namespace
}  // namespace slidekit::testing
