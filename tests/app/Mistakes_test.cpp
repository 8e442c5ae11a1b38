// Mistakes a game developer makes, run as a game: each must be reported where it
// was made, in the developer's own terms.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Slidekit.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// A source folder of the given files (below the game folder) beside its data folder.
struct MistakeGame {
    explicit MistakeGame(const std::map<std::string, std::string>& files) {
        tmp.Write("game/game.json", "{}");
        tmp.Write("game/streaming/userData.db", "");
        tmp.Write("game/streaming/levelsData.db", "");
        for (const auto& [path, text] : files) tmp.Write("game/" + path, text);
    }
    ProgramResult Run(const std::string& args = "--frames 40") const {
        return Slidekit("run " + ShellQuote((tmp / "game").string()) + " --data-dir " +
                        ShellQuote((tmp / "data").string()) + " " + args);
    }
    TempDir tmp;
};

TEST(Mistakes, ScriptErrorsNameTheSourceFileAndLineAndTracebacksOnlyTheGamesFrames) {
    const std::string board = "local Board = {}\nfunction Board.Check(cells)\n  return cells.count > 0\nend\nreturn Board\n";
    struct Case {
        std::string name;
        std::map<std::string, std::string> files;
        std::vector<std::string> mentions;
        int exitCode = 1;
    } cases[] = {
        {"error in a module below scripts/",
         {{"scripts/Main.lua", "Main = {}\nlocal Board = require 'game.Board'\nfunction Main:Init()\n"
                               "  Board.Check(nil)\nend\n"},
          {"scripts/game/Board.lua", board}},
         {"scripts/game/Board.lua:3: attempt to index a nil value", "stack traceback:\n\tscripts/game/Board.lua:3: ",
          "\n\tscripts/Main.lua:4: in function"}},
        {"syntax error in a module",
         {{"scripts/Main.lua", "require 'game.Board'\nMain = {}\nfunction Main:Init() end\n"},
          {"scripts/game/Board.lua", "local x = = 1\n"}},
         {"scripts/game/Board.lua:1: unexpected symbol"}},
        {"require of a missing module",
         {{"scripts/Main.lua", "Main = {}\n\nlocal Cell = require 'game.Cel'\nfunction Main:Init() end\n"}},
         {"scripts/Main.lua:3: module 'game.Cel' not found: no file 'scripts/game/Cel.lua'"}},
        // Templates are made in callbacks, whose errors are logged and leave the run going.
        {"misspelt template name, synchronous",
         {{"scripts/Main.lua", R"(Main = {}
function Main:Init()
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Menu", function(menu)
    local b, view = menu:GetComponent("LuaBehaviour"), {}
    b:BindScript(view)
    b:BindSceneObject()
    b:CreateSceneObjectSync(view.ID.Slot, "Puzle")
  end)
end
)"},
          {"resources/UI/Puzzle.prefab", R"({"name": "Puzzle"})"},
          {"resources/UI/Puzzles.prefab", R"({"name": "Puzzles"})"},
          {"resources/UI/Menu.prefab", R"({"name": "Menu", "components": [{"kind": "LuaBehaviour"}], "children": [{"name": "@Slot"}]})"}},
         {"scripts/Main.lua:7: ", "no asset named 'Puzle' in the name mapping (closest: 'Puzzle', 'Puzzles')"},
         0},
        {"misspelt template name, asynchronous",
         {{"scripts/Main.lua", "Main = {}\nfunction Main:Init()\n\n  Modules.resourceManager:"
                               "InstantiateSceneObjectWithCallback('puzzle', print)\nend\n"},
          {"resources/UI/Puzzle.prefab", R"({"name": "Puzzle"})"}},
         {"Unhandled asynchronous error: scripts/Main.lua:4: no asset named 'puzzle' in the name mapping "
          "(closest: 'Puzzle')"},
         0},
    };
    for (const auto& c : cases) {
        MistakeGame game(c.files);
        auto r = game.Run();
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err;
        const std::string all = r.out + r.err;
        for (const auto& m : c.mentions) EXPECT_NE(all.find(m), std::string::npos) << c.name << ": " << all;
        // Neither the module name as chunk nor the engine's own frames.
        EXPECT_FALSE(std::regex_search(all, std::regex(R"(\[C\]|\[string "chunk"\]|(Main|game\.Board):[0-9])")))
            << c.name << ": " << all;
    }
}

}  // namespace
}  // namespace slidekit::testing
