// slidekit play in a window under Xvfb: the window path draws the same
// picture as the headless path, and without a display play refuses with one
// clear line. Skipped, saying why, where no X server can start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// A screen with an image, a rotated image and a text that shows from frame 26 or so.
void WriteGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [120, 90]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
      "children": [
        {"name": "Box", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [40, 30],
          "anchoredPosition": [30, 60]}, "components": [{"kind": "Image", "color": [1, 0.5, 0, 1]}]},
        {"name": "Turned", "rectTransform": {"rotation": [0, 0, 30], "anchorMin": [0, 0], "anchorMax": [0, 0],
          "sizeDelta": [30, 20], "anchoredPosition": [85, 30]},
          "components": [{"kind": "Image", "color": [0.2, 0.6, 1, 0.7]}]},
        {"name": "Label", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [110, 24],
          "anchoredPosition": [60, 15]}, "components": [{"kind": "Text", "text": "Play 开始", "fontSize": 16}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) end)
end
)");
}

bool XvfbRuns(std::string& why) {
    if (RunProgram("command -v xvfb-run").exitCode != 0) {
        why = "xvfb-run is not installed (Debian xvfb): the window test needs an X server";
        return false;
    }
    auto probe = RunProgram("xvfb-run -a true");
    if (probe.exitCode != 0) {
        why = "no X server could start under xvfb-run: " + probe.err;
        return false;
    }
    return true;
}

TEST(PlayCommand, TheWindowShowsTheSamePictureAsTheHeadlessRun) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteGame(tmp);
    const std::string game = ShellQuote((tmp / "game").string()), data = " --data-dir " + ShellQuote((tmp / "data").string());
    // The X libraries SDL loads keep a few allocations for good, which a leak
    // check would take for ours: the window run goes without it.
    auto played = RunProgram("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a " +
                             std::string(SLIDEKIT_EXE) + " play " + game + data +
                             " --frames 40 --screenshot 40:" + ShellQuote((tmp / "window.png").string()));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    auto ran = Slidekit("run " + game + data + " --frames 40 --screenshot 40:" + ShellQuote((tmp / "headless.png").string()));
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    auto window = platform::ReadPng((tmp / "window.png").string());
    auto headless = platform::ReadPng((tmp / "headless.png").string());
    ASSERT_EQ(window.width, 120);
    ASSERT_EQ(window.height, 90);
    ASSERT_EQ(window.pixels.size(), headless.pixels.size());
    int differing = 0, lit = 0;
    for (size_t i = 0; i < window.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(window.pixels[i + c]) - int(headless.pixels[i + c])));
        differing += d > 8;
        lit += headless.pixels[i] > 0;
    }
    EXPECT_GT(lit, 1000) << "the screen shows its images";
    EXPECT_LE(differing * 100, 120 * 90) << differing << " pixels differ";
}

TEST(PlayCommand, WithoutADisplayPlayRefusesWithOneLine) {
    TempDir tmp;
    WriteGame(tmp);
    auto r = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(SLIDEKIT_EXE) + " play " +
                        ShellQuote((tmp / "game").string()) + " --frames 5 --data-dir " + ShellQuote((tmp / "data").string()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("slidekit play: error in creation: cannot open a window: no display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace slidekit::testing
