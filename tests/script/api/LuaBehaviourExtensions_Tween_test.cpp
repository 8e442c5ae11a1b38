/*
 * Drives the Lua tween functions of a bound behaviour end to end: a script chunk starts a tween,
 * the simulated engine advances a fixed number of frames, and the test reads the transform, colour
 * or Lua globals back. The fixture builds one small object tree, binds the table `View` to it and
 * keeps the script manager and engine alive for the length of a test. Timing is counted in frames,
 * with 60 frames making one second, so a one-second tween is half done after 30. Completions
 * report through the Lua global `calls`, which chunks reset before they start a tween that counts.
 * Ids come from `View.ID`, so the binding in the constructor has to happen before any tween call.
 */
#include "script/api/LuaBehaviourExtensions_Tween.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/wrap_Platform.h"
#include "resources/wrap_Resources.h"
#include "script/GlueList.h"
#include "script/LuaBind.h"
#include "script/LuaScriptManager.h"
#include "script/wrap_Script.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::script {
namespace {

using platform::SceneObject;

// Compares component by component within a tolerance, because eased values and Euler angles read
// back from a rotation are seldom exact floats. The label is printed with each failing component,
// which identifies the case inside a table-driven loop.
void ExpectVec(glm::vec3 actual, glm::vec3 expected, const std::string& what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A screen "Panel" with a bound script table `View` and the behaviour as the
// global `behaviour`, over a simulated engine host.
class TweenScriptTest : public testing::FreshProcessTest {
protected:
    // The order matters here. The glue openers are registered before the script manager is
    // constructed, and the behaviour gets its manager and its Lua global before the final chunk
    // calls methods on it. The whole object tree is also complete by then, because BindSceneObject
    // fills `View.ID` from it: "@Card" becomes `View.ID.Card`, the root is reachable as
    // `View.ID.Panel`, and "Plain" gets no entry.
    TweenScriptTest() {
        LuaBehaviour::RegisterKind();
        for (auto glue : {platform::OpenSceneObject, OpenLuaScriptManager, resources::OpenResourceCollector,
                          OpenLuaBehaviour, OpenTweens, OpenRandomFall})
            AddScriptGlue(glue);
        scriptHost = std::make_unique<LuaScriptManager>();
        root = SceneObject::CreateDetached("Panel");
        card = Child(root.get(), "@Card");
        // The only object created with a rectangle transform, so the size tweens aim at it, while
        // "@Card" serves as the case that has none.
        box = Child(root.get(), "@Box", true);
        holder = Child(root.get(), "@Holder");
        first = Child(holder, "First");
        second = Child(holder, "Second");
        grandchild = Child(first, "Deep");
        plain = Child(root.get(), "Plain");
        behaviour = root->AddComponent<LuaBehaviour>();
        behaviour->SetLuaScriptManager(scriptHost.get());
        platform::SceneManager::Instance().ActiveScene().AddRoot(root);
        PushSharedFromThis(Env().State(), behaviour);
        lua_setglobal(Env().State(), "behaviour");
        Run("View = {} behaviour:BindScript(View) behaviour:BindSceneObject()");
    }
    ~TweenScriptTest() override {
        // The process-wide state is reset while the script manager still exists, since completions
        // given to the tween engine are Lua functions belonging to that manager's state. Swapping
        // the two lines would leave such references to be dropped after their state is gone.
        ResetProcess();
        scriptHost.reset();
    }

    // Returns a raw pointer although the local shared pointer ends with the function, so the
    // object lives on only through its parent. The pointers held by the fixture are therefore
    // valid as long as `root` keeps the tree, and no longer than the object itself once a test
    // destroys it.
    static SceneObject* Child(SceneObject* parent, const std::string& name, bool rect = false) {
        auto child = SceneObject::CreateDetached(name, rect);
        child->SetParent(parent, false);
        return child.get();
    }
    ScriptEnv& Env() { return scriptHost->ScriptEnv(); }
    ScriptValues Run(const std::string& chunk) { return Env().DoString(chunk, "=test"); }
    // The expression must yield a Lua integer. A float such as 1.0 or a nil makes std::get throw,
    // which fails the test instead of converting the value silently.
    std::int64_t Integer(const std::string& expression) { return std::get<std::int64_t>(Run("return " + expression)[0]); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame();
    }

    // Declared first, so the engine exists before the constructor body creates any object and is
    // destroyed after the other members.
    platform::EngineHost engine;
    std::unique_ptr<LuaScriptManager> scriptHost;
    std::shared_ptr<SceneObject> root;
    SceneObject *card, *box, *holder, *first, *second, *grandchild, *plain;
    LuaBehaviour* behaviour;
};

// The default curve is OutQuad: three quarters of the way at half the time.
TEST_F(TweenScriptTest, EverySingleTweenReachesItsEndAndCompletesOnceWithTheBoundTable) {
    // The cases run in this order on the same objects, so each start value is what an earlier case
    // left behind. DOMove goes from (8, -4, 2) to (4, 4, 0): three quarters of the way is (5, 2,
    // 0.5), and snapping rounds the last component to 1. DORotate starts at the 120 degrees left
    // by DOLocalRotate and turns by -180, so half time gives 120 - 135 = -15. The box starts at
    // 100 by 100, hence 100 + 0.75 * 200 = 250 and 100 - 0.75 * 80 = 40.
    struct Case {
        const char* call;
        std::function<glm::vec3()> read;
        glm::vec3 half, end;
    } cases[] = {
        {"behaviour:DOLocalMove(View.ID.Card, 8, -4, 2, 1, false, done)",
         [&] { return card->GetTransform().LocalPosition(); }, {6, -3, 1.5f}, {8, -4, 2}},
        {"behaviour:DOMove(View.ID.Card, 4, 4, 0, 1, true, done)",  // from (8, -4, 2), snapped
         [&] { return card->GetTransform().Position(); }, {5, 2, 1}, {4, 4, 0}},
        {"behaviour:DOScale(View.ID.Card, 3, 3, 1, 1, done)",
         [&] { return card->GetTransform().LocalScale(); }, {2.5f, 2.5f, 1}, {3, 3, 1}},
        {"behaviour:DOLocalRotate(View.ID.Card, 0, 0, 120, 1, 0, done)",
         [&] { return card->GetTransform().LocalEulerAngles(); }, {0, 0, 90}, {0, 0, 120}},
        {"behaviour:DORotate(View.ID.Card, 0, 0, -60, 1, 1, done)",  // beyond 360: -180 of turn
         [&] { return card->GetTransform().EulerAngles(); }, {0, 0, -15}, {0, 0, -60}},
        {"behaviour:DOSizeDelta(View.ID.Box, 300, 20, 1, false, done)",
         [&] { return glm::vec3(box->GetRectTransform()->SizeDelta(), 0); }, {250, 40, 0}, {300, 20, 0}},
    };
    // With the root at the origin, the card's world position equals its local one, so the DOMove
    // case can start from the local position that DOLocalMove reached.
    root->GetTransform().SetLocalPosition({0, 0, 0});
    for (const auto& c : cases) {
        // The counter and the callback are set afresh for each case. The callback receives the
        // bound table itself, which the identity comparison with `View` checks.
        Run("calls = 0; function done(view) calls = calls + 1; assert(view == View) end");
        Run(c.call);
        Frames(30);
        ExpectVec(c.read(), c.half, std::string(c.call) + " half way");
        Frames(30);
        ExpectVec(c.read(), c.end, std::string(c.call) + " end");
        // Ten frames past the end give a wrongly repeated completion the chance to show up in the
        // count.
        Frames(10);
        EXPECT_EQ(Integer("calls"), 1) << c.call;
    }
    // No completion: nothing to call, the tween still runs.
    Run("behaviour:DOLocalMove(View.ID.Card, 0, 0, 0, 0.5, nil, nil)");
    // Half a second is exactly 30 frames, so the move has to be finished here.
    Frames(30);
    ExpectVec(card->GetTransform().LocalPosition(), {0, 0, 0}, "without a completion");
}

TEST_F(TweenScriptTest, EveryTweenReturnsAHandleThatStopsItAndTheFamilyTableTakesTheBehaviourFirst) {
    const char* calls[] = {
        "return behaviour:DOLocalMove(View.ID.Card, 8, 0, 0, 1, false, done)",
        "return behaviour:DOMove(View.ID.Card, 8, 0, 0, 1, nil, done)",
        "return behaviour:DOScale(View.ID.Card, 3, 3, 1, 1, done)",
        "return behaviour:DOLocalRotate(View.ID.Card, 0, 0, 90, 1, 0, done)",
        "return behaviour:DORotate(View.ID.Card, 0, 0, 90, 1, 0, done)",
        "return behaviour:DOSizeDelta(View.ID.Box, 300, 20, 1, false, done)",
        "return behaviour:DOScaleSequence(View.ID.Card, {2, 1}, 1, 1, 1, 1, done)",
        "return behaviour:DOLocalMoveSequence(View.ID.Card, {8, 0, 0, 1, 0}, 0, 0, 0, 1, done)",
        "return LuaBehaviourExtensions_Tween.DOLocalMove(behaviour, View.ID.Card, 8, 0, 0, 1, false, done)",
    };
    // Each pass stops its tween a quarter of the way through. For the move to x = 8 that is 1 -
    // 0.75 * 0.75 = 0.4375 of the distance, so x stays at 3.5.
    for (const char* call : calls) {
        // The previous pass killed its tween midway and left the card there, so all three
        // properties go back to neutral values before the next start.
        card->GetTransform().SetLocalPosition({0, 0, 0});
        card->GetTransform().SetLocalScale({1, 1, 1});
        card->GetTransform().SetLocalEulerAngles({0, 0, 0});
        Run("calls = 0; function done() calls = calls + 1 end");
        // The cases are written as `return` statements. Wrapping one in a function that is called
        // at once turns its result into a value that can be stored in the global `tween`, where
        // later chunks still reach the handle.
        Run(std::string("tween = (function() ") + call + " end)()");
        Frames(15);
        ASSERT_TRUE(std::get<bool>(Run("return tween:IsPlaying()")[0])) << call;
        // Position, scale and rotation are all recorded whichever property the call animates, so
        // the comparison below is the same for every case.
        glm::vec3 position = card->GetTransform().LocalPosition(), scale = card->GetTransform().LocalScale();
        glm::vec3 angles = card->GetTransform().LocalEulerAngles();
        Run("tween:Kill()");
        // Sixty frames exceed the 45 that were left, so a tween that had survived the kill would
        // have reached its end and called `done`.
        Frames(60);
        ExpectVec(card->GetTransform().LocalPosition(), position, std::string(call) + ": stopped where it was");
        ExpectVec(card->GetTransform().LocalScale(), scale, std::string(call) + ": scale stopped");
        ExpectVec(card->GetTransform().LocalEulerAngles(), angles, std::string(call) + ": rotation stopped");
        EXPECT_EQ(Integer("calls"), 0) << call;
        EXPECT_FALSE(std::get<bool>(Run("return tween:IsActive()")[0])) << call;
    }
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Run("return behaviour:DOSizeDelta(View.ID.Card, 1, 1, 1)")[0]))
        << "no rectangle transform: no tween";
}

TEST_F(TweenScriptTest, FadesAndColoursEaseTheGroupOrTheGraphicAndComplete) {
    // Components are added after binding, which is enough because the fades and colour changes
    // look for them when called. The holder carries both a canvas group and an image in order to
    // show which of the two a fade picks.
    auto* image = card->AddComponent<platform::Image>();
    auto* group = holder->AddComponent<platform::CanvasGroup>();
    auto* groupImage = holder->AddComponent<platform::Image>();
    auto* text = box->AddComponent<platform::Text>();
    struct Case {
        const char* call;
        std::function<glm::vec4()> read;
        glm::vec4 half, end;
    } cases[] = {
        {"return behaviour:DOFade(View.ID.Card, 0, 1, done)", [&] { return image->color; }, {1, 1, 1, 0.25f},
         {1, 1, 1, 0}},
        {"return behaviour:DOColor(View.ID.Card, 0, 0.5, 1, 1, 1, done)", [&] { return image->color; },
         {0.25f, 0.625f, 1, 0.75f}, {0, 0.5f, 1, 1}},  // from the faded white
        {"return behaviour:DOColor(View.ID.Box, 1, 0, 0, 0.5, 1, done)", [&] { return text->color; },
         {1, 0.25f, 0.25f, 0.625f}, {1, 0, 0, 0.5f}},
        // A canvas group takes the fade; the group's own image keeps its colour.
        {"return LuaBehaviourExtensions_Tween.DOFade(behaviour, View.ID.Holder, 0.2, 1, done)",
         [&] { return glm::vec4(group->alpha, groupImage->color.a, 0, 0); }, {0.4f, 1, 0, 0}, {0.2f, 1, 0, 0}},
    };
    // The second case depends on the first: the card's image is already at alpha 0 when DOColor
    // starts. At half time its alpha is 0.75 and its red is 1 - 0.75 = 0.25, while green goes from
    // 1 towards 0.5 and stands at 0.625.
    for (const auto& c : cases) {
        Run("calls = 0; function done(view) calls = calls + 1; assert(view == View) end");
        ASSERT_FALSE(std::holds_alternative<std::monostate>(Run(c.call).at(0))) << c.call;
        Frames(30);
        // The value has to be copied before the next frames run, because `read` looks at the live
        // component. The comparison follows only after both samples are taken.
        glm::vec4 half = c.read(), end;
        Frames(40);
        end = c.read();
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(half[k], c.half[k], 1e-3f) << c.call << " half way, component " << k;
            // The end is held to a much tighter tolerance than the halfway point, since a finished
            // tween should sit on its end value and not merely near it.
            EXPECT_NEAR(end[k], c.end[k], 1e-5f) << c.call << " end, component " << k;
        }
        EXPECT_EQ(Integer("calls"), 1) << c.call;
    }
    // Neither a canvas group nor a graphic on the root: no tween.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Run("return behaviour:DOFade(View.ID.Panel, 0, 1)")[0]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Run("return behaviour:DOColor(View.ID.Panel, 0, 0, 0, 0, 1)")[0]));
}

// The scale tween starts when the move is halfway, and both end in the same frame. If a new tween
// replaced the older ones of its object, x would stay at 7.5.
TEST_F(TweenScriptTest, EarlierTweensOfTheObjectAreNotStopped) {
    Run("behaviour:DOLocalMove(View.ID.Card, 10, 0, 0, 1, false, nil)");
    Frames(30);
    Run("behaviour:DOScale(View.ID.Card, 2, 2, 2, 0.5, nil)");
    Frames(30);
    ExpectVec(card->GetTransform().LocalPosition(), {10, 0, 0}, "the move went on");
    ExpectVec(card->GetTransform().LocalScale(), {2, 2, 2}, "the scale too");
}

TEST_F(TweenScriptTest, AnIdNotIndexedLogsAndStartsNothing) {
    testing::LogCapture log;
    // The id belongs to a live object of the same tree, but "Plain" has no "@" and is not indexed.
    // The lookup must therefore fail on the index, not because the object is missing.
    std::int32_t unknown = plain->InstanceId();
    for (std::string call : {"DOLocalMove(%d, 1, 1, 1, 1, false, nil)", "DOMove(%d, 1, 1, 1, 1, false, nil)",
                             "DOScale(%d, 1, 1, 1, 1, nil)", "DOLocalRotate(%d, 1, 1, 1, 1, 0, nil)",
                             "DORotate(%d, 1, 1, 1, 1, 0, nil)", "DOSizeDelta(%d, 1, 1, 1, false, nil)",
                             "DORestart(%d)", "DOScaleSequence(%d, {1, 1}, 1, 1, 1, 1, nil)",
                             "DOLocalMoveSequence(%d, {}, 1, 1, 1, 1, nil)"}) {
        // Each call is a copy, so the placeholder can be replaced in place with the real id before
        // the chunk is built.
        call.replace(call.find("%d"), 2, std::to_string(unknown));
        log->Clear();
        auto r = Run("return behaviour:" + call);
        // Both an empty result and a nil are accepted, because a function that returns nothing
        // gives no value at all.
        EXPECT_TRUE(r.empty() || std::holds_alternative<std::monostate>(r[0])) << call;
        EXPECT_EQ(log->Messages(platform::LogLevel::Error),
                  std::vector<std::string>{"Panel没有找到id为" + std::to_string(unknown) + "的sceneObject"})
            << call;
    }
    // A known object without a rectangle transform: passed over in silence.
    log->Clear();
    Run("behaviour:DOSizeDelta(View.ID.Card, 1, 1, 1, false, nil)");
    EXPECT_TRUE(log->Messages().empty());
    EXPECT_EQ(platform::TweenEngine::Instance().ActiveCount(), 0);
}

TEST_F(TweenScriptTest, ScaleSequenceScalesUpAndBackEachLoopThenCompletesOnce) {
    // The stage table is read in pairs of target scale and duration, followed by the start scale
    // on three axes and the loop count. Each stage of 0.1 seconds takes 6 frames, so one loop
    // takes 12 and both take 24.
    Run("calls = 0 behaviour:DOScaleSequence(View.ID.Card, {1.2, 0.1, 1.0, 0.1}, 0.5, 0.5, 0.5, 2, "
        "function(view) calls = calls + 1 end)");
    // No frame has run yet, so the start scale must come from the call itself and not from the
    // first update.
    ExpectVec(card->GetTransform().LocalScale(), {0.5f, 0.5f, 0.5f}, "the start scale at once");
    struct Check {
        int frames;
        float scale;
        std::int64_t calls;
    } checks[] = {
        {3, 0.5f + 0.7f * 0.75f, 0}, {3, 1.2f, 0}, {3, 1.2f - 0.2f * 0.75f, 0},
        {3, 0.5f, 0},  // the first loop ends at 1.0 and the second starts from the start scale
        {3, 0.5f + 0.7f * 0.75f, 0}, {3, 1.2f, 0}, {6, 1.0f, 1}, {30, 1.0f, 1},
    };
    int frame = 0;
    // The frame counts are steps, not absolute times. The checks fall on frames 3, 6, 9, 12, 15,
    // 18, 24 and 54, and the last one shows that the completion does not fire again.
    for (const auto& c : checks) {
        Frames(c.frames);
        frame += c.frames;
        EXPECT_NEAR(card->GetTransform().LocalScale().x, c.scale, 1e-3f) << "frame " << frame;
        EXPECT_EQ(Integer("calls"), c.calls) << "frame " << frame;
    }
}

TEST_F(TweenScriptTest, StageTablesOfTheWrongLengthAreLoggedAfterTheStartValueIsSet) {
    testing::LogCapture log;
    struct Case {
        const char* call;
        const char* line;
        std::function<glm::vec3()> read;
    } cases[] = {
        {"return behaviour:DOScaleSequence(View.ID.Panel, {1.2, 0.1, 1.0}, 2, 2, 2, 1, done)",
         "Panel DOPupup stages.length 必须是二的倍数", [&] { return root->GetTransform().LocalScale(); }},
        {"return behaviour:DOLocalMoveSequence(View.ID.Panel, {0, 100, 0, 0.5}, 2, 2, 2, 1, done)",
         "Panel DOPupup stages.length 必须是5的倍数", [&] { return root->GetTransform().LocalPosition(); }},
    };
    // The tables have 3 and 4 entries, where the functions need multiples of 2 and 5. Reading (2,
    // 2, 2) straight after the call and again 30 frames later shows that the start value was
    // applied, that no tween followed and that `done` stays uncalled.
    for (const auto& c : cases) {
        log->Clear();
        Run("calls = 0 function done() calls = calls + 1 end");
        auto r = Run(c.call);
        EXPECT_TRUE(r.empty() || std::holds_alternative<std::monostate>(r[0])) << c.call;
        EXPECT_EQ(log->Messages(platform::LogLevel::Error), std::vector<std::string>{c.line});
        ExpectVec(c.read(), {2, 2, 2}, c.call);
        EXPECT_EQ(platform::TweenEngine::Instance().ActiveCount(), 0) << c.call;
        Frames(30);
        ExpectVec(c.read(), {2, 2, 2}, c.call);
        EXPECT_EQ(Integer("calls"), 0);
    }
}

TEST_F(TweenScriptTest, MoveSequenceWaitsEachDelayThenMovesAndReturnsTheSequence) {
    // Each stage is five numbers: x, y, z, duration and delay. The first waits 1 second and moves
    // for 0.5, the second moves for 0.5 without a wait, which adds up to the duration of 2 checked
    // next.
    Run("calls = 0 seq = behaviour:DOLocalMoveSequence(View.ID.Card, {0, 100, 0, 0.5, 1, 50, 100, 0, 0.5, 0}, "
        "0, 0, 0, 1, function(view) calls = calls + 1 end)");
    EXPECT_DOUBLE_EQ(std::get<double>(Run("return seq.duration")[0]), 2.0);
    struct Check {
        int frames;
        glm::vec3 at;
    } checks[] = {
        {59, {0, 0, 0}},     // still waiting
        {16, {0, 75, 0}},    // half the first move
        {15, {0, 100, 0}},   // the second stage has no delay
        {15, {37.5f, 100, 0}},
        {15, {50, 100, 0}},
    };
    int frame = 0;
    // The samples fall on frames 59, 75, 90, 105 and 120. The first move occupies frames 60 to 90,
    // so frame 75 is its middle and y is 75. The second runs from 90 to 120, which puts x at 37.5
    // on frame 105.
    for (const auto& c : checks) {
        Frames(c.frames);
        frame += c.frames;
        ExpectVec(card->GetTransform().LocalPosition(), c.at, "frame " + std::to_string(frame));
    }
    EXPECT_EQ(Integer("calls"), 1);
    EXPECT_FALSE(std::get<bool>(Run("return seq:IsActive()")[0]));

    // The script controls the sequence it keeps.
    Run("seq = behaviour:DOLocalMoveSequence(View.ID.Card, {0, 0, 0, 1, 0}, 10, 0, 0, -1, nil)");
    // Half of a one-second move from x = 10 to 0 leaves a quarter of the way, 2.5. The pause must
    // hold that value through the next 30 frames even though the sequence loops forever.
    Frames(30);
    Run("seq:Pause()");
    Frames(30);
    ExpectVec(card->GetTransform().LocalPosition(), {2.5f, 0, 0}, "paused");
    EXPECT_FALSE(std::get<bool>(Run("return seq:IsPlaying()")[0]));
    EXPECT_EQ(Integer("seq.loops"), -1);
    Run("seq:Kill()");
    EXPECT_FALSE(std::get<bool>(Run("return seq:IsActive()")[0]));
}

TEST_F(TweenScriptTest, AnEmptyStageTableLoopingForeverCompletesOneLoopPerFrame) {
    // A sequence without stages has no length, so an endless loop count could spin within a single
    // update. The rule checked here is that one frame completes at most one loop, giving 12 loops
    // in 12 frames.
    Run("seq = behaviour:DOLocalMoveSequence(View.ID.Card, {}, 3, 0, 0, -1, nil)");
    Frames(12);
    EXPECT_EQ(Integer("seq.completedLoops"), 12);
    // Stages with zero duration and zero delay must follow the same rule. The empty sequence is
    // still looping on the card, but it has no stage that would move it away from (2, 2, 2).
    Run("seq2 = behaviour:DOLocalMoveSequence(View.ID.Card, {1, 1, 1, 0, 0, 2, 2, 2, 0, 0}, 0, 0, 0, -1, nil)");
    Frames(5);
    EXPECT_EQ(Integer("seq2.completedLoops"), 5);
    ExpectVec(card->GetTransform().LocalPosition(), {2, 2, 2}, "the last stage's end");
}

TEST_F(TweenScriptTest, RestartKillsWithoutCompletingOnTheObjectAndItsChildrenAndRestartsTheirAnimations) {
    // The animation sits on a direct child of the holder. It is linear over one second, so 30
    // frames give half of 30, unlike the eased tweens elsewhere.
    auto* animation = second->AddComponent<platform::TweenAnimation>();
    animation->GetSettings() = {platform::TweenProperty::LocalPosition, {0, 30, 0}, 1.0f, 0.0f, platform::Ease::Linear};
    Frames(30);  // the animation started in the first frame
    ExpectVec(second->GetTransform().LocalPosition(), {0, 15, 0}, "animation half way");
    std::string ids = std::to_string(first->InstanceId());
    Run("calls = 0 function done() calls = calls + 1 end");
    Run("behaviour:DOLocalMove(View.ID.Holder, 5, 0, 0, 1, false, done)");
    // Children are not indexed: tween them from C++, as a template animation would.
    auto tweenOf = [](SceneObject* o) {
        platform::TweenSpec spec;
        spec.target = &o->GetTransform();
        spec.endValue = {9, 9, 9};
        spec.duration = 1.0f;
        return platform::TweenEngine::Instance().To(spec);
    };
    // The handles are kept so that their state can still be asked for after DORestart has ended
    // one of the tweens.
    auto onFirst = tweenOf(first);
    auto onDeep = tweenOf(grandchild);
    Frames(6);
    // By now the holder, its child "First" and the deeper "Deep" each have a running tween, and
    // "Second" has its animation under way. One call must treat the four differently.
    Run("behaviour:DORestart(View.ID.Holder)");
    EXPECT_EQ(Integer("calls"), 0);
    EXPECT_FALSE(onFirst->IsActive());
    EXPECT_TRUE(onDeep->IsActive());  // below the direct children: left alone
    EXPECT_TRUE(platform::TweenEngine::Instance().TweensOf(&holder->GetTransform()).empty());
    ExpectVec(second->GetTransform().LocalPosition(), {0, 0, 0}, "animation back at its start");
    // A quarter of a second into the restarted linear animation gives 30 * 0.25 = 7.5.
    Frames(15);
    ExpectVec(second->GetTransform().LocalPosition(), {0, 7.5f, 0}, "animation playing again");
    // The holder's move would have ended within these frames, so a count of zero proves it was
    // dropped and not just delayed.
    Frames(60);
    EXPECT_EQ(Integer("calls"), 0);
}

TEST_F(TweenScriptTest, ALuaErrorInACompletionIsLoggedAndTheOtherTweensStillAdvance) {
    testing::LogCapture log;
    // Both tweens last 30 frames and end in the same update. The failing one was started first, so
    // its error must not keep the update from reaching the second tween's completion.
    Run("calls = 0 "
        "behaviour:DOLocalMove(View.ID.Card, 1, 0, 0, 0.5, false, function() error('no such level') end) "
        "behaviour:DOLocalMove(View.ID.Box, 0, 9, 0, 0.5, false, function() calls = calls + 1 end)");
    EXPECT_NO_THROW(Frames(30));
    EXPECT_EQ(Integer("calls"), 1);
    ExpectVec(box->GetTransform().LocalPosition(), {0, 9, 0}, "the other tween ended");
    auto errors = log->Messages(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 tests for a prefix. The chunk is one line named "test",
    // which explains the "test:1:" in the message, and the traceback after it is only checked for
    // its presence.
    EXPECT_EQ(errors[0].rfind("tween completion failed: test:1: no such level", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("traceback"), std::string::npos) << errors[0];
}

TEST_F(TweenScriptTest, ADestroyedObjectEndsItsTweenWithoutCompletion) {
    Run("calls = 0 behaviour:DOScaleSequence(View.ID.Card, {2, 0.5}, 1, 1, 1, 1, function() calls = calls + 1 end) "
        "behaviour:DOLocalMove(View.ID.Card, 1, 0, 0, 0.5, false, function() calls = calls + 1 end)");
    Frames(10);
    // Both the sequence and the move are still running after 10 frames. `card` points to a
    // destroyed object from here on, so only the Lua counter and the engine's tween count are
    // read.
    SceneObject::DestroyImmediate(card);
    Frames(60);
    EXPECT_EQ(Integer("calls"), 0);
    EXPECT_EQ(platform::TweenEngine::Instance().ActiveCount(), 0);
}

// Argument numbers count the behaviour as the first one, because the colon call passes it
// implicitly. In DOLocalRotate the id is therefore 2, the angles 3 to 5, the duration 6 and the
// mode 7. RandomFall.Play is called with a dot, so `View` itself is argument 1.
TEST_F(TweenScriptTest, BadArgumentsAreLuaErrorsNamingTheArgument) {
    struct Case {
        std::string chunk, message;
    } cases[] = {
        {"behaviour:DOLocalRotate(View.ID.Card, 0, 0, 90, 1, 4, nil)",
         "LuaBehaviour.DOLocalRotate: argument 7 (rotateMode) must be 0, 1, 2 or 3, got 4"},
        {"behaviour:DOMove(View.ID.Card, 0, 0, 0, 1, 'yes', nil)",
         "LuaBehaviour.DOMove: argument 7 (snapping) must be a boolean, got string"},
        {"behaviour:DOScale('Card', 1, 1, 1, 1, nil)", "LuaBehaviour.DOScale: argument 2 (id) must be an integer, got string"},
        {"behaviour:DOScaleSequence(View.ID.Card, nil, 1, 1, 1, 1)",
         "LuaBehaviour.DOScaleSequence: argument 3 (stages) must be a table, got nil"},
        {"behaviour:DOSizeDelta(View.ID.Box, 1, 1, 1, false, 5)",
         "LuaBehaviour.DOSizeDelta: argument 7 (onComplete) must be a function, got number"},
        {"RandomFall.Play(View)", "RandomFall.Play: argument 1 (behaviour) must be a LuaBehaviour, got table"},
    };
    for (const auto& c : cases) {
        try {
            Run(c.chunk);
            // Reached only when the chunk did not raise an error, which counts as a failure for
            // these cases.
            ADD_FAILURE() << c.chunk;
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "test:1: " + c.message);
        }
    }
    // Arguments must be checked before anything starts, so none of the rejected calls may leave a
    // tween in the engine.
    EXPECT_EQ(platform::TweenEngine::Instance().ActiveCount(), 0);
}

}  // namespace
}  // namespace slidekit::script
