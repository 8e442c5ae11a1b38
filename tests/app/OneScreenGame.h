#pragma once
// A test game folder with one screen, and its main script.
#include <gtest/gtest.h>

#include <string>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {

// A game source folder "game" in a temporary folder: a screen of width x
// height and empty seed databases; the test adds its templates under
// game/resources/ and runs a main script with Run.
class OneScreenGame : public ::testing::Test {
protected:
    OneScreenGame(int width, int height) {
        tmp.Write("game/game.json", "{\"screen\": [" + std::to_string(width) + ", " + std::to_string(height) + "]}");
        tmp.Write("game/streaming/userData.db", "");
        tmp.Write("game/streaming/levelsData.db", "");
    }

    ProgramResult Run(const std::string& main, const std::string& extra = "") {
        tmp.Write("game/scripts/Main.lua", main);
        return Slidekit("run " + ShellQuote((tmp / "game").string()) + " --data-dir " +
                        ShellQuote((tmp / "data").string()) + " " + extra);
    }
    std::string Shot(const std::string& name) { return ShellQuote((tmp / name).string()); }

    TempDir tmp;
};

// The main script of a one-screen test game: Init copies the template `screen`
// into the scene, binds `View` to its behaviour `b`, indexes it (its ids in the
// local `ID`) and runs `body` there; `rest` follows the Init. `check(name, ok,
// detail)` prints "ok <name>" or "FAILED <name> <detail>".
inline std::string WithScreen(const std::string& screen, const std::string& body, const std::string& rest = "") {
    return R"(Main = {}
View = {}
local function check(name, ok, detail) print((ok and "ok " or "FAILED ") .. name .. (detail and (" " .. detail) or "")) end
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback(")" +
           screen + R"(", function(screen)
    b = screen:GetComponent("LuaBehaviour")
    b:BindScript(View)
    b:BindSceneObject()
    local ID = View.ID
)" + body + R"(
  end)
end
)" + rest;
}

}  // namespace slidekit::testing
