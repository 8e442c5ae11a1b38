// The frames of start-up as a game meets them: when Main:Init runs, when a screen
// it asks for arrives, and the first frame whose input that screen hears. The
// numbers are the ones docs/engine-host.md gives.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

TEST(StartUpFrames, InitRunsInFrame25AndItsScreenHearsInputFromFrame27) {
    TempDir tmp;
    tmp.Write("game/game.json", R"({"screen": [200, 200]})");
    // One button over the whole screen, made the way games make their first screen.
    tmp.Write("game/resources/UI/Board.prefab",
              R"({"name": "Board", "rectTransform": {"overlayRoot": true},
                  "components": [{"kind": "Canvas"}, {"kind": "LuaBehaviour"}],
                  "children": [{"name": "@Play", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
                                "components": [{"kind": "Image"}, {"kind": "Button"}]}]})");
    tmp.Write("game/scripts/Main.lua", R"(Main = {}
View = {}
function View:OnClick_Play() print("click") end
local updated = false
function Main:Init()
  print("init")
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Board", function(root)
    local b = root:GetComponent("LuaBehaviour")
    b:BindScript(View)
    b:BindSceneObject()
    b:SetAllButtonEvent()
    print("screen")
  end)
end
function Main:OnUpdate()
  if not updated then print("update") end
  updated = true
end
)");
    std::string taps;
    for (int frame = 1; frame <= 30; ++frame)
        taps += std::to_string(frame) + " down 100 100\n" + std::to_string(frame) + " up 100 100\n";
    tmp.Write("taps.txt", taps);
    auto r = Slidekit("run " + ShellQuote((tmp / "game").string()) + " --data-dir " + ShellQuote((tmp / "data").string()) +
                      " --frames 30 --input " + ShellQuote((tmp / "taps.txt").string()) + " --log-json " +
                      ShellQuote((tmp / "log.jsonl").string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::map<std::string, std::vector<int>> frames;  // message -> the frames it was logged in
    std::ifstream log(tmp / "log.jsonl");
    for (std::string line; std::getline(log, line);) {
        auto record = nlohmann::json::parse(line);
        frames[record["message"].get<std::string>()].push_back(record["frame"].get<int>());
    }
    EXPECT_EQ(frames["<color=blue>LoadModule=>ResourcesManager</color>"], std::vector<int>{1});
    EXPECT_EQ(frames["<color=blue>InitModule=>ResourcesManager</color>"], std::vector<int>{13});
    EXPECT_EQ(frames["init"], std::vector<int>{25});
    EXPECT_EQ(frames["<color=blue>------------------InitModulesComplete-----------------</color>"], std::vector<int>{26});
    // The template loads asynchronously: it arrives in the next frame, after that
    // frame's input was handled.
    EXPECT_EQ(frames["screen"], std::vector<int>{26});
    EXPECT_EQ(frames["update"], std::vector<int>{27});
    EXPECT_EQ(frames["click"], (std::vector<int>{27, 28, 29, 30}));
}

}  // namespace
}  // namespace slidekit::testing
