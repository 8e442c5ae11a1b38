// The UI helpers as a game uses them: a game folder whose script and templates
// use the flip-book, the weighted pick with a seeded run, the colour texts, the
// safe area and the 3D placement, checked through the log and screenshots.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/PngBytes.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// Each test gets its own temporary game folder. The constructor writes what the tests share, and
// Run adds the one file that differs, the main script, before it starts the program.
class UIHelpersGame : public ::testing::Test {
protected:
    UIHelpersGame() {
        // A screen of 100 by 100 keeps the numbers below easy to follow: the centre is at 50, 50
        // and one canvas unit is a hundredth of the height.
        tmp.Write("game/game.json", R"({"screen": [100, 100]})");
        tmp.Write("game/streaming/userData.db", "");
        tmp.Write("game/streaming/levelsData.db", "");
        // Pure opaque red and green can be told apart by comparing a screenshot's pixel exactly,
        // with no tolerance.
        tmp.Write("game/resources/UI/red.png", PngBytes(4, 4, {255, 0, 0, 255}));
        tmp.Write("game/resources/UI/green.png", PngBytes(4, 4, {0, 255, 0, 255}));
        // @Book is anchored from 0, 0 to 1, 1 and so fills the screen, which lets the flip-book
        // test read its picture at the centre pixel. @Cameras is an empty parent under which the
        // placement test creates its camera and card.
        tmp.Write("game/resources/UI/Screen.prefab", R"({"name": "Screen",
          "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}],
          "children": [
            {"name": "@Book", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
             "components": [{"kind": "Image"},
               {"kind": "FrameAnimation", "spriteList": ["UI/red", "UI/green"], "intervals": 0.1}]},
            {"name": "@Cameras"}
          ]})");
        // The root's name has no @, yet the placement script reaches it as t.ID.Card after
        // binding.
        tmp.Write("game/resources/UI/Card.prefab", R"({"name": "Card", "rectTransform": {},
          "components": [{"kind": "LuaBehaviour"}]})");
        // An orthographic size is half the visible height, so this camera sees 10 world units,
        // against 100 canvas units on the screen.
        tmp.Write("game/resources/UI/MainCamera.prefab", R"({"name": "MainCamera",
          "components": [{"kind": "Camera", "main": true, "orthographicSize": 5}]})");
    }

    // Every call overwrites Main.lua but keeps the same data folder, so later runs in one test see
    // what earlier ones saved there. The extra options are appended as they are: the caller must
    // quote any path in them.
    ProgramResult Run(const std::string& main, const std::string& extra = "") {
        tmp.Write("game/scripts/Main.lua", main);
        return Slidekit("run " + ShellQuote((tmp / "game").string()) + " --data-dir " +
                        ShellQuote((tmp / "data").string()) + " " + extra);
    }

    TempDir tmp;
};

// What the scripts below start with: `check` prints ok or FAILED, and
// `withScreen(body)` makes the screen and calls body(behaviour, ids).
const std::string PRELUDE = R"(Main = {}
View = {}
local function check(name, ok, detail) print((ok and "ok " or "FAILED ") .. name .. (detail and (" " .. tostring(detail)) or "")) end
local function withScreen(body)
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Screen", function(screen)
    local b = screen:GetComponent("LuaBehaviour")
    b:BindScript(View)
    b:BindSceneObject()
    body(b, View.ID)
  end)
end
)";

// The 40 picks are joined without a separator. As every key is a single digit, the text has one
// character for each pick, and a pick that hits no key shows as 0.
const char* PICKS = R"(Main = {}
function Main:Init()
  local picks = {}
  for i = 1, 40 do picks[i] = MathfUtility.GetProbability({[1] = 30, [2] = 60, [3] = 0}) end
  print("picks " .. table.concat(picks, ""))
end
)";

// Gives an empty text when the run printed no picks, so a caller must check the length before it
// compares two results.
std::string Picks(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("picks ([0-9]+)")) ? m[1].str() : "";
}

TEST_F(UIHelpersGame, ASeedReplaysTheRandomPicksAndAnUnseededRunLogsItsSeed) {
    auto first = Run(PICKS, "--frames 30 --seed 7");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string picks = Picks(first.out);
    // Without this check two runs that printed nothing would count as equal below.
    ASSERT_EQ(picks.size(), 40u) << first.out;
    EXPECT_EQ(first.out.find("random seed"), std::string::npos) << "a given seed is not logged";
    // Weights 30 and 60 leave rolls 90-99 to no key; a zero weight is never picked.
    EXPECT_EQ(picks.find('3'), std::string::npos) << picks;
    // All three outcomes have to turn up: 1, 2 and 0 for no key. A roll hits no key one time in
    // ten, so 40 picks miss it with a chance of 0.9^40, about 1.5 percent. The fixed seed makes
    // the result the same on every run, but a change to the random generator may call for another
    // seed.
    for (char c : std::string("120")) EXPECT_NE(picks.find(c), std::string::npos) << c << " in " << picks;
    EXPECT_EQ(Picks(Run(PICKS, "--frames 30 --seed 7").out), picks);
    EXPECT_NE(Picks(Run(PICKS, "--frames 30 --seed 8").out), picks);

    auto unseeded = Run(PICKS, "--frames 30");
    ASSERT_EQ(unseeded.exitCode, 0) << unseeded.err;
    std::smatch m;
    // The \1 in the pattern repeats the first number, so the --seed hint must name the very seed
    // that was logged.
    ASSERT_TRUE(std::regex_search(unseeded.out, m, std::regex(R"(random seed (\d+) \(--seed \1 replays)")))
        << unseeded.out;
    // Searching from one character past the first match finds a second mention if there is one.
    EXPECT_EQ(unseeded.out.find("random seed", m.position(0) + 1), std::string::npos) << "logged once";
    // The logged number has to be enough to repeat a run that nobody seeded.
    EXPECT_EQ(Picks(Run(PICKS, "--frames 30 --seed " + m[1].str()).out), Picks(unseeded.out));

    // A negative seed must stop the run with an error that names the option, instead of being
    // turned into some other number.
    auto bad = Run(PICKS, "--frames 30 --seed -1");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.err.find("--seed"), std::string::npos) << bad.err;
}

TEST_F(UIHelpersGame, ColourTextsRoundTripAndBadOnesAreErrors) {
    // Hex 80 is 128, so the alpha is 128 / 255, about 0.502. The other way, 0.5 * 255 = 127.5 is
    // rounded up to 128 and written as 80. The round trip passes all four results of HexToColor
    // straight on as arguments and gets capitals back. The bad texts are one that is too short and
    // two of the right length with a character that is no hex digit. The messages are searched as
    // plain text, because their brackets would otherwise act as pattern characters.
    auto r = Run(PRELUDE + R"(function Main:Init()
  local r, g, b, a = MathfUtility.HexToColor("FF000080")
  check("hex to colour", r == 1 and g == 0 and b == 0 and math.abs(a - 128 / 255) < 1e-6, a)
  r, g, b, a = MathfUtility.HexToColor(nil)
  check("nil is opaque black", r == 0 and g == 0 and b == 0 and a == 1)
  check("colour to hex", MathfUtility.ColorToHex(1, 0.5, 0, 1) == "FF8000FF")
  check("round trip", MathfUtility.ColorToHex(MathfUtility.HexToColor("12aBcDeF")) == "12ABCDEF")
  for _, bad in ipairs({"FF0000", "#FF00000", "GG000000"}) do
    local ok, err = pcall(MathfUtility.HexToColor, bad)
    check("bad text " .. bad, not ok and err:find("HexToColor: '" .. bad .. "'", 1, true) ~= nil, err)
  end
  local ok, err = pcall(MathfUtility.ColorToHex, "red", 0, 0, 1)
  check("argument error", not ok and err:find("ColorToHex: argument 1 (r) must be a number, got string", 1, true) ~= nil, err)
  ok, err = pcall(MathfUtility.GetProbability, 5)
  check("weights must be a table", not ok and err:find("argument 1 (comRandoms) must be a table", 1, true) ~= nil, err)
  ok, err = pcall(MathfUtility.GetProbability, {[1 << 40] = 100})
  check("a key past 32 bits", not ok and err:find("key 1099511627776 does not fit", 1, true) ~= nil, err)
  check("a huge weight", MathfUtility.GetProbability({[4] = 1 << 40}) == 4)
end
)", "--frames 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A failed check only prints a line and does not change the exit code, so the output has to be
    // searched for it.
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    // A script that stopped halfway would print no FAILED line either, so each check must also be
    // seen to have passed.
    for (const char* line : {"ok hex to colour", "ok nil is opaque black", "ok colour to hex", "ok round trip",
                             "ok bad text FF0000", "ok bad text #FF00000", "ok bad text GG000000",
                             "ok argument error", "ok weights must be a table", "ok a key past 32 bits",
                             "ok a huge weight"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(UIHelpersGame, TheSafeAreaIsTheOneTheRunGives) {
    // Get returns several values, which the table constructor collects so they can be printed in
    // one line. They are floats, hence the .0 in the expected texts.
    const char* script = R"(Main = {}
function Main:Init()
  print("safe area " .. table.concat({GetSafeArea.Get()}, ","))
end
)";
    // With no option given, the safe area is the whole 100 by 100 screen.
    auto whole = Run(script, "--frames 30");
    EXPECT_NE(whole.out.find("safe area 0.0,0.0,100.0,100.0"), std::string::npos) << whole.out << whole.err;
    auto notched = Run(script, "--frames 30 --safe-area 0,10,100,80");
    EXPECT_NE(notched.out.find("safe area 0.0,10.0,100.0,80.0"), std::string::npos) << notched.out << notched.err;
}

TEST_F(UIHelpersGame, AScriptPlacesABehavioursObjectOverARectangle) {
    // Sizes and offsets are multiplied by k: a width of 20 gives scale 2, and the offset 10, 20
    // gives 1, 2. The expected depth is the distance less half the scale: 10 - 2 / 2 = 9 for the
    // small card and 10 - 4 / 2 = 8 for the large one. Screen positions count from the corner, so
    // 10, 20 becomes (10 - 50) * 0.1 = -4 and (20 - 50) * 0.1 = -3. The results are compared
    // within 1e-4, as they are computed in floating point.
    auto r = Run(PRELUDE + R"(function Main:Init() withScreen(function(b, ID)
    b:CreateSceneObjectSync(ID.Cameras, "MainCamera")
    local card = b:CreateSceneObjectSync(ID.Cameras, "Card")
    local t = {}
    card:BindScript(t)
    card:BindSceneObject()
    local function at(name, ex, ey, ez, es)
      local x, y, z = card:GetPosition(t.ID.Card)
      local sx, sy, sz = card:GetScale(t.ID.Card)
      local near = function(p, q) return math.abs(p - q) < 1e-4 end
      check(name, near(x, ex) and near(y, ey) and near(z, ez) and near(sx, es) and near(sy, es) and near(sz, es),
            x .. "," .. y .. "," .. z .. " scale " .. sx)
    end
    -- 100 canvas units are the camera's 10 world units: k = 0.1
    UI3DUtility.Set3DPosition(card, 0, 0, 20, 20, 10)
    at("centre", 0, 0, 9, 2)
    UI3DUtility.Set3DPosition(card, 10, 20, 40, 40, 10)
    at("off centre", 1, 2, 8, 4)
    UI3DUtility.Set3DPositionWithScreenPosition(card, 10, 20, 20, 20, 10)
    at("from the corner", -4, -3, 9, 2)
    local ok, err = pcall(UI3DUtility.Set3DPosition, card, 0, 0, 20, 20, 1.5)
    check("whole distance", not ok and err:find("argument 6 (distance) must be an integer", 1, true) ~= nil, err)
end) end
)",
                 "--frames 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    for (const char* line : {"ok centre", "ok off centre", "ok from the corner", "ok whole distance"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(UIHelpersGame, AFlipBookInATemplateChangesItsPictureEveryTenthOfASecond) {
    // The run ends on the frame of the last screenshot, so extending the range below means raising
    // this number too.
    std::string args = "--frames 70";
    for (int frame = 26; frame <= 70; ++frame)
        args += " --screenshot " + std::to_string(frame) + ":" + ShellQuote((tmp / (std::to_string(frame) + ".png")).string());
    // The script only makes the screen and does nothing else, so any change of picture comes from
    // the template's own FrameAnimation.
    auto r = Run(PRELUDE + "function Main:Init() withScreen(function() end) end\n", args);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string colours;  // one letter a frame: r, g or ? for anything else
    for (int frame = 26; frame <= 70; ++frame) {
        auto image = platform::ReadPng((tmp / (std::to_string(frame) + ".png")).string());
        // The centre pixel at four bytes a pixel: in an image 100 wide it starts at byte (50 * 100
        // + 50) * 4 = 20200.
        const auto* p = &image.pixels[(50 * static_cast<size_t>(image.width) + 50) * 4];
        colours += p[0] == 255 && p[1] == 0 ? 'r' : p[0] == 0 && p[1] == 255 ? 'g' : '?';
    }
    // Other colours are allowed only before the first red frame. From there on every frame must
    // show one of the two pictures, with no gap at a change.
    std::size_t start = colours.find('r');
    ASSERT_NE(start, std::string::npos) << colours;
    EXPECT_EQ(colours.find('?', start), std::string::npos) << colours;
    // After the first picture, each one stays six frames (seven when the frames' lengths fall short of 0.1 s).
    std::vector<int> runs;
    // Splits the letters into runs of equal ones. The last run is left out, because the
    // screenshots may end in the middle of it: "rrrrrrggggggrr" gives 6 and 6.
    for (std::size_t i = start; i < colours.size();) {
        std::size_t j = colours.find_first_not_of(colours[i], i);
        if (j == std::string::npos) break;
        runs.push_back(static_cast<int>(j - i));
        i = j;
    }
    // Makes sure the loop below has enough runs to check: a book that stopped turning would give
    // few or none.
    ASSERT_GE(runs.size(), 5u) << colours;
    // Starts at the second run, since the first picture may stay for a different time.
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_TRUE(runs[i] == 6 || runs[i] == 7) << colours;
}

}  // namespace
}  // namespace slidekit::testing
