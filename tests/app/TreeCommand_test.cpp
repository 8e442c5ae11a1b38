// slidekit tree: a template's object tree as a developer checks it.
#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace slidekit::testing {
namespace {

// The tests start the built program as a separate process, so they can check only what a caller
// sees: the exit code and the two output streams.
const std::string EXE = SLIDEKIT_EXE;

// The template lives under the relative path examples/demo, so the test has to run from the folder
// that holds examples.
TEST(TreeCommand, PrintsTheDemoTemplateIndentedWithItsComponents) {
    auto r = RunProgram(EXE + " tree examples/demo UI/BlockLevel");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole text is compared, so adding, renaming or reordering an object or component in the
    // demo template means updating this list. Each level of children adds two spaces, and
    // "(inactive)" stands between the name and the components. Only an object that is itself
    // switched off carries the mark: @WonText below the inactive @Won has none.
    EXPECT_EQ(r.out,
              "BlockLevel  [RectTransform, Canvas, CanvasScaler, LuaBehaviour]\n"
              "  Background  [RectTransform, Image]\n"
              "  @Back  [RectTransform, Image, Button]\n"
              "    Label  [RectTransform, Text]\n"
              "  @Title  [RectTransform, Text]\n"
              "  @Moves  [RectTransform, Text]\n"
              "  @Board  [RectTransform, Image]\n"
              "    Exit  [RectTransform, Image]\n"
              "    @Blocks  [RectTransform]\n"
              "  @Won  (inactive)  [RectTransform, Image]\n"
              "    @WonText  [RectTransform, Text]\n"
              "    @Star1  [RectTransform, Image]\n"
              "    @Star2  [RectTransform, Image]\n"
              "    @Star3  [RectTransform, Image]\n"
              "  @Hint  [RectTransform, Image, Button]\n"
              "    @HintLabel  [RectTransform, Text]\n"
              "  @Restart  [RectTransform, Image, Button]\n"
              "    Label  [RectTransform, Text]\n"
              "  @Mute  [RectTransform, Image, Button]\n"
              "    @MuteLabel  [RectTransform, Text]\n"
              "  @Next  (inactive)  [RectTransform, Image, Button]\n"
              "    Label  [RectTransform, Text]\n"
              "  @ToList  (inactive)  [RectTransform, Image, Button]\n"
              "    Label  [RectTransform, Text]\n");
}

TEST(TreeCommand, ReadsPackedGamesAndReportsBadInput) {
    TempDir game;
    // Neither object lists components or a rectTransform, which is why both print as a plain
    // [Transform].
    game.Write("Resources/UI/Ok.prefab", R"({"name": "Ok", "children": [{"name": "Child"}]})");
    // The misspelt kind is deliberate. The error has to name the object and the position in its
    // list, here components[0] of 'Typo'.
    game.Write("Resources/UI/Typo.prefab", R"({"name": "Typo", "components": [{"kind": "Imgae"}]})");
    struct Case {
        std::string args;
        // 0 means the tree was printed, 1 that the template was found but its content is wrong,
        // and 2 that the template or the game folder was not found.
        int exitCode;
        std::string out;
        // Only a part of the error text, so wording around it may change. An empty part is found
        // at position 0 of any text, so the successful cases put no condition on the error stream.
        std::string errPart;
    } cases[] = {
        {ShellQuote(game.Path().string()) + " UI/Ok.prefab", 0, "Ok  [Transform]\n  Child  [Transform]\n", ""},
        {ShellQuote(game.Path().string()) + " UI/Typo", 1, "", "'Typo'.components[0]: unknown component kind 'Imgae'"},
        {ShellQuote(game.Path().string()) + " UI/Missing", 2, "", "no template 'UI/Missing.prefab'"},
        // The logical name scripts use finds the template wherever it is; a misspelt one offers the closest.
        {ShellQuote(game.Path().string()) + " Ok", 0, "Ok  [Transform]\n  Child  [Transform]\n", ""},
        {ShellQuote(game.Path().string()) + " Okk", 2, "", "no template 'Okk.prefab' in '" + (game.Path() / "Resources").string() + "' (closest: 'Ok')"},
        {ShellQuote((game.Path() / "nowhere").string()) + " UI/Ok", 2, "", "does not exist"},
    };
    // The output is compared whole even for the failing cases: a template with an error must not
    // leave half a tree on the output stream.
    for (const auto& c : cases) {
        auto r = RunProgram(EXE + " tree " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
}

TEST(TreeCommand, ShowsUiKindsAndWritesTemplatesThatReadBack) {
    TempDir game;
    // An empty rectTransform object is enough to turn the printed Transform into RectTransform.
    // The sprite is only a name here: no picture file is written, and the command must still
    // succeed.
    game.Write("Resources/UI/Menu.prefab", R"({"name": "Menu", "rectTransform": {}, "components": [{"kind": "Canvas"}],
      "children": [{"name": "Play", "rectTransform": {"sizeDelta": [300, 90]},
                    "components": [{"kind": "Image", "sprite": "UI/button"}, {"kind": "Button"}, {"kind": "EventHandler"}],
                    "children": [{"name": "Label", "rectTransform": {}, "components": [{"kind": "Text", "text": "Play"}]}]}]})");
    auto r = RunProgram(EXE + " tree " + ShellQuote(game.Path().string()) + " UI/Menu");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Menu  [RectTransform, Canvas]\n"
              "  Play  [RectTransform, Image, Button, EventHandler]\n"
              "    Label  [RectTransform, Text]\n");
    auto json = RunProgram(EXE + " tree " + ShellQuote(game.Path().string()) + " UI/Menu --json");
    // Stops the test on failure, because the steps below use this output as a template.
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"sprite\": \"UI/button\""), std::string::npos) << json.out;
    // The template above gives its Text no fontSize, so the 14 can only come from the component's
    // defaults.
    EXPECT_NE(json.out.find("\"fontSize\": 14"), std::string::npos) << "defaults are written too";
    // Feeding the output back in and asking for JSON again must give the same text. A field that
    // is written but not read back, or read back differently, would show as a difference.
    game.Write("Resources/UI/Again.prefab", json.out);
    auto again = RunProgram(EXE + " tree " + ShellQuote(game.Path().string()) + " UI/Again --json");
    EXPECT_EQ(again.out, json.out);
}

}  // namespace
}  // namespace slidekit::testing
