/*
 * Runs tweens through a simulated host and checks the values they leave on scene objects'
 * transforms. The tests describe a move as a TweenSpec, hand it to the engine or to a sequence,
 * run whole frames and compare the transform with a value worked out by hand. A tween made with To
 * plays at once, while a sequence waits for Play. The engine and the scene manager are singletons
 * shared by the tests, so the fixture resets both before and after each one. One test calls Update
 * directly, because it needs a step longer than a frame.
 */
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "support/LogCapture.h"

namespace slidekit::platform {
namespace {

// Sixty frames make one simulated second, so frame counts below convert directly: 15 frames are
// 0.25 s. The value feeds just the expected curves and is not passed to the host, so it has to
// agree with the host's own step.
constexpr float DT = 1.0f / 60.0f;  // the simulated host's fixed step

// Compares axis by axis, so a failure shows which axis is off. The default tolerance absorbs the
// rounding of many summed frame steps; passing 0 asks for exact values, as the snapping test does.
void ExpectVec(glm::vec3 actual, glm::vec3 expected, const std::string& what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Rotations compared as rotations (q and -q are the same one).
void ExpectRotation(glm::quat actual, glm::quat expected, const std::string& what) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // absolute value folds q and -q together. A tolerance of 1e-5 on that cosine lets through
    // about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << what;
}

class TweenEngineTest : public ::testing::Test {
protected:
    // The singletons outlive a test, so leftovers from an earlier one in the same process have to
    // go before the new host runs its first frame.
    TweenEngineTest() {
        SceneManager::Instance().Reset();
        TweenEngine::Instance().Reset();
        host = std::make_unique<EngineHost>();
    }
    // Members are destroyed after this body, so the singletons are emptied while the host still
    // exists.
    ~TweenEngineTest() override {
        TweenEngine::Instance().Reset();
        SceneManager::Instance().Reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) host->RunFrame();
    }
    static std::shared_ptr<SceneObject> Object(const std::string& name, bool rect = false) {
        return SceneObject::Create(name, rect);
    }
    // Fills in the fields the tests vary most; snapping and rotateMode keep their defaults unless
    // a test sets them on the result. The spec holds a plain pointer to the transform and does not
    // keep the object alive, so the caller must hold on to it.
    static TweenSpec Spec(SceneObject& object, TweenProperty property, glm::vec3 end, float duration,
                          Ease ease = DEFAULT_EASE) {
        TweenSpec spec;
        spec.target = &object.GetTransform();
        spec.property = property;
        spec.endValue = end;
        spec.duration = duration;
        spec.ease = ease;
        return spec;
    }
    TweenEngine& Engine() { return TweenEngine::Instance(); }

    // Held by pointer so it can be built after the resets in the constructor body; a plain member
    // would be constructed before them.
    std::unique_ptr<EngineHost> host;
};

// Each case runs for one second and is compared with its curve at four points on the way, then at
// the end. The linear local position, for example, has x = 1 + 10 * 0.25 = 3.5 at frame 15.
TEST_F(TweenEngineTest, EachPropertyFollowsItsCurveInGameTime) {
    // Fast at first, then slowing: at half the time it gives 1 - 0.25 = 0.75, so the world
    // position case has x = 15 at frame 30.
    auto quad = [](float t) { return 1.0f - (1.0f - t) * (1.0f - t); };  // the default curve
    auto linear = [](float t) { return t; };
    auto inCubic = [](float t) { return t * t * t; };
    struct Case {
        const char* name;
        TweenProperty property;
        Ease ease;
        std::function<float(float)> curve;
        glm::vec3 start, end;
        bool rect;
    } cases[] = {
        {"local position", TweenProperty::LocalPosition, Ease::Linear, linear, {1, 2, 3}, {11, -8, 3}, false},
        {"world position", TweenProperty::Position, DEFAULT_EASE, quad, {0, 0, 0}, {20, 4, -6}, false},
        {"local scale", TweenProperty::LocalScale, Ease::InCubic, inCubic, {1, 1, 1}, {3, 0.5f, 2}, false},
        {"size delta", TweenProperty::SizeDelta, Ease::Linear, linear, {100, 100, 0}, {300, 50, 0}, true},
    };
    for (const auto& c : cases) {
        // Under a moved and scaled parent, so world and local values differ.
        auto parent = Object("Parent", c.rect);
        // With this offset and the scale of 2, world x is 10 + 2 * local x. World x 20 is local x
        // 5, so a tween that mixed up the two spaces would miss its expected values.
        parent->GetTransform().SetLocalPosition({10, 0, 0});
        parent->GetTransform().SetLocalScale({2, 2, 2});
        auto child = SceneObject::CreateDetached("Child", c.rect);
        child->SetParent(parent.get(), false);
        Transform& t = child->GetTransform();
        // Reads back in the same space the tween writes. Size delta has two components, so it is
        // padded with z = 0 to fit the shared comparison.
        auto read = [&] {
            switch (c.property) {
            case TweenProperty::Position: return t.Position();
            case TweenProperty::LocalScale: return t.LocalScale();
            case TweenProperty::SizeDelta: return glm::vec3(child->GetRectTransform()->SizeDelta(), 0.0f);
            default: return t.LocalPosition();
            }
        };
        // The start has to be in place before To is called, because the tween takes its start
        // value at that moment.
        if (c.property == TweenProperty::Position) t.SetPosition(c.start);
        else if (c.property == TweenProperty::LocalScale) t.SetLocalScale(c.start);
        else if (c.property == TweenProperty::SizeDelta) child->GetRectTransform()->SetSizeDelta({c.start.x, c.start.y});
        else t.SetLocalPosition(c.start);

        auto tween = Engine().To(Spec(*child, c.property, c.end, 1.0f, c.ease));
        int done = 0;
        tween->SetOnComplete([&] { ++done; });
        int frame = 0;
        for (int at : {15, 30, 45, 59}) {
            // The listed frames are counted from the start, so just the difference is run: 15, 15,
            // 15 and then 14.
            Frames(at - frame);
            frame = at;
            float p = c.curve(at * DT);
            ExpectVec(read(), c.start + (c.end - c.start) * p, std::string(c.name) + " at frame " + std::to_string(at));
        }
        // Frame 59 is one step short of the full second, so a completion here would be early.
        EXPECT_EQ(done, 0) << c.name;
        // Frame 60 has to finish the tween even if sixty rounded steps do not sum to exactly 1.
        // The tighter tolerance below checks that the end value itself is reached.
        Frames(1);
        ExpectVec(read(), c.end, std::string(c.name) + " at the end", 1e-4f);
        EXPECT_EQ(done, 1) << c.name;
        EXPECT_FALSE(tween->IsActive()) << c.name;
        // Further frames must not run the completion a second time.
        Frames(5);
        EXPECT_EQ(done, 1) << c.name;
    }
}

TEST_F(TweenEngineTest, StartValueIsReadWhenTheTweenIsMadeAndEarlierTweensKeepRunning) {
    auto object = Object("A");
    object->GetTransform().SetLocalPosition({0, 0, 0});
    // The returned handle is dropped, yet the tween runs on, so the engine keeps its own reference
    // to it.
    Engine().To(Spec(*object, TweenProperty::LocalPosition, {10, 0, 0}, 1.0f, Ease::Linear));
    // A second tween of another property on the same object does not stop the first.
    Engine().To(Spec(*object, TweenProperty::LocalScale, {2, 2, 2}, 0.5f, Ease::Linear));
    object->GetTransform().SetLocalPosition({100, 100, 100});  // moved after the call: ignored
    Frames(30);
    // 0 + 10 * 0.5 = 5: the tween overwrites the move to 100 with values counted from the start it
    // recorded.
    ExpectVec(object->GetTransform().LocalPosition(), {5, 0, 0}, "position half way");
    ExpectVec(object->GetTransform().LocalScale(), {2, 2, 2}, "scale done");
    // The scale tween took 0.5 s and has left the engine by frame 30; the position tween has half
    // its time to go.
    EXPECT_EQ(Engine().ActiveCount(), 1);
}

TEST_F(TweenEngineTest, SnappingRoundsEveryValueSet) {
    auto object = Object("A");
    Engine().To(Spec(*object, TweenProperty::LocalPosition, {10, -10, 0.4f}, 1.0f, Ease::Linear));
    auto spec = Spec(*object, TweenProperty::LocalPosition, {10, -10, 0.4f}, 1.0f, Ease::Linear);
    spec.snapping = true;
    auto other = Object("B");
    // Pointing the same spec at B leaves snapping as the one difference in how the two tweens run.
    spec.target = &other->GetTransform();
    Engine().To(spec);
    // The ninth frame lands on a half, so elapsed time that drifted slightly below 0.15 s would
    // round to 1 instead of 2. That makes this check sensitive to how time is summed as well as to
    // rounding.
    Frames(9);  // 0.15 s: 1.5, -1.5
    ExpectVec(object->GetTransform().LocalPosition(), {1.5f, -1.5f, 0.06f}, "unsnapped");
    ExpectVec(other->GetTransform().LocalPosition(), {2, -2, 0}, "snapped: halves away from zero", 0.0f);
    Frames(51);
    // The z end value of 0.4 is snapped too, so a snapped tween may finish away from the end value
    // it was given.
    ExpectVec(other->GetTransform().LocalPosition(), {10, -10, 0}, "snapped end", 0.0f);
}

// Fast reduces the turn to the shorter arc, while FastBeyond360 covers the plain difference of the
// angles. From 170 to -170 the first turns +20 degrees, giving 175 at a quarter, and the second
// turns -340, giving 170 - 85 = 85.
TEST_F(TweenEngineTest, RotateModes) {
    struct Case {
        const char* name;
        RotateMode mode;
        glm::vec3 start, end;
        glm::vec3 quarter, half;  // Euler angles read back at 1/4 and 1/2 of the way
    } cases[] = {
        {"fast goes the short way through 180", RotateMode::Fast, {0, 0, 170}, {0, 0, -170}, {0, 0, 175}, {0, 0, 180}},
        {"fast takes 350 as -10", RotateMode::Fast, {0, 0, 0}, {0, 0, 350}, {0, 0, -2.5f}, {0, 0, -5}},
        {"beyond 360 goes the stated way", RotateMode::FastBeyond360, {0, 0, 170}, {0, 0, -170}, {0, 0, 85}, {0, 0, 0}},
        {"beyond 360 turns twice", RotateMode::FastBeyond360, {0, 0, 0}, {0, 0, 720}, {0, 0, 180}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto object = Object(c.name);
        object->GetTransform().SetLocalEulerAngles(c.start);
        auto spec = Spec(*object, TweenProperty::LocalRotation, c.end, 1.0f, Ease::Linear);
        spec.rotateMode = c.mode;
        Engine().To(spec);
        Frames(15);
        ExpectRotation(object->GetTransform().LocalRotation(), Transform::EulerToQuat(c.quarter),
                       std::string(c.name) + " at 1/4");
        Frames(15);
        ExpectRotation(object->GetTransform().LocalRotation(), Transform::EulerToQuat(c.half),
                       std::string(c.name) + " at 1/2");
        Frames(30);
        // Whole turns vanish in this comparison, so 350 matches -10 and 720 matches 0. The end
        // alone cannot tell the modes apart, which is why the points on the way are checked.
        ExpectRotation(object->GetTransform().LocalRotation(), Transform::EulerToQuat(c.end), std::string(c.name) + " end");
    }
    // Beyond 360 really goes round twice: 12 degrees further every frame, never back.
    auto spinner = Object("Spinner");
    auto spec = Spec(*spinner, TweenProperty::LocalRotation, {0, 0, 720}, 1.0f, Ease::Linear);
    spec.rotateMode = RotateMode::FastBeyond360;
    Engine().To(spec);
    float previous = 0.0f;
    for (int i = 1; i <= 60; ++i) {
        Frames(1);
        float z = spinner->GetTransform().LocalEulerAngles().z;
        // Takes the difference into the range -180 to 180, so the wrap does not look like a jump:
        // from 348 to 0 the raw difference is -348 and the remainder is 12. A backward turn would
        // come out negative.
        float step = std::remainder(z - previous, 360.0f);
        EXPECT_NEAR(step, 12.0f, 0.01f) << "frame " << i;
        previous = z;
    }
}

// In these modes the end value is an amount to add to the start rotation, not a target.
// Multiplying on the left turns about the world's axes, on the right about the object's own.
TEST_F(TweenEngineTest, AdditiveRotateModesAddAboutWorldOrOwnAxes) {
    // After this quarter turn about x the object's own z axis lies along the world's y axis. From
    // an unrotated start both multiplication orders would give the same result and the test could
    // not tell the modes apart.
    glm::quat start = Transform::EulerToQuat({90, 0, 0});
    struct Case {
        RotateMode mode;
        glm::quat half, end;
    } cases[] = {
        {RotateMode::WorldAxisAdd, Transform::EulerToQuat({0, 0, 45}) * start, Transform::EulerToQuat({0, 0, 90}) * start},
        {RotateMode::LocalAxisAdd, start * Transform::EulerToQuat({0, 0, 45}), start * Transform::EulerToQuat({0, 0, 90})},
    };
    for (const auto& c : cases) {
        // The object is given no parent, so local and world rotation coincide and both properties
        // must reach the same expected values.
        for (auto property : {TweenProperty::LocalRotation, TweenProperty::Rotation}) {
            auto object = Object("A");
            object->GetTransform().SetLocalRotation(start);
            auto spec = Spec(*object, property, {0, 0, 90}, 1.0f, Ease::Linear);
            spec.rotateMode = c.mode;
            Engine().To(spec);
            std::string what = "mode " + std::to_string(static_cast<int>(c.mode));
            Frames(30);
            ExpectRotation(object->GetTransform().Rotation(), c.half, what + " half way");
            Frames(30);
            ExpectRotation(object->GetTransform().Rotation(), c.end, what + " end");
        }
    }
}

// Parent and child both turn about z, so their angles simply add: 90 in the world is the parent's
// 30 plus a local 60. Writing the end value as a local rotation would give 120 in the world.
TEST_F(TweenEngineTest, WorldRotationEndsAtTheWorldAnglesUnderARotatedParent) {
    auto parent = Object("Parent");
    parent->GetTransform().SetLocalEulerAngles({0, 0, 30});
    auto child = SceneObject::CreateDetached("Child");
    child->SetParent(parent.get(), false);
    Engine().To(Spec(*child, TweenProperty::Rotation, {0, 0, 90}, 0.5f));
    Frames(30);
    ExpectVec(child->GetTransform().EulerAngles(), {0, 0, 90}, "world angles");
    ExpectVec(child->GetTransform().LocalEulerAngles(), {0, 0, 60}, "local angles");
}

TEST_F(TweenEngineTest, SequencesPlaceEntriesByAppendJoinIntervalAndInsert) {
    auto a = Object("A");
    auto b = Object("B");
    auto seq = Engine().NewSequence();
    // Append places an entry at the current end, Join starts it together with the entry appended
    // before it, and Insert uses a time counted from the start of the sequence.
    seq->Append(Spec(*a, TweenProperty::LocalPosition, {10, 0, 0}, 0.5f, Ease::Linear))   // 0 .. 0.5
        .Join(Spec(*b, TweenProperty::LocalPosition, {0, 10, 0}, 0.25f, Ease::Linear))    // 0 .. 0.25
        .AppendInterval(0.5f)                                                             // 0.5 .. 1
        .Append(Spec(*a, TweenProperty::LocalPosition, {10, 20, 0}, 0.5f, Ease::Linear))  // 1 .. 1.5
        .Insert(0.25f, Spec(*b, TweenProperty::LocalScale, {3, 3, 3}, 0.5f, Ease::Linear)); // 0.25 .. 0.75
    // The appended parts add up to 0.5 + 0.5 + 0.5. The inserted scale ends at 0.75, inside that
    // span, so it does not lengthen the sequence.
    EXPECT_FLOAT_EQ(seq->Duration(), 1.5f);
    Frames(5);
    ExpectVec(a->GetTransform().LocalPosition(), {0, 0, 0}, "nothing before Play");
    seq->Play();
    struct Check {
        int frame;
        // Frames count from Play, not from the five idle ones. At frame 15 the inserted scale is
        // just starting and still shows 1; at frame 30 it is half way at 2. At frame 75 the second
        // move would have x = 5 if its start had been taken at Append, when x was 0.
        glm::vec3 a, bPosition, bScale;
    } checks[] = {
        {15, {5, 0, 0}, {0, 10, 0}, {1, 1, 1}},
        {30, {10, 0, 0}, {0, 10, 0}, {2, 2, 2}},
        {54, {10, 0, 0}, {0, 10, 0}, {3, 3, 3}},   // in the interval
        {75, {10, 10, 0}, {0, 10, 0}, {3, 3, 3}},  // the second move starts from where the first ended
        {90, {10, 20, 0}, {0, 10, 0}, {3, 3, 3}},
    };
    int frame = 0;
    for (const auto& c : checks) {
        Frames(c.frame - frame);
        frame = c.frame;
        std::string at = " at frame " + std::to_string(c.frame);
        ExpectVec(a->GetTransform().LocalPosition(), c.a, "a" + at);
        ExpectVec(b->GetTransform().LocalPosition(), c.bPosition, "b" + at);
        ExpectVec(b->GetTransform().LocalScale(), c.bScale, "b scale" + at);
    }
    // Frame 90 is exactly 1.5 s, and the sequence ends in that frame without needing another.
    EXPECT_FALSE(seq->IsActive());
}

TEST_F(TweenEngineTest, LoopsRestartAndCompleteOnceAfterTheLast) {
    auto object = Object("A");
    object->GetTransform().SetLocalScale({1, 1, 1});
    auto seq = Engine().NewSequence();
    seq->Append(Spec(*object, TweenProperty::LocalScale, {2, 2, 2}, 0.5f, Ease::Linear))
        .Append(Spec(*object, TweenProperty::LocalScale, {1.5f, 1.5f, 1.5f}, 0.5f, Ease::Linear));
    std::vector<std::uint64_t> completedAt;
    // Records the host's frame number, so one list shows both when the completion ran and how
    // often.
    seq->SetLoops(2).SetOnComplete([&] { completedAt.push_back(host->Clock().frameCount); });
    seq->Play();
    Frames(30);
    ExpectVec(object->GetTransform().LocalScale(), {2, 2, 2}, "first stage done");
    // Frame 45 is half way through the second stage, which falls from 2 to 1.5.
    Frames(15);
    ExpectVec(object->GetTransform().LocalScale(), {1.75f, 1.75f, 1.75f}, "second stage half way");
    Frames(15);  // the first loop ends; the second starts again from the start scale
    EXPECT_EQ(seq->CompletedLoops(), 1);
    // On the boundary the next loop's start is shown, not the 1.5 the first loop ended on. Each
    // loop begins from the recorded start of 1, so the motion does not drift from loop to loop.
    ExpectVec(object->GetTransform().LocalScale(), {1, 1, 1}, "second loop begins");
    Frames(15);
    ExpectVec(object->GetTransform().LocalScale(), {1.5f, 1.5f, 1.5f}, "second loop, first stage half way");
    Frames(15);
    ExpectVec(object->GetTransform().LocalScale(), {2, 2, 2}, "second loop, first stage done");
    EXPECT_TRUE(completedAt.empty());
    // After the last loop there is nothing to wrap into, so frame 120 keeps the end value 1.5 and
    // runs the completion.
    Frames(30);
    ExpectVec(object->GetTransform().LocalScale(), {1.5f, 1.5f, 1.5f}, "end");
    EXPECT_EQ(completedAt, std::vector<std::uint64_t>{120});
    Frames(60);
    EXPECT_EQ(completedAt.size(), 1u);

    // For ever: never completes, keeps counting loops.
    auto forever = Engine().To(Spec(*object, TweenProperty::LocalPosition, {1, 0, 0}, 0.25f, Ease::Linear));
    bool done = false;
    forever->SetLoops(-1).SetOnComplete([&] { done = true; });
    // A loop of 0.25 s takes 15 frames, so 307 frames hold 20 full loops and 7 frames of the next,
    // which puts x at 7/15.
    Frames(60 * 5 + 7);
    EXPECT_FALSE(done);
    EXPECT_TRUE(forever->IsPlaying());
    EXPECT_EQ(forever->CompletedLoops(), 20);
    ExpectVec(object->GetTransform().LocalPosition(), {7.0f / 15.0f, 0, 0}, "7 frames into a loop");
}

// Update is called directly with large steps, so the clock's frame step plays no part. After two
// loops of 0.1 s, 0.05 s is left and moves the third loop half way, to 5; dropping that rest would
// show 0.
TEST_F(TweenEngineTest, ALongFrameCarriesOverLoopsWithoutLosingTheRest) {
    auto object = Object("A");
    auto tween = Engine().To(Spec(*object, TweenProperty::LocalPosition, {10, 0, 0}, 0.1f, Ease::Linear));
    int done = 0;
    tween->SetLoops(5).SetOnComplete([&] { ++done; });
    Engine().Update(0.25f);  // two loops and half a third
    EXPECT_EQ(tween->CompletedLoops(), 2);
    ExpectVec(object->GetTransform().LocalPosition(), {5, 0, 0}, "half the third loop");
    // Ten seconds would fill a hundred loops, but counting stops at the five asked for, and the
    // completion runs once, not once for each loop passed.
    Engine().Update(10.0f);  // far past the last loop
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tween->CompletedLoops(), 5);
    ExpectVec(object->GetTransform().LocalPosition(), {10, 0, 0}, "ends at the end value");
}

// A zero-length loop uses up no time, so an update that kept looping until the step was spent
// would not return. Counting one loop per frame keeps endless sequences of no length harmless.
TEST_F(TweenEngineTest, ZeroLengthLoopsCompleteOneLoopPerFrame) {
    auto object = Object("A");
    auto empty = Engine().NewSequence();
    empty->SetLoops(-1);
    empty->Play();
    auto instant = Engine().NewSequence();
    instant->Append(Spec(*object, TweenProperty::LocalPosition, {4, 0, 0}, 0.0f)).SetLoops(-1);
    instant->Play();
    int done = 0;
    auto three = Engine().NewSequence();
    // Three loops at one per frame put the completion in the third frame: none after two, one
    // after the next.
    three->AppendInterval(0.0f).SetLoops(3).SetOnComplete([&] { ++done; });
    three->Play();
    Frames(2);
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
    Frames(7);
    // 2 + 1 + 7 frames make ten loops for each of the endless sequences.
    EXPECT_EQ(empty->CompletedLoops(), 10);
    EXPECT_EQ(instant->CompletedLoops(), 10);
    EXPECT_TRUE(empty->IsPlaying());
    ExpectVec(object->GetTransform().LocalPosition(), {4, 0, 0}, "a zero-length entry shows its end value");
}

TEST_F(TweenEngineTest, KillWithOrWithoutCompletingAndKillEveryTweenOfATarget) {
    auto object = Object("A");
    auto other = Object("B");
    int completions = 0;
    // Shared by several tweens, so the total shows whether any of them completed.
    auto count = [&] { ++completions; };
    auto move = Engine().To(Spec(*object, TweenProperty::LocalPosition, {10, 0, 0}, 1.0f, Ease::Linear));
    move->SetOnComplete(count);
    auto scale = Engine().To(Spec(*object, TweenProperty::LocalScale, {3, 3, 3}, 1.0f, Ease::Linear));
    scale->SetOnComplete(count);
    auto seq = Engine().NewSequence();  // a sequence touching the object counts as its tween
    // The rotation entry is just due to begin at frame 30, when the kill comes, so a sequence
    // counts for a target even before it has visibly moved it.
    seq->AppendInterval(0.5f).Append(Spec(*object, TweenProperty::LocalRotation, {0, 0, 90}, 1.0f)).SetOnComplete(count);
    seq->Play();
    auto untouched = Engine().To(Spec(*other, TweenProperty::LocalPosition, {0, 6, 0}, 1.0f, Ease::Linear));
    Frames(30);

    EXPECT_EQ(Engine().TweensOf(&object->GetTransform()).size(), 3u);
    // Returns how many tweens it ended. With false they stop where they are and their completions
    // do not run.
    EXPECT_EQ(Engine().KillTweensOf(&object->GetTransform(), false), 3);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(seq->IsActive());
    ExpectVec(object->GetTransform().LocalPosition(), {5, 0, 0}, "killed where it was");
    // Also gives the other object's tween its remaining half second, which shows that the kill
    // touched just the named target.
    Frames(30);
    ExpectVec(object->GetTransform().LocalPosition(), {5, 0, 0}, "stays there");
    EXPECT_EQ(Engine().KillTweensOf(&object->GetTransform(), false), 0);
    ExpectVec(other->GetTransform().LocalPosition(), {0, 6, 0}, "other object done");

    // Completing jumps to the end and runs the completion once.
    auto again = Engine().To(Spec(*object, TweenProperty::LocalPosition, {-10, 0, 0}, 1.0f, Ease::Linear));
    // An endless tween has no last loop, yet completing it puts the object on the end value and
    // ends the tween.
    again->SetLoops(-1).SetOnComplete(count);
    Frames(6);
    EXPECT_EQ(Engine().KillTweensOf(&object->GetTransform(), true), 1);
    EXPECT_EQ(completions, 1);
    ExpectVec(object->GetTransform().LocalPosition(), {-10, 0, 0}, "completed");
    // The tween has already ended, so completing it again must not run the callback twice.
    again->Kill(true);
    EXPECT_EQ(completions, 1);
    (void)untouched;
}

// The tween covers 6 units in 60 frames, or 0.1 a frame, so each expected value counts the frames
// that took effect: ten give 1, and frames spent paused or at time scale 0 add nothing.
TEST_F(TweenEngineTest, PauseRestartAndTimeScaleZeroFreeze) {
    auto object = Object("A");
    auto tween = Engine().To(Spec(*object, TweenProperty::LocalPosition, {6, 0, 0}, 1.0f, Ease::Linear));
    Frames(10);
    tween->Pause();
    Frames(10);
    ExpectVec(object->GetTransform().LocalPosition(), {1, 0, 0}, "paused");
    tween->Play();
    host->Clock().timeScale = 0.0f;
    Frames(10);
    ExpectVec(object->GetTransform().LocalPosition(), {1, 0, 0}, "time scale 0");
    host->Clock().timeScale = 2.0f;
    // Five frames at double speed count as ten, which takes x from 1 to 2.
    Frames(5);
    ExpectVec(object->GetTransform().LocalPosition(), {2, 0, 0}, "twice as fast");
    // Writes the start value at once, before another frame runs, and leaves the tween playing.
    tween->Restart();
    ExpectVec(object->GetTransform().LocalPosition(), {0, 0, 0}, "back at the start value");
    host->Clock().timeScale = 1.0f;
    Frames(30);
    ExpectVec(object->GetTransform().LocalPosition(), {3, 0, 0}, "restarted");
}

TEST_F(TweenEngineTest, ADestroyedTargetEndsItsTweensWithoutCompletion) {
    auto object = Object("A");
    auto parent = Object("P");
    auto child = SceneObject::CreateDetached("C");
    child->SetParent(parent.get(), false);
    int completions = 0;
    auto single = Engine().To(Spec(*object, TweenProperty::LocalPosition, {1, 0, 0}, 0.5f));
    single->SetOnComplete([&] { ++completions; });
    auto seq = Engine().NewSequence();
    // The child's scale would begin at 0.2 s, or frame 12, and the child is destroyed after frame
    // 3. The sequence therefore has to end although the entry with the lost target has not begun.
    seq->AppendInterval(0.2f).Append(Spec(*child, TweenProperty::LocalScale, {2, 2, 2}, 0.2f)).SetOnComplete([&] { ++completions; });
    seq->Play();
    Frames(3);
    SceneObject::Destroy(object.get());
    SceneObject::DestroyImmediate(parent.get());  // the child goes with its parent
    // Drops the test's own reference to one target while the child is still held, so the engine
    // has to cope with a destroyed object both with and without a remaining holder here.
    object.reset();
    // Long enough for both to have finished, at 0.5 s and 0.4 s, had their targets lived, so a
    // late completion would show up.
    Frames(60);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(single->IsActive());
    EXPECT_FALSE(seq->IsActive());
    EXPECT_EQ(Engine().ActiveCount(), 0);
    // Asking for completion after the target is gone must neither run the callback nor bring the
    // tween back.
    single->Kill(true);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenEngineTest, AThrowingCompletionIsLoggedAndTheOtherTweensStillAdvance) {
    testing::LogCapture log;
    auto a = Object("A");
    auto b = Object("B");
    auto first = Engine().To(Spec(*a, TweenProperty::LocalPosition, {1, 0, 0}, 0.5f));
    first->SetOnComplete([] { throw std::runtime_error("boom"); });
    int later = 0;
    auto second = Engine().To(Spec(*b, TweenProperty::LocalPosition, {0, 8, 0}, 0.5f, Ease::Linear));
    second->SetOnComplete([&] { ++later; });
    // Both tweens last 30 frames and so end in the same update. If the exception left the engine's
    // loop, the second tween could miss its final step and the host's frame would throw.
    EXPECT_NO_THROW(Frames(30));
    EXPECT_EQ(later, 1);
    ExpectVec(b->GetTransform().LocalPosition(), {0, 8, 0}, "second finished in the same update");
    EXPECT_TRUE(log->Contains("tween completion failed: boom"));
}

TEST_F(TweenEngineTest, ATweenPlayedFromACompletionStartsInTheNextFrame) {
    auto object = Object("A");
    std::shared_ptr<Tween> next;
    auto first = Engine().To(Spec(*object, TweenProperty::LocalPosition, {6, 0, 0}, 0.5f, Ease::Linear));
    first->SetOnComplete([&] {
        // The start value is taken inside the completion, so the object must already be at its end
        // value by then; x then stays at 6 while y moves.
        next = Engine().To(Spec(*object, TweenProperty::LocalPosition, {6, 6, 0}, 0.5f, Ease::Linear));
    });
    Frames(30);
    ASSERT_TRUE(next);
    // A tween added during an update waits for the next one. Advancing it at once would put y at
    // 0.2 here and shift a chain one frame ahead at each link.
    ExpectVec(object->GetTransform().LocalPosition(), {6, 0, 0}, "chained tween not yet advanced");
    Frames(15);
    ExpectVec(object->GetTransform().LocalPosition(), {6, 3, 0}, "chained tween half way");
}

}  // namespace
}  // namespace slidekit::platform
