// Raw pointer events reaching scripts through the relay on an object: every
// kind with the pointer's position and the object, removal by kind and of all.
#include "script/api/LuaBehaviourExtensions_EventHandler.h"

#include "WidgetEventsFixture.h"

namespace slidekit::script {
namespace {

class PointerEventsTest : public WidgetEventsTest {
protected:
    void SetUp() override {
        Screen(WidgetAt("@Tile", 200, 200, R"({"kind": "EventHandler"})") + "," + WidgetAt("@Label", 600, 600, ""));
        Run("kinds = {'BeginDrag', 'Drag', 'EndDrag', 'PointerClick', 'PointerDown', 'PointerEnter', 'PointerExit', 'PointerUp'}\n"
            "function listenAll(id)\n"
            "  for _, kind in ipairs(kinds) do\n"
            "    behaviour['SetEventOn' .. kind](behaviour, id, function(view, x, y, object)\n"
            "      rec(kind, view == View, math.floor(x), math.floor(y), object.name) end)\n"
            "  end\n"
            "end");
    }
};

// A press on the tile, a drag out of it and a release there; then a tap on it.
const char* DRAG_AND_TAP =
    "1 move 200 200\n2 down 200 200\n3 move 260 200\n4 move 320 200\n5 up 320 200\n"
    "6 move 210 190\n7 down 210 190\n7 up 210 190\n";

TEST_F(PointerEventsTest, EveryKindReachesTheScriptWithThePositionAndTheObject) {
    Run("listenAll(View.ID.Tile)");
    ui.Drive(DRAG_AND_TAP);
    EXPECT_EQ(Calls(),
              "PointerEnter true 200 200 @Tile | PointerDown true 200 200 @Tile | PointerExit true 260 200 @Tile | "
              "BeginDrag true 260 200 @Tile | Drag true 260 200 @Tile | Drag true 320 200 @Tile | "
              "PointerUp true 320 200 @Tile | EndDrag true 320 200 @Tile | PointerEnter true 210 190 @Tile | "
              "PointerDown true 210 190 @Tile | PointerUp true 210 190 @Tile | PointerClick true 210 190 @Tile | "
              "PointerExit true 210 190 @Tile")
        << "the tile spans 150..250: the drag leaves it at 260 and keeps reaching it; a finger that lifts leaves";
}

TEST_F(PointerEventsTest, RemovingAKindSilencesItAloneAndRemovingAllSilencesEvery) {
    Run("listenAll(View.ID.Tile) listenAll(View.ID.Tile)\n"
        "behaviour:RemoveAllEventOnDrag(View.ID.Tile)\n"
        "LuaBehaviourExtensions_EventHandler.RemoveAllEventOnPointerEnter(behaviour, View.ID.Tile)");
    ui.Drive("1 down 200 200\n1 up 200 200\n2 down 200 200\n3 move 300 200\n");
    EXPECT_EQ(Calls(),
              "PointerDown true 200 200 @Tile | PointerDown true 200 200 @Tile | PointerUp true 200 200 @Tile | "
              "PointerUp true 200 200 @Tile | PointerClick true 200 200 @Tile | PointerClick true 200 200 @Tile | "
              "PointerExit true 200 200 @Tile | PointerExit true 200 200 @Tile | "
              "PointerDown true 200 200 @Tile | PointerDown true 200 200 @Tile | PointerExit true 300 200 @Tile | "
              "PointerExit true 300 200 @Tile | BeginDrag true 300 200 @Tile | BeginDrag true 300 200 @Tile")
        << "added twice, heard twice; the removed kinds silent";

    Run("behaviour:RemoveAllEventListener(View.ID.Tile)");
    ui.Drive("1 up 300 200\n2 down 200 200\n2 up 200 200\n");
    EXPECT_EQ(Calls(), "");
    Run("behaviour:SetEventOnPointerClick(View.ID.Tile, function() rec('again') end)");
    ui.Drive("1 down 200 200\n1 up 200 200\n");
    EXPECT_EQ(Calls(), "again") << "adding after removing all works";
}

TEST_F(PointerEventsTest, ANilListenerAnObjectWithoutARelayAndAListenerThatRewiresItsRelay) {
    log->Clear();
    Run("behaviour:SetEventOnPointerClick(View.ID.Tile, nil)\n"
        "behaviour:SetEventOnPointerClick(View.ID.Label, function() rec('no relay') end)\n"
        "behaviour:SetEventOnPointerClick(View.ID.Tile, function() rec('first')\n"
        "  behaviour:RemoveAllEventOnPointerClick(View.ID.Tile)\n"
        "  behaviour:SetEventOnPointerClick(View.ID.Tile, function() rec('added') end) end)\n"
        "behaviour:SetEventOnPointerClick(View.ID.Tile, function() rec('second') end)");
    ui.Drive("1 down 200 200\n1 up 200 200\n2 down 600 600\n2 up 600 600\n3 down 200 200\n3 up 200 200\n");
    EXPECT_EQ(Calls(), "first | second | added");
    EXPECT_TRUE(log->Records().empty()) << "nothing to report";

    Run("behaviour:SetEventOnPointerDown(View.ID.Tile, function() error('down boom') end)\n"
        "behaviour:SetEventOnPointerDown(View.ID.Tile, function() rec('down') end)\n"
        "behaviour:RemoveAllEventOnPointerDown(424242)");
    ui.Drive("1 down 200 200\n1 up 200 200\n");
    EXPECT_EQ(Calls(), "down | added");
    EXPECT_TRUE(log->Contains("Board没有找到id为424242的sceneObject"));
    auto errors = log->Messages(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].rfind("'@Tile' OnPointerDown listener failed: test:1: down boom\nstack traceback:", 0), 0u)
        << errors[1];
}

}  // namespace
}  // namespace slidekit::script
