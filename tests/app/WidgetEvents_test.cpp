// A game wired the way the docs show, run by slidekit run and driven by an
// --input timeline: buttons by the naming rule with a click sound for all,
// a tile with a pointer relay, drop-down options from string pairs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Slidekit.h"
#include "platform/render/PngFile.h"
#include "support/RunProgram.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// A file that cannot be opened reads as an empty text, so a log that was not written shows up as a
// failed count in the test.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a JSON-lines file that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break still counts.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos) lines.push_back(line);
        // This may step one past the end of the text, which ends the loop. A text that ends in a
        // line break therefore gives no empty line at the end.
        start = end + 1;
    }
    return lines;
}

// Takes y upwards from the bottom, as the game's positions do, while the image stores its top row
// first: in a picture 400 high, y = 100 is row 299. The point must lie inside the image. Alpha is
// left out.
glm::ivec3 At(const platform::RgbaImage& image, int x, int y) {
    const auto* p = &image.pixels[(static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// 400 x 400: buttons @Play at (100, 300) and @Close(Clone) at (300, 300), the
// relay tile @Tile at (100, 100), the drop-down @Level at (300, 100) whose
// caption picture sits at (250, 100).
void WriteBoardGame(TempDir& tmp) {
    tmp.Write("game/game.json", R"({"screen": [400, 400]})");
    tmp.Write("game/streaming/userData.db", "");
    tmp.Write("game/streaming/levelsData.db", "");
    std::filesystem::create_directories(tmp / "game/resources/Sound");
    // 2400 samples at 48000 a second make a click of 0.05 s.
    WriteSound(tmp / "game/resources/Sound/click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
               Constant(2400, 1, 0.5f));
    std::filesystem::create_directories(tmp / "game/resources/UI");
    // Copied from the examples by a relative path, so the tests need the same working folder as
    // the ones that open examples/demo. The target folder has to exist before the copy.
    std::filesystem::copy_file("examples/showcase/resources/UI/tile.png", tmp / "game/resources/UI/tile.png");
    // Builds the JSON of one child. Both anchors are at the bottom left corner, so the position
    // counts from there, in the coordinates the input timeline uses. The size of 160 by 60 makes
    // @Play cover x from 20 to 180 and y from 270 to 330. The last argument must be complete JSON
    // members, since it is pasted in before the closing brace.
    const auto at = [](const char* name, int x, int y, const std::string& more) {
        return std::string(R"({"name": ")") + name +
               R"(", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [160, 60], "anchoredPosition": [)" +
               std::to_string(x) + ", " + std::to_string(y) + "]}, " + more + "}";
    };
    // The drop-down finds its caption parts by the names of its children. Icon sits 50 left of the
    // middle at 300, which gives x = 250, and Label is moved right so that the two do not overlap.
    tmp.Write("game/resources/UI/Board.prefab",
              R"({"name": "Board", "rectTransform": {"overlayRoot": true},
                  "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}], "children": [)" +
                  at("@Play", 100, 300, R"("components": [{"kind": "Image"}, {"kind": "Button"}])") + "," +
                  at("@Close(Clone)", 300, 300, R"("components": [{"kind": "Image"}, {"kind": "Button"}])") + "," +
                  at("@Tile", 100, 100, R"("components": [{"kind": "Image"}, {"kind": "EventHandler"}])") + "," +
                  at("@Level", 300, 100, R"("components": [{"kind": "Image", "color": [0.2, 0.2, 0.2, 1]},
                       {"kind": "Dropdown", "captionText": "Label", "captionImage": "Icon"}],
                     "children": [
                       {"name": "Icon", "rectTransform": {"sizeDelta": [40, 40], "anchoredPosition": [-50, 0]},
                        "components": [{"kind": "Image", "raycastTarget": false}]},
                       {"name": "Label", "rectTransform": {"sizeDelta": [80, 60], "anchoredPosition": [30, 0]},
                        "components": [{"kind": "Text", "raycastTarget": false}]}])") +
                  "]}");
    // The handler for @Close(Clone) is OnClick_Close: neither the @ nor the (Clone) is part of the
    // name. The frames variable counts the script's own updates, not the frames of the run. Its
    // 20th update has to fall between the screenshots at 40 and 55, so that the first shows Easy
    // and the second Hard. The pcall keeps the error of the unmapped name from ending the update,
    // and its text is printed for the test to find.
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
View = {}
function View:OnClick_Play(...) print("handler: play " .. tostring(self == View) .. " " .. select('#', ...)) end
-- Clears its own button while it fires: the sound of this click still plays, none after.
function View:OnClick_Close()
  print("handler: close")
  behaviour:ClearButtonEvent(View.ID.Close)
end
local frames = 0
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Board", function(root)
    behaviour = root:GetComponent("LuaBehaviour")
    behaviour:BindScript(View)
    behaviour:BindSceneObject()
    behaviour:SetAllButtonEvent()
    behaviour:SetAllButtonAudio(3, "click")
    behaviour:SetButtonAudio(View.ID.Play, 4, "click")
    behaviour:SetEventOnPointerClick(View.ID.Tile, function(view, x, y, tile)
      print(string.format("tap %s at %d,%d %s", tile.name, x, y, tostring(view == View)))
    end)
    behaviour:SetDropdownOptions(View.ID.Level, {Easy = "tile"})
    print("board ready")
  end)
end
function Main:OnUpdate()
  frames = frames + 1
  if frames == 20 then
    -- "click" is a sound, not a picture: the option shows its text alone.
    behaviour:SetDropdownOptions(View.ID.Level, {Hard = "click"})
    local ok, err = pcall(behaviour.SetDropdownOptions, behaviour, View.ID.Level, {Lost = "no-such-name"})
    print("unmapped: " .. tostring(ok) .. " " .. tostring(err))
  end
end
)");
}

TEST(WidgetEvents, AGameWiredByNamesHearsItsClicksAndPlaysItsClickSound) {
    TempDir tmp;
    WriteBoardGame(tmp);
    // Each line is a frame, an action and a position, and each tap goes down and up within one
    // frame. The last one, at 200, 200, lies in the gap between the objects, which end at 180 and
    // start again at 220.
    tmp.Write("taps.txt",
              "# Play, Close twice, the tile, and a press beside everything\n"
              "35 down 100 300\n35 up 100 300\n"
              "38 down 300 300\n38 up 300 300\n"
              "41 down 300 300\n41 up 300 300\n"
              "44 down 110 95\n44 up 110 95\n"
              "47 down 200 200\n47 up 200 200\n");
    const auto q = [&](const char* name) { return ShellQuote((tmp / name).string()); };
    auto r = Slidekit("run " + q("game") + " --data-dir " + q("data") + " --frames 55 --input " + q("taps.txt") +
                      " --log-json " + q("log.jsonl") + " --audio-log " + q("audio.jsonl") + " --screenshot 40:" +
                      q("easy.png") + " --screenshot 55:" + q("hard.png"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadAll(tmp / "log.jsonl"), audio = ReadAll(tmp / "audio.jsonl");
    ASSERT_EQ(LinesWith(log, "board ready").size(), 1u) << log;

    // Whole log lines are compared, frame number included, so a handler must run in the very frame
    // of its tap. "true 0" says that the handler got View as self and no further arguments.
    const std::vector<std::string> heard = {
        R"({"frame":35,"level":"info","message":"handler: play true 0"})",
        R"({"frame":38,"level":"info","message":"handler: close"})",
        R"({"frame":44,"level":"info","message":"tap @Tile at 110,95 true"})",
    };
    for (const auto& line : heard) EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    EXPECT_EQ(LinesWith(log, "handler: ").size(), 2u) << "the cleared button says nothing at frame 41";
    EXPECT_EQ(LinesWith(log, "tap ").size(), 1u);

    // Channel 3 has the sound set for all buttons. Of the five taps only Play and the first Close
    // may sound there: the second Close was cleared, the tile is no button, and the last tap hits
    // nothing.
    const auto clicks = LinesWith(audio, R"("event":"play","channel":3,"clip":"click")");
    ASSERT_EQ(clicks.size(), 2u) << audio;
    // The first click's sound waits a frame for its clip to load; the clip is cached after.
    EXPECT_EQ(clicks[0].rfind(R"({"frame":36,)", 0), 0u) << clicks[0];
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // how the line begins.
    EXPECT_EQ(clicks[1].rfind(R"({"frame":38,)", 0), 0u) << "the click that cleared its button still sounds";

    // A button's own sound comes on top of the common one: Play is heard on channels 3 and 4 in
    // the same frame.
    const auto ownSound = LinesWith(audio, R"("event":"play","channel":4,"clip":"click")");
    ASSERT_EQ(ownSound.size(), 1u) << "Play's own sound, on its channel" << audio;
    EXPECT_EQ(ownSound[0].rfind(R"({"frame":36,)", 0), 0u) << ownSound[0];

    // The two bad names behave differently. One that is not in the mapping raises an error in the
    // script, so pcall returns false. One that is mapped but is no picture only logs an error, and
    // the option is still set.
    EXPECT_EQ(LinesWith(log, "unmapped: false ").size(), 1u) << log;
    EXPECT_NE(log.find("no-such-name"), std::string::npos) << "the error names the asset";
    const auto errors = LinesWith(log, R"("level":"error")");
    // Exactly one, because the caught error is printed by the script as an ordinary message.
    ASSERT_EQ(errors.size(), 1u) << log;
    EXPECT_NE(errors[0].find("sprite 'click' not found (object '@Level')"), std::string::npos) << errors[0];

    auto easy = platform::ReadPng((tmp / "easy.png").string());
    auto hard = platform::ReadPng((tmp / "hard.png").string());
    // The drop-down's own colour: 0.2 * 255 = 51. Seeing it at the icon's place means that no
    // caption picture is drawn over it.
    const glm::ivec3 dropdown(51, 51, 51);
    EXPECT_NE(At(easy, 250, 100), dropdown) << "the caption shows the option's picture";
    EXPECT_EQ(At(hard, 250, 100), dropdown) << "an option whose picture does not load shows none";
    // Counts the pixels that differ around the label. The area starts at x = 300, well to the
    // right of the icon, which ends at 270, so the vanished picture adds nothing to the count.
    int label = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 300; x < 380; ++x) label += At(easy, x, y) != At(hard, x, y);
    EXPECT_GT(label, 20) << "the caption's text changed from Easy to Hard";
}

}  // namespace
}  // namespace slidekit::testing
