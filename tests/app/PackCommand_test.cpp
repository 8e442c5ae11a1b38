// The content pipeline, as a developer meets it on the command line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

namespace fs = std::filesystem;

// The game's own lines ("demo: ..."), in order.
std::vector<std::string> GameLines(const std::string& out, const std::string& prefix) {
    // Returns an empty vector when no line matches, which a caller can test with empty(). The
    // prefix is dropped from no line, so lines compare and read as they were printed.
    std::vector<std::string> lines;
    std::istringstream in(out);
    // rfind with start position 0 can match only at the very start, so a line that holds the
    // prefix further in is left out.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}


// Both runs last 60 frames and print to stdout; the source run is the reference, and the packed
// run must reproduce its "demo:" lines.
TEST(PackCommand, APackedDemoRunsTheSameGameAsItsSourceFolder) {
    TempDir tmp;
    // Fresh writable data for each run, so both start from the seed databases.
    auto fromSource = Slidekit("run examples/demo --frames 60 --data-dir " + ShellQuote((tmp / "data1").string()));
    ASSERT_EQ(fromSource.exitCode, 0) << fromSource.err;
    auto pack = Slidekit("pack examples/demo " + ShellQuote((tmp / "out").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    auto fromPacked = Slidekit("run " + ShellQuote((tmp / "out").string()) + " --frames 60 --data-dir " +
                               ShellQuote((tmp / "data2").string()));
    ASSERT_EQ(fromPacked.exitCode, 0) << fromPacked.err;

    auto lines = GameLines(fromSource.out, "demo:");
    // Three is the least that the checks below need: the name line, the line about the list of
    // levels and the tear-down line are all distinct.
    EXPECT_GE(lines.size(), 3u) << fromSource.out;
    // Count, order and text must all match, so the checks made below on the source run's lines
    // hold for the packed run too.
    EXPECT_EQ(lines, GameLines(fromPacked.out, "demo:"));
    EXPECT_EQ(lines.front(), "demo: com.slidekit.demo 0.1.0");
    EXPECT_EQ(lines.back(), "demo: OnTearDown");
    // The list's template bound the script's table, and the seed database gave the levels.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "demo: list of 60 levels from level 1"), lines.end())
        << fromSource.out;

    // The packed folder holds no readable script and no key.
    EXPECT_TRUE(fs::exists(tmp / "out/Resources/GameSetting/AssetsNameMapping.asset"));
    // The expected file name is fixed text: a change in how pack names its scripts fails here,
    // even if pack and run still agree with each other.
    EXPECT_TRUE(fs::exists(tmp / "out/Resources/Scripts/8g1eOitI2QQg3L+d+rjZpA==.txt"));  // module "Main"
    for (const auto& entry : fs::recursive_directory_iterator(tmp / "out"))
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadFile(entry.path()).find("function Main"), std::string::npos) << entry.path();
            EXPECT_EQ(ReadFile(entry.path()).find("ZHVuZWxpZ2h0c3BhcnJvdw"), std::string::npos) << entry.path();
        }
}

// Each table entry becomes a game folder named after the case, so names must differ or files of
// one case would end up in another.
TEST(PackCommand, PackingErrorsNameTheFileAtFault) {
    TempDir tmp;
    struct Case {
        std::string name;
        // Path within the game folder, then the file's text.
        std::vector<std::pair<std::string, std::string>> files;
        // A part of stderr that must appear. In "duplicate", icon.png in a/ and icon.txt in b/
        // clash although folder and extension differ, and the one in b/ is to be named. The
        // "broken template" text contains the case's own name, so the two change together.
        std::string mentions;
    } cases[] = {
        {"no main", {{"scripts/Other.lua", "x = 1"}}, "Main.lua"},
        {"duplicate", {{"scripts/Main.lua", ""}, {"resources/a/icon.png", "1"}, {"resources/b/icon.txt", "2"}},
         "resources/b/icon.txt"},
        {"bad settings", {{"scripts/Main.lua", ""}, {"game.json", "{ nope"}}, "game.json"},
        {"fallbacks not a list", {{"scripts/Main.lua", ""}, {"game.json", R"({"fontFallbacks": "Fonts"})"}},
         "\"fontFallbacks\" must be a list of font asset names"},
        {"fallback no font", {{"scripts/Main.lua", ""}, {"resources/Art/Extra.png", "1"}, {"game.json", R"({"fontFallbacks": ["Extra"]})"}},
         "\"fontFallbacks\" names 'Extra', which is no .ttf, .otf or .ttc file in resources/"},
        {"fallback unknown", {{"scripts/Main.lua", ""}, {"game.json", R"({"fontFallbacks": ["Nowhere"]})"}},
         "names 'Nowhere'"},
        {"tile patterns not a flag", {{"scripts/Main.lua", ""}, {"game.json", R"({"prepareTilePatterns": "yes"})"}},
         "\"prepareTilePatterns\" must be true or false"},
        // Templates and sprite descriptions are read: a broken one fails the pack, not a later run.
        {"broken template", {{"scripts/Main.lua", ""}, {"resources/UI/Typo.prefab", R"({"name": "Typo", "components": [{"kind": "Imgae"}]})"}},
         "broken template/resources/UI/Typo.prefab': 'Typo'.components[0]: unknown component kind 'Imgae'"},
        {"broken sprite", {{"scripts/Main.lua", ""}, {"resources/UI/panel.sprite", R"({"texture": "UI/none"})"}},
         "resource 'UI/panel.sprite': sprite: texture 'UI/none' is not a picture of the store"},
    };
    for (const auto& c : cases) {
        fs::path src = tmp / c.name;
        // Written before the case's files, so that a case with its own game.json replaces this
        // valid default; the other way round, "bad settings" would lose its broken text.
        tmp.Write(c.name + "/game.json", "{}");
        for (const auto& [path, text] : c.files) tmp.Write(c.name + "/" + path, text);
        auto r = Slidekit("pack " + ShellQuote(src.string()) + " " + ShellQuote((tmp / (c.name + "-out")).string()));
        // Exactly 1, not just non-zero: a crash must not pass for a reported error.
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.name << ": " << r.err;
    }

    // A broken template reads as `tree` says.
    auto tree = Slidekit("tree " + ShellQuote((tmp / "broken template").string()) + " UI/Typo");
    auto pack = Slidekit("pack " + ShellQuote((tmp / "broken template").string()) + " " + ShellQuote((tmp / "bt-out").string()));
    // Must stop the test on failure, as the next check cuts these 15 characters off and substr
    // throws if the text is shorter.
    ASSERT_EQ(tree.err.rfind("slidekit tree: ", 0), 0u) << tree.err;
    EXPECT_EQ(pack.err, "slidekit pack: " + tree.err.substr(std::string("slidekit tree: ").size()));
    EXPECT_FALSE(fs::exists(tmp / "bt-out")) << "nothing is written for a broken source";

    // An unreadable script.
    tmp.Write("locked/game.json", "{}");
    // A valid main script, so that Secret.lua is the only thing left to complain about.
    tmp.Write("locked/scripts/Main.lua", "Main = {}");
    auto locked = tmp.Write("locked/scripts/Secret.lua", "x = 1");
    chmod(locked.c_str(), 0);
    // Tries the open itself instead of asking for the user: where it succeeds despite mode 0, pack
    // could read the script too and there is no error to expect.
    if (!std::ifstream(locked)) {  // root reads anything
        auto r = Slidekit("pack " + ShellQuote((tmp / "locked").string()) + " " + ShellQuote((tmp / "l-out").string()));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Secret.lua"), std::string::npos) << r.err;
    }
    // Reached on both paths, since the checks above are EXPECTs and do not return early.
    chmod(locked.c_str(), 0644);

    // A link to nothing cannot be read either, not even by root.
    for (const std::string folder : {"scripts", "resources"}) {
        std::string name = "dangling-" + folder;
        tmp.Write(name + "/game.json", "{}");
        tmp.Write(name + "/scripts/Main.lua", "Main = {}");
        // The scripts folder exists already from Main.lua and is left alone; resources does not,
        // and create_symlink makes no parent folders.
        fs::create_directories(tmp / name / folder);
        fs::create_symlink(tmp / "nothing-here", tmp / name / folder / "Gone.lua");
        auto r = Slidekit("pack " + ShellQuote((tmp / name).string()) + " " + ShellQuote((tmp / (name + "-out")).string()));
        EXPECT_EQ(r.exitCode, 1) << folder;
        EXPECT_NE(r.err.find(folder + "/Gone.lua"), std::string::npos) << r.err;
    }

    // A folder that is not a packed game is never overwritten.
    tmp.Write("precious/notes.txt", "keep me");
    // The demo packs without error elsewhere in these tests, so the failure here comes from the
    // destination.
    auto r = Slidekit("pack examples/demo " + ShellQuote((tmp / "precious").string()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadFile(tmp / "precious/notes.txt"), "keep me");
}

TEST(PackCommand, AGamePackedWithItsOwnKeyRunsOnlyWithThatKey) {
    TempDir tmp;
    std::string out = ShellQuote((tmp / "out").string());
    // The key has spaces, hence the shell quotes. Without a packed folder the runs below would
    // prove nothing, so this one is an ASSERT.
    ASSERT_EQ(Slidekit("pack examples/demo " + out + " --key 'my own key'").exitCode, 0);
    std::string data = " --data-dir " + ShellQuote((tmp / "data").string());
    auto withKey = Slidekit("run " + out + " --frames 30 --key 'my own key'" + data);
    EXPECT_EQ(withKey.exitCode, 0) << withKey.err;
    // The longer prefix picks out the demo's first line only, which shows that its script really
    // ran and not just that the exit code was 0.
    EXPECT_FALSE(GameLines(withKey.out, "demo: com.slidekit.demo").empty());
    auto without = Slidekit("run " + out + " --frames 30" + data);
    EXPECT_EQ(without.exitCode, 1);
    // This run was not given the key, so its text in either stream would have come from what the
    // earlier commands left on disk.
    EXPECT_EQ(without.out.find("my own key"), std::string::npos);
    EXPECT_EQ(without.err.find("my own key"), std::string::npos);
}

}  // namespace
}  // namespace slidekit::testing
