// slidekit play in a window under Xvfb: the window path draws the same
// picture as the headless path, and without a display play refuses with one
// clear line. Skipped, saying why, where no X server can start.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MixedTextGame.h"
#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/RunProgram.h"
#include "support/SoundFiles.h"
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

// As XvfbRuns, and xdotool is there to drive the window's mouse and keyboard.
bool XvfbAndXdotoolRun(std::string& why) {
    if (!XvfbRuns(why)) return false;
    if (RunProgram("command -v xdotool").exitCode != 0) {
        why = "xdotool is not installed (Debian xdotool): the test drives the window's mouse and keyboard with it";
        return false;
    }
    return true;
}

// Shell lines for a session script played by hand in a window: wait (up to two
// minutes) until the log `log` (quoted) has `text`, and find the game's window as
// $wid; and the script `script` (quoted) run under an X server of its own.
std::string WaitForLog(const std::string& log, const std::string& text) {
    return "for i in $(seq 1 1200); do grep -q '" + text + "' " + log + " 2>/dev/null && break; sleep 0.1; done\n";
}
const std::string FIND_WINDOW = "wid=$(xdotool search --sync --name '^slidekit ' | head -n 1)\n";
ProgramResult RunSession(const std::string& script) {
    return RunProgram("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a sh " + script);
}

// How far two pictures of one screen differ: the pixels whose colour differs
// by more than 8 in a channel.
int DifferingPixels(const platform::RgbaImage& a, const platform::RgbaImage& b) {
    int differing = 0;
    for (size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        differing += d > 8;
    }
    return differing;
}

// The game in tmp/game at frame 40, played in a window under Xvfb and run
// headless; `error` says what failed.
struct TwoPictures {
    platform::RgbaImage window, headless;
    std::string error;
};
// `renderDriver` names the SDL renderer the window uses; empty: SDL's choice.
TwoPictures WindowAndHeadless(TempDir& tmp, const std::string& renderDriver = "") {
    const std::string game = ShellQuote((tmp / "game").string()), data = " --data-dir " + ShellQuote((tmp / "data").string());
    // The X libraries SDL loads keep a few allocations for good, which a leak
    // check would take for ours: the window run goes without it.
    auto played = RunProgram("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                             (renderDriver.empty() ? "" : "SDL_RENDER_DRIVER=" + renderDriver + " ") + "xvfb-run -a " +
                             std::string(SLIDEKIT_EXE) + " play " + game + data +
                             " --frames 40 --screenshot 40:" + ShellQuote((tmp / "window.png").string()));
    if (played.exitCode != 0) return {{}, {}, "play: " + played.err};
    auto ran = Slidekit("run " + game + data + " --frames 40 --screenshot 40:" + ShellQuote((tmp / "headless.png").string()));
    if (ran.exitCode != 0) return {{}, {}, "run: " + ran.err};
    return {platform::ReadPng((tmp / "window.png").string()), platform::ReadPng((tmp / "headless.png").string()), ""};
}

// The pictures of frame 40 of the game in `tmp`, played in a window and run headless, differ by few pixels;
// `minLit` of the headless one's pixels show red.
void ExpectTheWindowShowsTheHeadlessPicture(TempDir& tmp, int width, int height, int minLit) {
    auto [window, headless, error] = WindowAndHeadless(tmp);
    ASSERT_EQ(error, "");
    ASSERT_EQ(window.width, width);
    ASSERT_EQ(window.height, height);
    ASSERT_EQ(window.pixels.size(), headless.pixels.size());
    int lit = 0;
    for (size_t i = 0; i < window.pixels.size(); i += 4) lit += headless.pixels[i] > 0;
    const int differing = DifferingPixels(window, headless);
    EXPECT_GT(lit, minLit) << "the screen shows what it has";
    EXPECT_LE(differing * 100, width * height) << differing << " pixels differ";
}

TEST(PlayCommand, TheWindowShowsTheSamePictureAsTheHeadlessRun) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteGame(tmp);
    ExpectTheWindowShowsTheHeadlessPicture(tmp, 120, 90, 1000);
}

TEST(PlayCommand, TheWindowShowsFallbackFontsAndEmojiAsTheHeadlessRunDoes) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteMixedTextGame(tmp);
    ExpectTheWindowShowsTheHeadlessPicture(tmp, 240, 60, 200);
}

// Four pictures drawn at other sizes than their own: a 6x6 one stretched to
// 48x48, 1-texel stripes shrunk to a little under an eighth (so no sample
// point falls between two stripes by luck), a 6x6 one turned by 30 degrees, and
// a sprite from the middle of an atlas stretched 10 times, its neighbours magenta.
void WritePicturesGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [210, 80]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    auto picture = [&](const char* name, int side, bool stripes) {
        platform::RgbaImage image{side, side, {}};
        std::uint32_t state = 7;
        for (int i = 0; i < side * side; ++i) {
            state = state * 1664525u + 1013904223u;
            const auto c = static_cast<std::uint8_t>(state >> 24);
            const std::uint8_t v = i % 2 ? 255 : 0;
            if (stripes) image.pixels.insert(image.pixels.end(), {v, v, v, 255});
            else image.pixels.insert(image.pixels.end(), {c, static_cast<std::uint8_t>(255 - c), static_cast<std::uint8_t>(c * 5), 255});
        }
        const std::string path = std::string("game/resources/UI/") + name + ".png";
        tmp.Write(path, "");
        platform::WritePng((tmp / path).string(), image);
    };
    picture("small", 6, false);
    picture("stripes", 256, true);
    // A 12x12 atlas, magenta around a 4x4 middle of the small picture's colours, and the middle as a sprite.
    {
        platform::RgbaImage atlas{12, 12, {}};
        const auto& small = platform::ReadPng((tmp / "game/resources/UI/small.png").string());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool middle = x >= 4 && x < 8 && y >= 4 && y < 8;
                const std::uint8_t* c = &small.pixels[(static_cast<size_t>(y % 6) * 6 + x % 6) * 4];
                if (middle) atlas.pixels.insert(atlas.pixels.end(), {c[0], c[1], c[2], 255});
                else atlas.pixels.insert(atlas.pixels.end(), {255, 0, 255, 255});
            }
        tmp.Write("game/resources/UI/atlas.png", "");
        platform::WritePng((tmp / "game/resources/UI/atlas.png").string(), atlas);
        tmp.Write("game/resources/UI/middle.sprite", R"({"texture": "UI/atlas", "rect": [4, 4, 4, 4]})");
    }
    auto at = [](int x, int y, int side, int angle) {
        return R"("rectTransform": {"rotation": [0, 0, )" + std::to_string(angle) +
               R"(], "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [)" + std::to_string(side) + ", " +
               std::to_string(side) + R"(], "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) + "]}";
    };
    tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
      "children": [
        {"name": "Stretched", )" + at(30, 40, 48, 0) + R"(, "components": [{"kind": "Image", "sprite": "UI/small"}]},
        {"name": "Shrunk", )" + at(80, 40, 30, 0) + R"(, "components": [{"kind": "Image", "sprite": "UI/stripes"}]},
        {"name": "Turned", )" + at(128, 40, 36, 30) + R"(, "components": [{"kind": "Image", "sprite": "UI/small"}]},
        {"name": "Cut", )" + at(182, 40, 40, 0) + R"(, "components": [{"kind": "Image", "sprite": "UI/middle"}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) end)
end
)");
}

TEST(PlayCommand, TheWindowFiltersStretchedShrunkAndTurnedPicturesAsTheHeadlessRunDoes) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WritePicturesGame(tmp);
    auto [window, headless, error] = WindowAndHeadless(tmp);
    ASSERT_EQ(error, "");
    ASSERT_EQ(window.width, 210);
    ASSERT_EQ(window.pixels.size(), headless.pixels.size());
    // Each picture's part of the screen: left stretched, middle shrunk (its stripes
    // averaged to grey, never aliased into bands), right turned.
    const struct {
        const char* what;
        int x0, x1;
    } parts[] = {{"stretched", 0, 56}, {"shrunk", 62, 98}, {"turned", 104, 156}, {"atlas sprite", 158, 210}};
    for (const auto& part : parts) {
        int differing = 0, pixels = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = part.x0; x < part.x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * 210 + x) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(window.pixels[i + c]) - int(headless.pixels[i + c])));
                differing += d > 8;
                ++pixels;
            }
        EXPECT_LE(differing * 100, pixels * 2) << part.what << ": " << differing << " of " << pixels << " pixels differ";
    }
    for (int x = 68; x < 92; ++x) {
        const size_t i = (static_cast<size_t>(40) * 210 + x) * 4;
        EXPECT_NEAR(headless.pixels[i], 128, 3) << "the shrunk stripes at " << x;
    }
}

// Pixel art: a point-sampled picture of distinct texels stretched by fractions
// of a texel, its edges between pixels, reads the same texel at every pixel
// in the window as headless.
TEST(PlayCommand, TheWindowShowsAPointSampledStretchedPictureTexelForTexelAsTheHeadlessRunDoes) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    tmp.Write("game/game.json", R"({"screen": [100, 60]})");
    platform::RgbaImage pixels{5, 3, {}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pixels.pixels.insert(pixels.pixels.end(), {static_cast<std::uint8_t>(40 + 50 * x),
                                                       static_cast<std::uint8_t>(30 + 80 * y), 200, 255});
    tmp.Write("game/resources/Pixel/hero.png", "");
    platform::WritePng((tmp / "game/resources/Pixel/hero.png").string(), pixels);
    tmp.Write("game/resources/Pixel/pictures.json", R"({"filter": "point"})");
    tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
      "children": [
        {"name": "Hero", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [47.3, 29.6],
          "anchoredPosition": [33.7, 31.2]}, "components": [{"kind": "Image", "sprite": "Pixel/hero"}]},
        {"name": "Wide", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [23.5, 51.5],
          "anchoredPosition": [80.25, 29.75]}, "components": [{"kind": "Image", "sprite": "Pixel/hero"}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) end)
end
)");
    // The renderer SDL picks here (accelerated where it can), and its own software one.
    for (const std::string driver : {"", "software"}) {
        SCOPED_TRACE("renderer: " + (driver.empty() ? std::string("SDL's choice") : driver));
        auto [window, headless, error] = WindowAndHeadless(tmp, driver);
        ASSERT_EQ(error, "");
        ASSERT_EQ(window.pixels.size(), headless.pixels.size());
        int lit = 0, differing = 0;
        for (size_t i = 0; i + 3 < window.pixels.size(); i += 4) {
            lit += headless.pixels[i + 2] == 200;
            differing += window.pixels[i] != headless.pixels[i] || window.pixels[i + 1] != headless.pixels[i + 1] ||
                         window.pixels[i + 2] != headless.pixels[i + 2];
        }
        EXPECT_GT(lit, 47 * 29) << "the pictures are on the screen";
        EXPECT_EQ(differing, 0);
    }
}

// A slider across the bottom that a drag sets, and a name field at the top that
// a click selects and typing fills; says "ready" once the screen is up.
void WriteInputGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [200, 120]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
      "children": [
        {"name": "Volume", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [180, 30],
          "anchoredPosition": [100, 20]},
         "components": [{"kind": "Image", "color": [0.2, 0.2, 0.3, 1]},
                        {"kind": "Slider", "value": 0.1, "fillRect": "Fill"}],
         "children": [{"name": "Fill", "rectTransform": {},
                       "components": [{"kind": "Image", "color": [1, 0.6, 0, 1], "raycastTarget": false}]}]},
        {"name": "Name", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [180, 40],
          "anchoredPosition": [100, 95]},
         "components": [{"kind": "Image", "color": [0.1, 0.3, 0.1, 1]},
                        {"kind": "InputField", "textComponent": "Text"}],
         "children": [{"name": "Text", "rectTransform": {},
                       "components": [{"kind": "Text", "fontSize": 24, "raycastTarget": false}]}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) print("input game ready") end)
end
)");
}

TEST(PlayCommand, ARecordedSessionReplaysHeadlessToTheSamePicture) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteInputGame(tmp);
    const auto q = [&](const char* name) { return ShellQuote((tmp / name).string()); };
    const std::string frames = "420";
    // Played by "hand": a drag along the slider from 30 to 150, a click into the
    // field and two letters typed, once the game says it is ready.
    tmp.Write("session.sh", "set -u\n" + std::string(SLIDEKIT_EXE) + " play " + q("game") + " --data-dir " + q("data") +
                                " --frames " + frames + " --record " + q("session.txt") + " --log-file " + q("log.txt") +
                                " --screenshot " + frames + ":" + q("window.png") + " &\n"
                                "pid=$!\n" + WaitForLog(q("log.txt"), "input game ready") + FIND_WINDOW +
                                "xdotool mousemove --window $wid 30 100 mousedown 1; sleep 0.1\n"
                                "xdotool mousemove --window $wid 90 100; sleep 0.1\n"
                                "xdotool mousemove --window $wid 150 100; sleep 0.1; xdotool mouseup 1; sleep 0.1\n"
                                "xdotool mousemove --window $wid 100 25 click 1; sleep 0.1\n"
                                "xdotool type --delay 60 Ab\n"
                                "wait $pid\n");
    auto played = RunSession(q("session.sh"));
    ASSERT_EQ(played.exitCode, 0) << played.err << ReadFile(tmp / "log.txt");
    const std::string recorded = ReadFile(tmp / "session.txt");
    for (const char* event : {" down 30 20", " move 90 20", " up 150 20", " text A", " text b"})
        EXPECT_NE(recorded.find(event), std::string::npos) << "'" << event << "' in:\n" << recorded;

    auto replayed = Slidekit("run " + q("game") + " --data-dir " + q("data2") + " --frames " + frames + " --input " +
                             q("session.txt") + " --screenshot " + frames + ":" + q("replayed.png"));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    auto untouched = Slidekit("run " + q("game") + " --data-dir " + q("data3") + " --frames " + frames +
                              " --screenshot " + frames + ":" + q("untouched.png"));
    ASSERT_EQ(untouched.exitCode, 0) << untouched.err;
    auto window = platform::ReadPng((tmp / "window.png").string());
    auto headless = platform::ReadPng((tmp / "replayed.png").string());
    auto before = platform::ReadPng((tmp / "untouched.png").string());
    ASSERT_EQ(window.pixels.size(), headless.pixels.size());
    EXPECT_LE(DifferingPixels(window, headless) * 100, 200 * 120) << "the replay shows what the window showed";
    // The slider's fill grew by a hundred pixels or so and the field shows text:
    // the input changed the screen, so the comparison above means something.
    EXPECT_GT(DifferingPixels(before, headless), 1500) << "the session changed the screen";
}

// Two buttons wired by the naming rule and a tile with a pointer relay, each
// saying what it heard; says "board ready" once they are wired.
void WriteClickGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [200, 120]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    const auto at = [](const char* name, int x, int y, const char* kind) {
        return std::string(R"({"name": ")") + name + R"(", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0],
          "sizeDelta": [60, 40], "anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
               R"(]}, "components": [{"kind": "Image"}, {"kind": ")" + kind + R"("}]})";
    };
    tmp.Write("game/resources/UI/Board.prefab", R"({"name": "Board", "rectTransform": {"overlayRoot": true},
      "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}], "children": [)" +
                                                    at("@Play", 50, 90, "Button") + "," + at("@Quit", 150, 90, "Button") +
                                                    "," + at("@Tile", 100, 30, "EventHandler") + "]}");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
View = {}
function View:OnClick_Play() print("heard: play") end
function View:OnClick_Quit() print("heard: quit") end
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Board", function(root)
    local behaviour = root:GetComponent("LuaBehaviour")
    behaviour:BindScript(View)
    behaviour:BindSceneObject()
    behaviour:SetAllButtonEvent()
    behaviour:SetEventOnPointerUp(View.ID.Tile, function(view, x, y) print(string.format("heard: tile up at %d,%d", x, y)) end)
    print("board ready")
  end)
end
)");
}

// The handler lines of a JSON log, with their frames.
std::vector<std::string> Heard(const std::string& log) {
    std::vector<std::string> heard;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("heard: ") != std::string::npos) heard.push_back(line);
    return heard;
}

TEST(PlayCommand, AResizedWindowLaysTheScreenOutAgainInProportion) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    TempDir tmp;
    // A red square in the middle and a blue bar along the bottom, designed at 200x200.
    tmp.Write("game/game.json", R"({"screen": [200, 200]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
      "rectTransform": {"overlayRoot": true},
      "components": [{"kind": "Canvas"}, {"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                      "referenceResolution": [200, 200], "screenMatchMode": "Expand"}],
      "children": [
        {"name": "Square", "rectTransform": {"sizeDelta": [80, 80]}, "components": [{"kind": "Image", "color": [1, 0, 0, 1]}]},
        {"name": "Bar", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 20]},
         "components": [{"kind": "Image", "color": [0, 0, 1, 1]}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) print("resize game ready") end)
end
)");
    const auto q = [&](const char* name) { return ShellQuote((tmp / name).string()); };
    tmp.Write("session.sh", "set -u\n" + std::string(SLIDEKIT_EXE) + " play " + q("game") + " --data-dir " + q("data") +
                                " --frames 240 --log-file " + q("log.txt") + " --screenshot 240:" + q("wide.png") +
                                " &\npid=$!\n" + WaitForLog(q("log.txt"), "resize game ready") + FIND_WINDOW +
                                "xdotool windowsize $wid 400 200\nwait $pid\n");
    auto played = RunSession(q("session.sh"));
    ASSERT_EQ(played.exitCode, 0) << played.err << ReadFile(tmp / "log.txt");
    auto wide = platform::ReadPng((tmp / "wide.png").string());
    ASSERT_EQ(wide.width, 400) << "the window's new size is the screen's";
    ASSERT_EQ(wide.height, 200);
    // The red square stays a square in the middle; the bar stretches across the new width.
    int x0 = wide.width, x1 = -1, y0 = wide.height, y1 = -1, bar = 0;
    for (int y = 0; y < wide.height; ++y)
        for (int x = 0; x < wide.width; ++x) {
            const auto* p = &wide.pixels[(static_cast<size_t>(y) * wide.width + x) * 4];
            if (p[0] > 200 && p[2] < 50) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            bar += y >= 185 && p[2] > 200 && p[0] < 50;
        }
    EXPECT_NEAR(x1 - x0 + 1, 80, 1);
    EXPECT_NEAR(y1 - y0 + 1, 80, 1);
    EXPECT_NEAR((x0 + x1) / 2.0, 200, 1.5);
    EXPECT_GT(bar, 390 * 14) << "the bar spans the whole new width";
}

TEST(PlayCommand, RecordedClicksReplayHeadlessToTheSameHandlerCalls) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteClickGame(tmp);
    const auto q = [&](const char* name) { return ShellQuote((tmp / name).string()); };
    const std::string frames = "420";
    // Window pixels count from the top: the game's y 90 is the window's 30.
    tmp.Write("session.sh", "set -u\n" + std::string(SLIDEKIT_EXE) + " play " + q("game") + " --data-dir " + q("data") +
                                " --frames " + frames + " --record " + q("session.txt") + " --log-json " + q("log.jsonl") +
                                " &\npid=$!\n" + WaitForLog(q("log.jsonl"), "board ready") + FIND_WINDOW +
                                "xdotool mousemove --window $wid 50 30 click 1; sleep 0.2\n"
                                "xdotool mousemove --window $wid 150 30 click 1; sleep 0.2\n"
                                "xdotool mousemove --window $wid 110 95 click 1; sleep 0.2\n"
                                "xdotool mousemove --window $wid 50 30 click 1; sleep 0.1\n"
                                "wait $pid\n");
    auto played = RunSession(q("session.sh"));
    ASSERT_EQ(played.exitCode, 0) << played.err << ReadFile(tmp / "log.jsonl");
    const auto inWindow = Heard(ReadFile(tmp / "log.jsonl"));
    ASSERT_EQ(inWindow.size(), 4u) << ReadFile(tmp / "log.jsonl") << ReadFile(tmp / "session.txt");
    EXPECT_NE(inWindow[2].find("heard: tile up at 110,25"), std::string::npos) << inWindow[2];

    auto replayed = Slidekit("run " + q("game") + " --data-dir " + q("data2") + " --frames " + frames + " --input " +
                             q("session.txt") + " --log-json " + q("replayed.jsonl"));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(Heard(ReadFile(tmp / "replayed.jsonl")), inWindow) << "the same calls in the same frames";
}

// A game that loops a sawtooth on the music channel from its start: every
// sample differs from its neighbours and none is near silence, so a block
// lost, repeated or moved shows.
void WriteSoundGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [64, 48]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    std::vector<float> saw;
    for (int i = 0; i < 4801; ++i) {  // not a whole number of engine frames long
        const float v = 0.1f + 0.8f * static_cast<float>(i) / 4801.0f;
        saw.push_back(v);
        saw.push_back(-v);
    }
    std::filesystem::create_directories(tmp / "game/resources/Sound");
    WriteSound(tmp / "game/resources/Sound/saw.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, saw);
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init() Modules.audioManager:PlayAudio(0, "saw") end
)");
}

// The stereo frames of a recording that are not (near) silence.
std::vector<std::array<float, 2>> Sounding(const std::vector<float>& interleaved) {
    std::vector<std::array<float, 2>> frames;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2)
        if (std::abs(interleaved[i]) > 0.01f || std::abs(interleaved[i + 1]) > 0.01f)
            frames.push_back({interleaved[i], interleaved[i + 1]});
    return frames;
}

TEST(PlayCommand, TheSoundDevicePlaysTheMixThatAudioOutRecords) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteSoundGame(tmp);
    const auto q = [&](const char* name) { return ShellQuote((tmp / name).string()); };
    // SDL's disk driver writes what reaches the device, as 32-bit floats, in real time.
    auto played = RunProgram("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" SDL_AUDIODRIVER=disk "
                             "SDL_DISKAUDIOFILE=" + q("device.raw") + " xvfb-run -a " + std::string(SLIDEKIT_EXE) +
                             " play " + q("game") + " --data-dir " + q("data") + " --frames 90 --audio-out " + q("mix.wav") +
                             " --log-file " + q("log.txt"));
    ASSERT_EQ(played.exitCode, 0) << played.err << ReadFile(tmp / "log.txt");
    EXPECT_EQ(ReadFile(tmp / "log.txt").find("no sound"), std::string::npos) << ReadFile(tmp / "log.txt");
    const std::string raw = ReadFile(tmp / "device.raw");
    std::vector<float> device(raw.size() / sizeof(float));
    std::memcpy(device.data(), raw.data(), device.size() * sizeof(float));
    auto mix = ReadSound(tmp / "mix.wav");
    // A frame's block may be off its even share of 800 samples by up to a
    // quarter, as the device's clock and late frames ask.
    ASSERT_NEAR(static_cast<double>(mix.Frames()), 90.0 * 800.0, 90.0 * 200.0);
    // The device starts with silence until the first frames arrive (and plays
    // silence if ever starved); what sounds is the mix, all of it, in order.
    auto heard = Sounding(device), recorded = Sounding(mix.samples);
    ASSERT_GT(recorded.size(), 50u * 800u) << "the saw plays from frame 27 or so";
    ASSERT_EQ(heard.size(), recorded.size()) << "device " << device.size() / 2 << " frames, mix " << mix.Frames();
    size_t mismatched = 0, first = heard.size();
    for (size_t i = 0; i < heard.size(); ++i)
        for (int c = 0; c < 2; ++c)
            if (std::abs(heard[i][c] - recorded[i][c]) > 1.5f / 32767.0f) {  // the WAV holds 16-bit samples
                ++mismatched;
                first = std::min(first, i);
            }
    EXPECT_EQ(mismatched, 0u) << "first at sounding frame " << first;
}

TEST(PlayCommand, WithoutASoundDeviceTheGameRunsSilentWithAWarning) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteSoundGame(tmp);
    const auto q = [&](const char* name) { return ShellQuote((tmp / name).string()); };
    auto played = RunProgram("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" SDL_AUDIODRIVER=no-such-driver "
                             "xvfb-run -a " + std::string(SLIDEKIT_EXE) + " play " + q("game") + " --data-dir " + q("data") +
                             " --frames 40 --audio-out " + q("mix.wav") + " --log-file " + q("log.txt"));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(ReadFile(tmp / "log.txt").find("slidekit play: no sound: cannot start sound"), std::string::npos)
        << ReadFile(tmp / "log.txt");
    EXPECT_EQ(ReadSound(tmp / "mix.wav").Frames(), 40u * 800u) << "the headless device still records the mix";
}

TEST(PlayCommand, WatchRestartsOnAnEditAndShowsABrokenScriptUntilTheNextOne) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteGame(tmp);
    tmp.Write("game/scripts/Main.lua", "Main = {}\nfunction Main:Init() print('version one runs') end\n");
    const auto q = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    const std::string log = q("log.txt"), main = q("game/scripts/Main.lua");
    const auto waitFor = [&](const std::string& text) { return WaitForLog(log, text); };
    // Edit as a developer would while the game runs: break it, then mend it with
    // a version that shows a picture of its own and ends the game.
    tmp.Write("session.sh",
              "set -u\n" + std::string(SLIDEKIT_EXE) + " play " + q("game") + " --watch --data-dir " + q("data") +
                  " --frames 6000 --log-file " + log + " --screenshot 60:" + q("shot.png") + " &\n"
                  "pid=$!\n" + waitFor("version one runs") +
                  "printf 'Main = {\\nfunction Main:Init(\\n' > " + main + "\n" + waitFor("waiting for a change") +
                  "sleep 0.5; kill -0 $pid && echo still-running\n"
                  "cat > " + main + " <<'LUA'\n"
                  "Main = {}\n"
                  "function Main:Init()\n"
                  "  print('version two runs')\n"
                  "  Modules.resourceManager:InstantiateSceneObjectWithCallback('Screen', function(o) end)\n"
                  "  local frames = 0\n"
                  "  Modules.loopManager:AddUpdate(function() frames = frames + 1; if frames >= 45 then Application.Quit() end end)\n"
                  "end\n"
                  "LUA\n"
                  "wait $pid\n");
    auto played = RunSession(q("session.sh"));
    const std::string text = ReadFile(tmp / "log.txt");
    ASSERT_EQ(played.exitCode, 0) << played.err << text;
    EXPECT_NE(played.out.find("still-running"), std::string::npos) << "a broken script does not end the player\n" << text;
    const size_t one = text.find("version one runs"), restart = text.find("scripts/Main.lua changed: restarting"),
                 broken = text.find("slidekit play: error in"), two = text.find("version two runs");
    ASSERT_NE(one, std::string::npos) << text;
    ASSERT_NE(restart, std::string::npos) << text;
    ASSERT_NE(broken, std::string::npos) << text;
    ASSERT_NE(two, std::string::npos) << text;
    EXPECT_LT(one, restart);
    EXPECT_LT(restart, broken);
    EXPECT_LT(broken, two);
    EXPECT_NE(text.find("Main.lua changed: restarting", broken), std::string::npos) << "the mend restarts too\n" << text;
    // Version two's screen: the orange box of the game's template is on it.
    auto shot = platform::ReadPng((tmp / "shot.png").string());
    ASSERT_EQ(shot.width, 120);
    const auto* box = &shot.pixels[(static_cast<size_t>(90 - 60) * 120 + 30) * 4];
    EXPECT_GT(box[0], 200) << "red";
    EXPECT_LT(box[2], 60) << "blue";
}

// A game whose only screen fails in its template callback, which the run
// survives with an error line; its tear-down says so.
void WriteBrokenScreenGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [120, 90]})");
    tmp.Write("game/resources/UI/Broken.prefab", R"({"name": "Broken", "components": [{"kind": "Imgae"}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Broken", function(o) end)
end
function Main:OnTearDown() print("game: torn down") end
)");
}

// The error a running game logged shows over the window, tabs and all, where
// the screen would otherwise stay black; screenshots keep the game's own picture.
TEST(PlayCommand, AnErrorLoggedWhileTheGameRunsShowsOverTheWindow) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    if (RunProgram("command -v import").exitCode != 0) GTEST_SKIP() << "ImageMagick's import is not installed";
    TempDir tmp;
    WriteBrokenScreenGame(tmp);
    const auto q = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    tmp.Write("session.sh", "set -u\n" + std::string(SLIDEKIT_EXE) + " play " + q("game") + " --watch --data-dir " +
                                q("data") + " --frames 6000 --log-file " + q("log.txt") + " --screenshot 40:" +
                                q("shot.png") + " &\n"
                                "pid=$!\n" + WaitForLog(q("log.txt"), "unknown component kind") + FIND_WINDOW +
                                // The panel shows once the logged error reaches a drawn frame: look
                                // again until it does, as a busy machine may take a while.
                                "for i in $(seq 1 80); do sleep 0.25; import -window $wid " + q("window.png") +
                                "; [ \"$(convert " + q("window.png") + " -format '%[pixel:p{1,88}]' info:)\" = 'srgb(46,10,10)' ] && break; done\n"
                                "kill -INT $pid; wait $pid\n");
    auto played = RunSession(q("session.sh"));
    ASSERT_EQ(played.exitCode, 130) << played.err << ReadFile(tmp / "log.txt");
    auto window = platform::ReadPng((tmp / "window.png").string());
    ASSERT_EQ(window.width, 120) << played.err;
    ASSERT_EQ(window.height, 90);
    const auto panel = [&](const platform::RgbaImage& image, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width; ++x) {
                const auto* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                count += p[0] == 46 && p[1] == 10 && p[2] == 10;
            }
        return count;
    };
    // The lower third is the panel, its letters light on it; above, the game's black screen.
    EXPECT_GT(panel(window, 60, 90), 120 * 30 / 2);
    EXPECT_LT(panel(window, 60, 90), 120 * 30) << "the error's text is on it";
    EXPECT_EQ(panel(window, 0, 59), 0);
    EXPECT_EQ(panel(platform::ReadPng((tmp / "shot.png").string()), 0, 90), 0) << "the screenshot is the game's";
}

// Another client destroying the window, or the X server going away, ends the
// game as its close button does: the tear-down runs and the recording is whole.
TEST(PlayCommand, AWindowThatLosesItsDisplayEndsAsIfClosed) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    const struct {
        const char* what;
        const char* lose;  // shell lines run once the game is up; $wid is its window, $xpid the server
        const char* warning;
    } cases[] = {
        {"window destroyed", "xdotool windowclose $wid\n", "the window was destroyed"},
        {"X server gone", "kill $xpid\n", "the X server closed the connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        WriteBrokenScreenGame(tmp);
        const auto q = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
        // A server of the test's own, so that it can be ended.
        tmp.Write("session.sh", "set -u\nXvfb -displayfd 3 -nolisten tcp 3>" + q("display") + " >/dev/null 2>&1 &\nxpid=$!\n"
                                "for i in $(seq 1 600); do [ -s " + q("display") + " ] && break; sleep 0.1; done\n"
                                "export DISPLAY=:$(cat " + q("display") + ")\n"
                                "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + SLIDEKIT_EXE +
                                " play " + q("game") + " --data-dir " + q("data") + " --frames 6000 --log-file " +
                                q("log.txt") + " --audio-out " + q("sound.wav") + " >" + q("out.txt") + " 2>&1 &\n"
                                "pid=$!\n" + WaitForLog(q("log.txt"), "unknown component kind") + FIND_WINDOW + "sleep 0.3\n" +
                                c.lose + "wait $pid; echo \"exit $?\"\nkill $xpid 2>/dev/null; wait $xpid 2>/dev/null; true\n");
        auto played = RunProgram("sh " + q("session.sh"));
        const std::string log = ReadFile(tmp / "log.txt");
        EXPECT_NE(played.out.find("exit 0"), std::string::npos) << played.out << played.err << ReadFile(tmp / "out.txt");
        EXPECT_NE(log.find("the window's display went away (" + std::string(c.warning) + "): closing"),
                  std::string::npos) << log;
        EXPECT_NE(log.find("game: torn down"), std::string::npos) << log;
        SF_INFO info{};
        SNDFILE* sound = sf_open((tmp / "sound.wav").c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
        EXPECT_GT(info.frames, 0);
        EXPECT_EQ(static_cast<std::uintmax_t>(info.frames) * 4 + 44, std::filesystem::file_size(tmp / "sound.wav"));
        sf_close(sound);
    }
}

TEST(PlayCommand, AClickOnTheCloseButtonClosesTheOpenAdAsTheNetworkWould) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    TempDir tmp;
    WriteGame(tmp);
    // An interstitial that only the player closes, shown as soon as it loaded;
    // the game ends when it hears the close.
    tmp.Write("ads.json", R"({"units": {"u-inter": {"latencyFrames": 5, "closeFrames": null}}})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(object) end)
  local ads = Modules.adsManager
  ads:AddEventListener(function(adType, event, id, param)
    print("ad event " .. adType .. " " .. event)
    if adType == AdType.Interstitial and event == AdEvent.Closed then Application.Quit() end
  end)
  ads:AddChannel("AdmobChannel", "app", nil, {level = "u-inter"}, nil)
  ads:InitAllChannel()
  local frames, shown = 0, false
  Modules.loopManager:AddUpdate(function()
    frames = frames + 1
    if frames == 3 then ads:RequestInterstitial("level") end
    if frames > 3 and not shown then shown = ads:TryShowInterstitial("level") end
  end)
end
)");
    const auto q = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    const std::string log = q("log.txt");
    const std::string common = " --data-dir " + q("data") + " --ads-sim " + q("ads.json");
    tmp.Write("session.sh", "set -u\n" + std::string(SLIDEKIT_EXE) + " play " + q("game") + common +
                                " --frames 3000 --log-file " + log + " --sdk-log " + q("sdk.jsonl") +
                                " --screenshot 60:" + q("window.png") + " &\n"
                                "pid=$!\n" + WaitForLog(log, "ad event 1 1") + "sleep 0.5\n" + FIND_WINDOW +
                                "xdotool mousemove --window $wid 60 45 click 1; sleep 0.3\n"  // on the ad, not its button
                                "xdotool mousemove --window $wid 108 12 click 1\n"  // the 120 x 90 screen's close button

                                "wait $pid\n");
    auto played = RunSession(q("session.sh"));
    const std::string text = ReadFile(tmp / "log.txt"), sdk = ReadFile(tmp / "sdk.jsonl");
    ASSERT_EQ(played.exitCode, 0) << played.err << text;
    const size_t opened = text.find("ad event 1 1"), closedAt = text.find("ad event 1 3");
    ASSERT_NE(opened, std::string::npos) << text;
    ASSERT_NE(closedAt, std::string::npos) << "the close button closed the ad\n" << text;
    EXPECT_LT(opened, closedAt);
    EXPECT_EQ(text.find("ad event 1 3", closedAt + 1), std::string::npos) << "closed once";
    EXPECT_NE(sdk.find(R"("call":"interstitial.closed","unit":"u-inter")"), std::string::npos) << sdk;
    EXPECT_NE(sdk.find(R"("call":"interstitial.inputSwallowed","unit":"u-inter","args":{"input":"down")"), std::string::npos)
        << "the click on the ad went to the ad\n" << sdk;
    // The ad was open at frame 60, yet the window's screenshot is the game's
    // picture alone, as a headless run shows it.
    auto ran = Slidekit("run " + q("game") + common + " --frames 60 --screenshot 60:" + q("headless.png"));
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    auto window = platform::ReadPng((tmp / "window.png").string());
    auto headless = platform::ReadPng((tmp / "headless.png").string());
    ASSERT_EQ(window.pixels.size(), headless.pixels.size());
    EXPECT_LE(DifferingPixels(window, headless) * 100, 120 * 90);
}

// The sample game in a half-size window: a real mouse click on its Play
// button, in window pixels, fills the meter as a tap of the headless timeline does.
TEST(PlayCommand, AMouseClickInTheWindowPressesTheSamplesButton) {
    std::string why;
    if (!XvfbAndXdotoolRun(why)) GTEST_SKIP() << why;
    TempDir tmp;
    const auto q = [&](const std::string& name) { return ShellQuote((tmp / name).string()); };
    const std::string frames = "900";
    tmp.Write("session.sh", "set -u\n" + std::string(SLIDEKIT_EXE) + " play examples/showcase --scale 0.5 --data-dir " +
                                q("data") + " --frames " + frames + " --log-file " + q("log.txt") + " --screenshot " +
                                frames + ":" + q("window.png") + " &\n"
                                "pid=$!\n" + WaitForLog(q("log.txt"), "is on the screen") + FIND_WINDOW +
                                // The button's middle, (180, 70) from the screen's bottom-left, at half size.
                                "xdotool mousemove --window $wid 90 285 click 1\n"
                                "wait $pid\n");
    auto played = RunSession(q("session.sh"));
    ASSERT_EQ(played.exitCode, 0) << played.err << ReadFile(tmp / "log.txt");
    auto shot = platform::ReadPng((tmp / "window.png").string());
    ASSERT_EQ(shot.width, 360);
    ASSERT_EQ(shot.height, 640);
    // The meter's top-left corner lies outside its fill of 0.3 until the button fills it.
    const auto* corner = &shot.pixels[(static_cast<size_t>(460) * 360 + 40) * 4];
    EXPECT_EQ((std::array<int, 3>{corner[0], corner[1], corner[2]}), (std::array<int, 3>{77, 204, 255}))
        << "the meter is full: the click pressed the button";
}

TEST(PlayCommand, WithoutADisplayPlayRefusesWithOneLine) {
    TempDir tmp;
    WriteGame(tmp);
    auto r = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(SLIDEKIT_EXE) + " play " +
                        ShellQuote((tmp / "game").string()) + " --frames 5 --data-dir " + ShellQuote((tmp / "data").string()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("slidekit play: error in creation: cannot open a window: no display"), std::string::npos) << r.err;
}

// Headless runs stop at a frame limit; a window plays on until it is closed or
// the game quits: here the game quits itself past that limit, at a high frame rate.
TEST(PlayCommand, WithoutAFrameCountTheWindowPlaysUntilTheGameQuits) {
    std::string why;
    if (!XvfbRuns(why)) GTEST_SKIP() << why;
    TempDir tmp;
    tmp.Write("game/game.json", R"({"screen": [40, 30]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    tmp.Write("game/scripts/Main.lua", R"(Main = {frame = 0}
function Main:Init() end
function Main:OnUpdate()
  self.frame = self.frame + 1
  if self.frame == 700 then print("game: quits in frame 700 of play") Application.Quit() end
end
)");
    auto played = RunProgram("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" xvfb-run -a " +
                             std::string(SLIDEKIT_EXE) + " play " + ShellQuote((tmp / "game").string()) +
                             " --fps 1000 --data-dir " + ShellQuote((tmp / "data").string()));
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.out.find("game: quits in frame 700 of play"), std::string::npos) << played.out;
}

}  // namespace
}  // namespace slidekit::testing
