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

using Files = std::map<std::string, std::string>;

// A source folder of the given files (below the game folder) beside its data folder.
struct MistakeGame {
    // Keys are paths below the game folder, so "scripts/Main.lua" lands in game/scripts/Main.lua.
    // The settings are an empty JSON object and both database files are empty, which leaves a case
    // to bring just its scripts and resources.
    explicit MistakeGame(const std::map<std::string, std::string>& files) {
        tmp.Write("game/game.json", "{}");
        tmp.Write("game/streaming/userData.db", "");
        tmp.Write("game/streaming/levelsData.db", "");
        for (const auto& [path, text] : files) tmp.Write("game/" + path, text);
    }
    // The data folder sits beside the game folder, and runs of the same object share it, so a
    // later run starts with whatever an earlier one left there. `args` is appended as it stands:
    // callers must quote any path they put in it.
    ProgramResult Run(const std::string& args = "--frames 40") const {
        return Slidekit("run " + ShellQuote((tmp / "game").string()) + " --data-dir " +
                        ShellQuote((tmp / "data").string()) + " " + args);
    }
    TempDir tmp;
};

TEST(Mistakes, ScriptErrorsNameTheSourceFileAndLineAndTracebacksOnlyTheGamesFrames) {
    // The failing expression is on the third line, where Check(nil) indexes `cells`; that is why
    // the first case expects "Board.lua:3:" and then its caller, "Main.lua:4:", in the traceback.
    const std::string board = "local Board = {}\nfunction Board.Check(cells)\n  return cells.count > 0\nend\nreturn Board\n";
    // `mentions` are plain substrings that must all turn up in the output. The exit code is 1
    // where loading or Init itself fails; the two template cases set it to 0 because their error
    // arises inside a callback or an asynchronous load.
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
        // The streams are joined because these cases pin the wording of a message and not the
        // stream it goes to.
        const std::string all = r.out + r.err;
        for (const auto& m : c.mentions) EXPECT_NE(all.find(m), std::string::npos) << c.name << ": " << all;
        // Neither the module name as chunk nor the engine's own frames.
        EXPECT_FALSE(std::regex_search(all, std::regex(R"(\[C\]|\[string "chunk"\]|(Main|game\.Board):[0-9])")))
            << c.name << ": " << all;
    }
}

// Half a screen that set itself up in callbacks: every failure there is logged and
// the run goes on, so only --strict makes its CI fail.
TEST(Mistakes, StrictFailsARunThatLoggedAnErrorNamingTheFirst) {
    // Menu loads without trouble, but its Icon names a sprite that is not among these files, so
    // the error comes only once the screen is drawn. Plain has nothing that can fail and serves to
    // get a callback run.
    const std::map<std::string, std::string> resources = {
        {"resources/UI/Menu.prefab",
         R"({"name": "Menu", "rectTransform": {"overlayRoot": true}, "components": [{"kind": "Canvas"}],
             "children": [{"name": "Icon", "rectTransform": {"sizeDelta": [20, 20]},
                           "components": [{"kind": "Image", "sprite": "UI/Nope"}]}]})"},
        {"resources/UI/Plain.prefab", R"({"name": "Plain"})"},
    };
    // `init` is the one statement or call placed in Main:Init, `first` the whole text of the
    // earliest error, and `errors` the number the summary must give. The Menu case counts 2: the
    // clip missing in the callback, then the sprite missing at drawing time.
    struct Case {
        std::string name;
        std::string init;
        std::string first;  // "" for a run that logs no error
        int errors = 1;
    } cases[] = {
        {"unhandled asynchronous error",
         "Modules.resourceManager:InstantiateSceneObjectWithCallback('Plain', function() error('not ready') end)",
         "Unhandled asynchronous error: scripts/Main.lua:3: not ready"},
        {"missing sound, then a missing sprite when drawn",
         "Modules.resourceManager:InstantiateSceneObjectWithCallback('Menu', function()\n"
         "    Modules.audioManager:PlayAudio(1, 'clik')\n  end)",
         "AudioManager: clip 'clik' plays nothing: no asset named 'clik' in the name mapping", 2},
        {"a clean run", "print('all set')", ""},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> files = resources;
        // `init` starts on the third line of the script, after "Main = {}" and the function
        // header, hence "Main.lua:3:" in the expected error.
        files["scripts/Main.lua"] = "Main = {}\nfunction Main:Init()\n  " + c.init + "\nend\n";
        MistakeGame game(files);
        // A picture is looked for when the screen is drawn.
        const std::string drawn = "--frames 40 --screenshot 30:" + ShellQuote((game.tmp / "shot.png").string());
        // The same game runs twice with the same arguments apart from --strict, so a different
        // exit code can come only from that option.
        EXPECT_EQ(game.Run(drawn).exitCode, 0) << c.name << ": the default stays lenient";
        auto r = game.Run(drawn + " --strict");
        // A run without errors must pass under --strict and print no summary at all; the checks
        // below are for failing runs.
        if (c.first.empty()) {
            EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
            EXPECT_EQ(r.err.find("logged"), std::string::npos) << r.err;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err;
        // With two errors this gives "slidekit run: 2 errors logged; the first: AudioManager: clip
        // 'clik' ...". The closing newline is part of the search, so nothing may follow the quoted
        // error on its line.
        const std::string summary = "slidekit run: " + std::to_string(c.errors) + (c.errors == 1 ? " error" : " errors") +
                                    " logged; the first: " + c.first + "\n";
        EXPECT_NE(r.err.find(summary), std::string::npos) << c.name << ": " << r.err;
    }
    // Nothing is logged to count without the log.
    MistakeGame quiet(Files{{"scripts/Main.lua", "Main = {}\nfunction Main:Init() end\n"}});
    // The two options contradict each other, and the command is turned down with exit code 2,
    // distinct from the 1 of a run that logged errors.
    auto r = quiet.Run("--strict --no-log");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--strict cannot go with --no-log"), std::string::npos) << r.err;
}

// A run with one line of each kind from the engine and from the game.
TEST(Mistakes, LogLevelFiltersTheEnginesLinesButNeverTheGamesPrints) {
    MistakeGame game(Files{{"scripts/Main.lua", R"(Main = {}
function Main:Init()
  print("game says hello")
  Modules.resourceManager:InstantiateSceneObjectWithCallback("", print)
  Modules.resourceManager:InstantiateSceneObjectWithCallback("Nothing", print)
end
)"}});
    const std::string warning = "warning: 尝试实例化一个名字为空的sceneObject！！！\n";
    const std::string error = "error: Unhandled asynchronous error: scripts/Main.lua:5: no asset named 'Nothing'";
    // This line counts as debug output: the table below expects it at "debug" and gone from "info"
    // upwards, while the line after it survives until "warning".
    const std::string progress = "InitModule=>LuaScriptManager\n";
    const std::string info = "Disconnection  URI = file:";
    // `out` and `err` list what each stream must hold, `hidden` what neither may. An empty level
    // leaves the option out and expects the same as "debug", so the default filters nothing.
    struct Case {
        std::string level;
        std::vector<std::string> out, err, hidden;
    } cases[] = {
        {"", {"game says hello\n", progress, info}, {warning, error}, {}},
        {"debug", {"game says hello\n", progress, info}, {warning, error}, {}},
        {"info", {"game says hello\n", info}, {warning, error}, {progress}},
        {"warning", {"game says hello\n"}, {warning, error}, {progress, info}},
        {"error", {"game says hello\n"}, {error}, {progress, info, warning}},
    };
    for (const auto& c : cases) {
        auto r = game.Run("--frames 30" + (c.level.empty() ? "" : " --log-level " + c.level));
        ASSERT_EQ(r.exitCode, 0) << c.level << ": " << r.err;
        for (const auto& line : c.out) EXPECT_NE(r.out.find(line), std::string::npos) << c.level << ": " << r.out;
        for (const auto& line : c.err) EXPECT_NE(r.err.find(line), std::string::npos) << c.level << ": " << r.err;
        // Both streams are searched, since a filtered line must be gone and not merely moved to
        // the other stream.
        for (const auto& line : c.hidden)
            EXPECT_EQ((r.out + r.err).find(line), std::string::npos) << c.level << ": " << line;
        // Warnings and errors never reach standard output.
        EXPECT_EQ(r.out.find("warning: "), std::string::npos) << c.level << ": " << r.out;
        EXPECT_EQ(r.out.find("error: "), std::string::npos) << c.level << ": " << r.out;
    }
    // An unknown level is refused with exit code 2 and is not replaced by the default.
    auto r = game.Run("--log-level verbose");
    EXPECT_EQ(r.exitCode, 2) << r.err;
}

}  // namespace
}  // namespace slidekit::testing
