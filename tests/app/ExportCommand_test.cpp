// slidekit export web, without a browser: what the page is given (the browser
// tests in tests/web load it in Chromium).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

namespace fs = std::filesystem;

// A stand-in for the built runtime: the export only copies its three files.
fs::path FakeRuntime(const TempDir& dir) {
    // Each file holds its own name as content, which is enough because the export is only checked
    // for the files being there.
    for (const char* name : {"index.html", "slidekit.js", "slidekit.wasm"}) dir.Write(std::string("runtime/") + name, name);
    return dir / "runtime";
}

TEST(ExportCommand, ThePageListsEveryFileOfThePackedGameWithItsSizeAndTheDefaultFont) {
    TempDir dir;
    const fs::path out = dir / "page";
    // The showcase is named by a relative path, so the working folder must be the one that holds
    // examples.
    auto r = Slidekit("export web examples/showcase " + out.string() + " --runtime " + FakeRuntime(dir).string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("exported slidekit showcase 0.1.0 for the browser"), std::string::npos) << r.out;
    for (const char* name : {"index.html", "slidekit.js", "slidekit.wasm"}) EXPECT_TRUE(fs::is_regular_file(out / name));

    // From here the test reads game.json as the page would: first the game's settings, then the
    // list of files with the address, path and size of each.
    nlohmann::json game = nlohmann::json::parse(std::ifstream(out / "game.json"));
    EXPECT_EQ(game["identifier"], "com.slidekit.showcase");
    EXPECT_EQ(game["screen"], nlohmann::json({360, 640}));
    EXPECT_FALSE(game.contains("scriptKey"));  // the showcase keeps the built-in key
    std::set<std::string> listed;
    for (const auto& f : game["files"]) {
        const std::string url = f["url"], path = f["path"];
        // The path is the unescaped name, so this is what can be compared with the names on disk
        // further down.
        listed.insert(path);
        // Escaped for an address ("+" and "=" of the encrypted script names), read back unescaped.
        EXPECT_EQ(url.find_first_of("+= "), std::string::npos) << url;
        // Finds the file on disk behind a listed path. "/game/x" is out/game/x; its leading slash
        // is cut because joining an absolute path would discard the page folder. Anything else is
        // taken as a font and looked up by file name alone:
        // "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" is out/fonts/wqy-microhei.ttc.
        const fs::path served = path.rfind("/game/", 0) == 0 ? out / path.substr(1) : out / "fonts" / fs::path(path).filename();
        ASSERT_TRUE(fs::is_regular_file(served)) << path;
        EXPECT_EQ(f["size"].get<std::uintmax_t>(), fs::file_size(served)) << path;
    }
    // The loop above shows that each listed file exists. This is the other direction: each file on
    // disk under game has to be listed.
    std::set<std::string> packed;
    // Rebuilds the listed form from the disk: out/game/StreamingAssets/userData.db becomes
    // "/game/StreamingAssets/userData.db". The generic form keeps forward slashes on any platform.
    for (const auto& entry : fs::recursive_directory_iterator(out / "game"))
        if (entry.is_regular_file()) packed.insert("/" + entry.path().lexically_relative(out).generic_string());
    for (const auto& path : packed) EXPECT_TRUE(listed.contains(path)) << path << " is not listed";
    EXPECT_TRUE(listed.contains("/game/StreamingAssets/userData.db"));
    // The font is listed under its system path, although the page serves it from its own fonts
    // folder.
    EXPECT_TRUE(listed.contains("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"));
}

TEST(ExportCommand, MissingInputIsAUsageErrorThatSaysWhatToDo) {
    TempDir dir;
    const std::string runtime = FakeRuntime(dir).string();
    // The arguments after "export web" and a part of the error they must give. Each case has one
    // thing wrong: the first has a real game but no runtime, the second a runtime but no game.
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"examples/showcase " + (dir / "a").string() + " --runtime " + (dir / "none").string(),
         "build it with bash scripts/build-web.sh"},
        {(dir / "no-game").string() + " " + (dir / "b").string() + " --runtime " + runtime, "no game folder"},
    };
    for (const auto& c : cases) {
        auto r = Slidekit("export web " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A target other than web is refused with the same exit code, here with an existing game.
    EXPECT_EQ(Slidekit("export android examples/showcase " + (dir / "c").string()).exitCode, 2);
}

}  // namespace
}  // namespace slidekit::testing
