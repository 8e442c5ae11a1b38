// The pointer-event relay: its chains, their add order and removal, and
// events reaching them through the input path.
#include "ui/EventHandler.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/UiScene.h"

namespace slidekit::ui {
namespace {

using platform::PointerEventData;
using Kind = PointerEventKind;

// The add, remove and remove-all operations of one kind, by name.
struct Operations {
    Kind kind;
    void (EventHandler::*add)(PointerCallback);
    void (EventHandler::*remove)(const PointerCallback&);
    void (EventHandler::*removeAll)();
    // The method that takes an event of this kind; the Relay tests call it directly to run the
    // chain.
    void (EventHandler::*receive)(PointerEventData&);
};

// One row per kind lets a test loop over the kinds through member pointers. Each row must name the
// methods of its own kind, or the tests would compare the wrong chains.
const Operations KINDS[] = {
    {Kind::BeginDrag, &EventHandler::AddOnBeginDragListener, &EventHandler::RemoveOnBeginDragListener,
     &EventHandler::RemoveAllOnBeginDragListener, &EventHandler::OnBeginDrag},
    {Kind::Drag, &EventHandler::AddOnDragListener, &EventHandler::RemoveOnDragListener,
     &EventHandler::RemoveAllOnDragListener, &EventHandler::OnDrag},
    {Kind::EndDrag, &EventHandler::AddOnEndDragListener, &EventHandler::RemoveOnEndDragListener,
     &EventHandler::RemoveAllOnEndDragListener, &EventHandler::OnEndDrag},
    {Kind::PointerClick, &EventHandler::AddOnPointerClickListener, &EventHandler::RemoveOnPointerClickListener,
     &EventHandler::RemoveAllOnPointerClickListener, &EventHandler::OnPointerClick},
    {Kind::PointerDown, &EventHandler::AddOnPointerDownListener, &EventHandler::RemoveOnPointerDownListener,
     &EventHandler::RemoveAllOnPointerDownListener, &EventHandler::OnPointerDown},
    {Kind::PointerEnter, &EventHandler::AddOnPointerEnterListener, &EventHandler::RemoveOnPointerEnterListener,
     &EventHandler::RemoveAllOnPointerEnterListener, &EventHandler::OnPointerEnter},
    {Kind::PointerExit, &EventHandler::AddOnPointerExitListener, &EventHandler::RemoveOnPointerExitListener,
     &EventHandler::RemoveAllOnPointerExitListener, &EventHandler::OnPointerExit},
    {Kind::PointerUp, &EventHandler::AddOnPointerUpListener, &EventHandler::RemoveOnPointerUpListener,
     &EventHandler::RemoveAllOnPointerUpListener, &EventHandler::OnPointerUp},
};

// Tests a bare handler without scene or input. GoogleTest builds a new fixture for each test, so
// the handler, the keys and the record of runs start out empty.
class Relay : public ::testing::Test {
protected:
    // Callbacks of one name are the same callback (one key per name).
    PointerCallback Note(const std::string& name) {
        // The address of the map's value is the key. A std::map does not move its elements when
        // others are inserted, so a second Note("a") carries the same key as the first and can be
        // used to remove it.
        return PointerCallback(&keys[name], [this, name](PointerEventData&) { ran.push_back(name); });
    }
    // Only the addresses of the values matter; the numbers are not read.
    std::map<std::string, int> keys;
    EventHandler handler;
    PointerEventData data;
    // Names of the callbacks in the order they ran; tests clear it between events.
    std::vector<std::string> ran;
};

TEST_F(Relay, EachKindRunsItsOwnChainInAddOrderAndOnlyIt) {
    for (auto& op : KINDS) {
        // One handler serves all rounds, so the listeners of the previous kind must go first.
        handler.RemoveAllListener();
        (handler.*op.add)(Note("a"));
        (handler.*op.add)(Note("b"));
        // Sends events of every kind while only one kind has listeners, so a method wired to a
        // wrong chain shows up either as a missing run or as an extra one.
        for (auto& other : KINDS) {
            ran.clear();
            (handler.*other.receive)(data);
            if (other.kind == op.kind) EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"})) << EventHandler::KindName(op.kind);
            else EXPECT_TRUE(ran.empty()) << EventHandler::KindName(other.kind) << " ran " << EventHandler::KindName(op.kind);
        }
    }
}

TEST_F(Relay, RemovingTakesTheLastOccurrenceAndAnEmptiedChainIsNull) {
    for (auto& op : KINDS) {
        handler.RemoveAllListener();
        (handler.*op.add)(Note("a"));
        (handler.*op.add)(Note("b"));
        (handler.*op.add)(Note("a"));
        (handler.*op.remove)(Note("a"));
        ran.clear();
        (handler.*op.receive)(data);
        // The chain was a, b, a. Taking out the last a leaves a, b, while taking out the first
        // would leave b, a, so the order tells the two apart.
        EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"})) << "the later a went";
        (handler.*op.remove)(Note("absent"));
        (handler.*op.remove)(Note("a"));
        (handler.*op.remove)(Note("b"));
        // Removing the absent callback changed nothing, and taking out a and b emptied the chain,
        // which must then be null.
        EXPECT_EQ(handler.Chain(op.kind), nullptr);
        (handler.*op.remove)(Note("b"));  // on a null chain: nothing happens
        (handler.*op.add)(Note("c"));
        (handler.*op.add)(Note("c"));
        (handler.*op.removeAll)();
        EXPECT_EQ(handler.Chain(op.kind), nullptr) << EventHandler::KindName(op.kind);
    }
}

TEST_F(Relay, RemoveAllListenerSilencesEveryKindAndAddingWorksAgain) {
    for (auto& op : KINDS) (handler.*op.add)(Note("x"));
    handler.RemoveAllListener();
    for (auto& op : KINDS) {
        EXPECT_EQ(handler.Chain(op.kind), nullptr);
        (handler.*op.receive)(data);
    }
    // The loop above sent an event of each kind into a null chain, which must run nothing.
    EXPECT_TRUE(ran.empty());
    handler.AddOnPointerUpListener(Note("again"));
    handler.OnPointerUp(data);
    EXPECT_EQ(ran, std::vector<std::string>{"again"});
}

TEST_F(Relay, ACallbackAddedTwiceRunsTwiceAndTheDataPassesUnchanged) {
    std::vector<glm::vec2> seen;
    // Both additions use this one object and so share a key, yet they make two separate entries in
    // the chain.
    PointerCallback twice(&seen, [&](PointerEventData& d) { seen.push_back(d.position); });
    handler.AddOnDragListener(twice);
    handler.AddOnDragListener(twice);
    data.position = {3, 4};
    handler.OnDrag(data);
    EXPECT_EQ(seen.size(), 2u);
    // Relaying an event must not mark it as used.
    EXPECT_FALSE(data.IsUsed());
    // Two runs are recorded so far. One entry remains after this removal, so the next event brings
    // the count to 3.
    handler.RemoveOnDragListener(twice);
    handler.OnDrag(data);
    EXPECT_EQ(seen.size(), 3u) << "removing once leaves one";
}

// An event runs the chain as it stood when the event arrived; changes made by a callback take
// effect from the next event. A callback that throws is logged and those after it still run.
TEST_F(Relay, CallbacksChangingTheChainNeitherSkipNorRepeatAndFailuresAreLogged) {
    testing::LogCapture log;
    handler.AddOnPointerClickListener(PointerCallback("first", [&](PointerEventData&) {
        ran.push_back("first");
        handler.RemoveOnPointerClickListener(Note("second"));
        handler.AddOnPointerClickListener(Note("late"));
    }));
    handler.AddOnPointerClickListener(Note("second"));
    handler.AddOnPointerClickListener(PointerCallback("boom", [&](PointerEventData&) {
        ran.push_back("boom");
        throw std::runtime_error("script error\nstack traceback:\n\tMain.lua:3: in function 'OnClick'");
    }));
    handler.AddOnPointerClickListener(Note("last"));
    handler.OnPointerClick(data);
    // "second" still runs although "first" has just removed it, "late" does not run yet, and
    // "last" runs in spite of the exception before it.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "boom", "last"}));
    EXPECT_TRUE(log->Contains("OnPointerClick listener failed: script error\nstack traceback:\n\tMain.lua:3: in function 'OnClick'"));
    ran.clear();
    handler.OnPointerClick(data);
    // "first" adds another "late" during this event too, but that one would only run at a third
    // event, so the name appears once. Removing "second" again has no effect.
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "boom", "last", "late"}));
}

TEST(RelayInScene, TheEightEventsArriveFromInputWithTheirData) {
    testing::UiScene ui;
    auto& canvas = ui.Canvas();
    // Centred at 200 and 200 wide, the card spans 100 to 300 on both axes: the pointer is inside
    // it at 150 and 180, and outside at 400.
    auto& card = testing::UiScene::Rect(canvas, "Card", {200, 200}, {200, 200});
    auto* handler = card.AddComponent<EventHandler>();
    std::vector<std::string> events;
    for (auto& op : KINDS) {
        // The callback copies this pointer, since the variable is gone by the time Drive runs the
        // callbacks.
        const char* name = EventHandler::KindName(op.kind);
        (handler->*op.add)(PointerCallback(name, [&events, name](PointerEventData& d) {
            // Coordinates are cut to whole numbers so that the text can be compared exactly.
            events.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(d.position.x)) + " from " +
                             std::to_string(static_cast<int>(d.pressPosition.x)));
        }));
    }
    // Frames 1 and 2 are a click in place; frames 3 to 5 press, drag inside the card and release
    // outside it.
    ui.Drive("1 down 150 200\n2 up 150 200\n3 down 150 200\n4 move 180 200\n5 up 400 200\n");
    // Lifting the pointer also ends the hover, so an exit follows the click at 150 and the second
    // press enters anew. The release at 400 leaves the card, yet the card still gets the last
    // drag, the up and the end of the drag, because the press began on it; no second click comes.
    std::vector<std::string> expected = {
        "OnPointerEnter@150 from 150", "OnPointerDown@150 from 150", "OnPointerUp@150 from 150",
        "OnPointerClick@150 from 150", "OnPointerExit@150 from 150",  "OnPointerEnter@150 from 150",
        "OnPointerDown@150 from 150",  "OnBeginDrag@180 from 150",    "OnDrag@180 from 150",
        "OnPointerExit@400 from 150",  "OnDrag@400 from 150",         "OnPointerUp@400 from 150",
        "OnEndDrag@400 from 150"};
    EXPECT_EQ(events, expected);
}

TEST(RelayInScene, AnElementWithoutListenersTakesEventsWithoutEffect) {
    testing::UiScene ui;
    auto& canvas = ui.Canvas();
    auto& card = testing::UiScene::Rect(canvas, "Card", {200, 200}, {200, 200});
    card.AddComponent<EventHandler>();
    // A press, a drag and a release all inside the card reach the handler while it has no
    // listeners.
    ui.Drive("1 down 150 200\n2 move 190 200\n3 up 190 200\n");
    // The card must still be what a raycast finds at the pressed point.
    EXPECT_EQ(platform::EventSystem::Instance().Raycast({150, 200}), &card);
}

}  // namespace
}  // namespace slidekit::ui
