/*
 * Runs coroutine tasks against a host that is stepped frame by frame. A task starts running when
 * its coroutine is called and goes on to its first unfinished wait; the tests then run frames and
 * look at its state, its result and the logged errors. The scheduler must exist before a coroutine
 * waits for a frame or a time. Routines are also tied to an owner, and either the owner or the
 * scheduler going away ends them early.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/AsyncScheduler.h"
#include "core/async/RoutineOwner.h"
#include "core/async/Task.h"
#include "core/async/TaskCompletionSource.h"
#include "core/async/Waits.h"
#include "core/modules/GameLauncher.h"
#include "core/modules/ModuleManager.h"
#include "platform/EngineHost.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"

namespace slidekit::core {
namespace {

class TaskTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host.RunFrame();
    }
    // The match is at position 0 only, so a record that merely quotes the prefix further on is not
    // counted.
    int UnhandledLines() {
        int n = 0;
        for (const auto& r : log->Records())
            if (r.message.rfind("Unhandled asynchronous error: ", 0) == 0) ++n;
        return n;
    }

    // Members are destroyed in reverse order: the scheduler goes before the host it was built on,
    // and the log capture outlives both.
    testing::LogCapture log;
    platform::EngineHost host;
    AsyncScheduler scheduler{host};
};

// With frames at 0 the loop is skipped and the task is finished when the call returns.
Task<int> ValueAfterFrames(int value, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    co_return value;
}

// The first await ends in frame 1 and the second needs two more frames, so the sum 2 + 3 = 5 is
// ready in frame 3. The trace entry marks when the outer coroutine goes on after the inner one
// ends.
Task<int> Sum(std::vector<std::string>* trace) {
    int a = co_await ValueAfterFrames(2, 1);
    trace->push_back("resumed");
    int b = co_await ValueAfterFrames(3, 2);
    co_return a + b;
}

TEST_F(TaskTest, AwaitedValuesFlowBackAndContinuationsRunInTheContinuationsPhase) {
    std::vector<std::string> trace;
    // These two handlers bracket the continuations: "resumed" has to land between "tick" and
    // "after" within one frame.
    host.AddPhaseHandler(platform::FramePhase::FrameTick, 0, [&] { trace.push_back("tick"); });
    host.AddPhaseHandler(platform::FramePhase::AfterFrameTick, 0, [&] { trace.push_back("after"); });

    Task<int> sum = Sum(&trace);
    EXPECT_FALSE(sum.IsCompleted());
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"tick", "resumed", "after"}));
    Frames(1);
    EXPECT_FALSE(sum.IsCompleted());
    Frames(1);
    ASSERT_TRUE(sum.IsSucceeded());
    EXPECT_EQ(sum.Result(), 5);
}

// The message is taken by value because the coroutine reads it a frame later, when a caller's
// temporary string would be gone.
Task<int> FailAfterAFrame(std::string message) {
    co_await NextFrame();
    throw std::runtime_error(message);
}

// Adding 1 shows that the value went through this coroutine: 9 comes out as 10. When the inner
// task fails, the await throws before the addition and the error becomes this task's own.
Task<int> PassThrough(Task<int> inner) { co_return co_await inner + 1; }

Task<void> Catch(Task<int> inner, std::string* caught) {
    try {
        (void)co_await inner;
    } catch (const std::runtime_error& e) {
        *caught = e.what();
    }
}

TEST_F(TaskTest, ErrorsTravelThroughEveryAwaitAndAreNotReportedWhenCaught) {
    std::string caught;
    Task<int> inner = FailAfterAFrame("level file 'L7' is missing");
    Task<int> middle = PassThrough(inner);
    Task<void> outer = Catch(middle, &caught);
    Frames(1);
    EXPECT_TRUE(inner.IsFailed());
    EXPECT_TRUE(middle.IsFailed());
    EXPECT_TRUE(outer.IsSucceeded());
    EXPECT_EQ(caught, "level file 'L7' is missing");
    EXPECT_THROW(middle.Result(), std::runtime_error);
    // An unobserved error is logged at the latest when the last handle goes, so the handles are
    // dropped before the lines are counted.
    inner = {};
    middle = {};
    EXPECT_EQ(UnhandledLines(), 0);
}

TEST_F(TaskTest, AnErrorNobodyObservesIsLoggedOnceAndTheGameGoesOn) {
    RoutineOwner owner;
    (void)FailAfterAFrame("fire and forget");  // handle dropped at once
    (void)owner.StartRoutine(FailAfterAFrame("routine on a living owner"));
    // While this handle lives, its error could still be read, so it is not among the two lines
    // counted after the frames. Dropping it below adds the third.
    Task<int> held = FailAfterAFrame("held but never awaited");
    Task<int> read = FailAfterAFrame("read through Error()");
    Frames(2);
    EXPECT_EQ(UnhandledLines(), 2);
    EXPECT_TRUE(log->Contains("Unhandled asynchronous error: fire and forget"));
    EXPECT_TRUE(log->Contains("Unhandled asynchronous error: routine on a living owner"));
    // Reading the error counts as observing it, which is why dropping this handle leaves the count
    // at 3 and not 4.
    EXPECT_NE(read.Error(), nullptr);
    held = {};
    read = {};
    EXPECT_EQ(UnhandledLines(), 3);
    EXPECT_TRUE(log->Contains("Unhandled asynchronous error: held but never awaited"));
}

// Notes both clocks at the moment of waking, so the caller can measure the wait on the clock it
// was meant to follow.
Task<void> RecordWake(float seconds, bool realTime, const platform::GameClock* clock, float* wokeAtTime,
                      double* wokeAtReal) {
    if (realTime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    *wokeAtTime = clock->time;
    *wokeAtReal = clock->realtimeSinceStartup;
}

TEST_F(TaskTest, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsDoNot) {
    struct Case {
        bool realTime;
        bool expectWakeWhilePaused;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.realTime ? "real time" : "game time");
        host.Clock().timeScale = 1.0f;
        Frames(3);
        const float startTime = host.Clock().time;
        const double startReal = host.Clock().realtimeSinceStartup;
        float wokeAtTime = -1;
        double wokeAtReal = -1;
        Task<void> t = RecordWake(0.5f, c.realTime, &host.Clock(), &wokeAtTime, &wokeAtReal);
        // The pause begins after the wait has started, so the game-time case has its full 0.5 s
        // still to go when the scale returns to 1.
        host.Clock().timeScale = 0.0f;
        Frames(60);  // a whole real second with the game paused
        EXPECT_EQ(t.IsCompleted(), c.expectWakeWhilePaused);
        host.Clock().timeScale = 1.0f;
        int frames = 0;
        // Half a second takes about 30 frames at 60 per second; the limit of 100 keeps a wait that
        // never wakes from hanging the test. The real-time case is already done and skips the
        // loop.
        while (!t.IsCompleted() && frames < 100) {
            Frames(1);
            ++frames;
        }
        ASSERT_TRUE(t.IsSucceeded());
        if (c.realTime) {
            EXPECT_GE(wokeAtReal - startReal, 0.5);
            // A wait ends in the first frame at or past its time, so it may be late by up to one
            // frame, 1/60 s, plus a little for rounding.
            EXPECT_LT(wokeAtReal - startReal, 0.5 + 1.0 / 60 + 1e-6);
        } else {
            EXPECT_GE(wokeAtTime - startTime, 0.5f);
            EXPECT_LT(wokeAtTime - startTime, 0.5f + 1.0f / 60 + 1e-5f);
        }
    }
}

Task<void> CountFrames(const platform::GameClock* clock, std::vector<std::uint64_t>* frames, int n) {
    for (int i = 0; i < n; ++i) {
        co_await NextFrame();
        frames->push_back(clock->frameCount);
    }
}

// Each new await is made while the scheduler is resuming waiters. If it were served in that same
// pass, one frame number would be recorded several times instead of 1, 2, 3, 4.
TEST_F(TaskTest, NextFrameResumesOncePerFrameEvenWhenAwaitedDuringAPass) {
    std::vector<std::uint64_t> frames;
    Task<void> t = CountFrames(&host.Clock(), &frames, 4);
    Frames(6);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_TRUE(t.IsSucceeded());
}

Task<void> AwaitCondition(std::function<bool()> condition, bool* woke, std::string* error) {
    try {
        co_await WaitUntil(std::move(condition));
        *woke = true;
    } catch (const std::exception& e) {
        *error = e.what();
    }
}

TEST_F(TaskTest, ConditionIsPolledOncePerFrameAndItsErrorReachesTheAwaiter) {
    int polls = 0;
    bool ready = false;
    bool woke = false;
    std::string error;
    // The comma operator counts the poll first and then returns ready, so polls that answer false
    // are counted too.
    Task<void> t = AwaitCondition([&] { return ++polls, ready; }, &woke, &error);
    EXPECT_EQ(polls, 1);  // tested once at the await
    Frames(5);
    // One test at the await plus one in each of five frames makes 6. The seventh answers true, and
    // the later frames add none.
    EXPECT_EQ(polls, 6);
    EXPECT_FALSE(woke);
    ready = true;
    Frames(1);
    EXPECT_TRUE(woke);
    Frames(2);
    EXPECT_EQ(polls, 7);

    bool failWoke = false;
    bool fail = false;
    // The flag is still false when the await makes its first test, so the exception is thrown from
    // a poll inside a frame and has to be carried to the awaiter.
    Task<void> failing = AwaitCondition(
        [&]() -> bool {
            if (fail) throw std::runtime_error("asset store closed");
            return false;
        },
        &failWoke, &error);
    fail = true;
    Frames(1);
    EXPECT_FALSE(failWoke);
    EXPECT_EQ(error, "asset store closed");

    bool emptyWoke = false;
    // An empty condition fails at the await itself, without a frame being run.
    Task<void> empty = AwaitCondition(std::function<bool()>(), &emptyWoke, &error);
    EXPECT_FALSE(emptyWoke);
    EXPECT_EQ(error, "WaitUntil: the condition is empty");
}

// The condition forms WaitUntil takes, and the one it refuses at compile time:
// a lambda owning state written inside the call (GCC 12 destroys its captures
// twice when that call is part of a co_await).
auto OwningCondition(std::shared_ptr<int> p, std::string s) {
    // Called only inside decltype, so the body never runs; what matters is the closure's type,
    // whose two captures both have destructors.
    return [p, s] { return p != nullptr && !s.empty(); };
}
// A reference and an int need no destructor, which is what sets this closure apart from the owning
// one.
auto ReferringCondition(const std::shared_ptr<int>& p) {
    return [&p, n = 3] { return p != nullptr && n > 0; };
}
using Owning = decltype(OwningCondition(nullptr, ""));
using Referring = decltype(ReferringCondition(nullptr));
static_assert(!detail::SafeConditionArgument<Owning>, "a temporary owning lambda is refused");
static_assert(detail::SafeConditionArgument<Owning&>, "a named owning lambda is copied");
static_assert(detail::SafeConditionArgument<const Owning&>, "a named owning lambda is copied");
static_assert(detail::SafeConditionArgument<Referring>, "references and numbers are copied bit for bit");
static_assert(detail::SafeConditionArgument<std::function<bool()>>, "a std::function is no aggregate");
static_assert(detail::SafeConditionArgument<bool (*)()>, "a function pointer is copied bit for bit");

// Every form below holds state with a destructor across its suspension: the
// state must stay alive until the coroutine resumes or is destroyed, and be
// released exactly once (a double release is what the sanitizer build catches).
struct AwaitForm {
    const char* name;
    // Each form keeps the token alive through its own copies, so the token's use count tells
    // whether the state was released. Only the last form uses the source.
    Task<std::string> (*start)(std::shared_ptr<std::string> token, TaskCompletionSource<std::string> source);
    // False when it waits for the source alone: a scheduler going away leaves it waiting.
    bool waitsOnScheduler = true;
};

// The label is checked after two waits, so a parameter that did not survive them shows up as a
// wrong result. Forty characters are more than the usual small-string buffer holds, so the string
// owns heap memory.
Task<std::string> Relay(std::shared_ptr<std::string> value, std::string label) {
    co_await NextFrame();
    co_await NextFrame();
    co_return label == std::string(40, '+') ? *value : "label lost";
}

// The token is read only after the wait, so the parameter must live in the coroutine until then.
Task<std::string> AfterSeconds(std::shared_ptr<std::string> token, float seconds, bool realTime) {
    if (realTime)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    co_return *token;
}

// The function is called two frames later, so whatever it captured has to survive both waits.
Task<std::string> Produce(std::function<std::string()> produce) {
    co_await NextFrame();
    co_await NextFrame();
    co_return produce();
}

const AwaitForm awaitForms[] = {
    {"WaitUntil with a named lambda owning state",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         int polls = 0;
         // The counter may be captured by reference because it lives in the coroutine across the
         // wait. It reaches 1 at the await, 2 in the first frame and 3 in the second, where the
         // condition first holds, so the form is still waiting after one frame.
         auto ready = [token, label = std::string(40, 'L'), &polls] { return ++polls > 2 && label.size() == 40; };
         co_await WaitUntil(ready);
         co_return *token;
     }},
    {"WaitUntil with a std::function moved in",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         // The counter is shared because the function is moved into the wait: any copy of the
         // closure goes on with the same count.
         auto polls = std::make_shared<int>(0);
         std::function<bool()> ready = [token, polls] { return ++*polls > 2 && !token->empty(); };
         co_await WaitUntil(std::move(ready));
         co_return *token;
     }},
    {"WaitUntil with a lambda capturing by reference",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         int polls = 0;
         // An unnamed lambda is accepted here since it captures references only; what they refer
         // to stays in the suspended coroutine.
         co_await WaitUntil([&] { return ++polls > 2 && !token->empty(); });
         co_return *token;
     }},
    {"a task temporary taking state by value",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         co_return co_await Relay(token, std::string(40, '+'));
     }},
    {"a task temporary in a larger expression",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         // The joined text is 48 + 40 = 88 characters long. Cutting it to the token's 48 gives the
         // token's text back, provided the left part came through the await intact.
         std::string got = std::string(*token) + co_await Relay(std::make_shared<std::string>(40, 'x'), std::string(40, '+'));
         co_return got.substr(0, token->size());
     }},
    {"a task waiting for game time",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         // At 60 frames a second 0.05 s is about three frames, so this form too is unfinished
         // after the first one.
         co_return co_await AfterSeconds(token, 0.05f, false);
     }},
    {"a task waiting for real time",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         co_return co_await AfterSeconds(token, 0.05f, true);
     }},
    {"a task taking a std::function that owns state",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string>) -> Task<std::string> {
         std::function<std::string()> produce = [token] { return *token; };
         co_return co_await Produce(produce);
     }},
    {"a completion source's task temporary",
     [](std::shared_ptr<std::string> token, TaskCompletionSource<std::string> source) -> Task<std::string> {
         // A value other than "done" is passed on as it is and then fails the comparison with the
         // token.
         std::string got = co_await source.GetTask();
         co_return got == "done" ? *token : got;
     },
     false},
};

// Runs each form through three endings: it resumes, its owner stops it, or its scheduler is
// destroyed.
TEST_F(TaskTest, StateHeldAcrossAnAwaitLivesUntilItEndsAndIsReleasedOnce) {
    enum class End { Resumed, OwnerStopped, SchedulerDestroyed };
    for (const AwaitForm& form : awaitForms) {
        for (End end : {End::Resumed, End::OwnerStopped, End::SchedulerDestroyed}) {
            SCOPED_TRACE(std::string(form.name) + (end == End::Resumed        ? ", resumed"
                                                   : end == End::OwnerStopped ? ", owner stopped"
                                                                              : ", scheduler destroyed"));
            auto token = std::make_shared<std::string>(48, 't');
            TaskCompletionSource<std::string> source;
            // Held in an optional so that it can be destroyed in the middle of a wait while the
            // host lives on. It has to exist before the form starts, since the form's waits go to
            // it.
            std::optional<AsyncScheduler> inner(std::in_place, host);
            RoutineOwner owner;
            Task<std::string> task = owner.StartRoutine(form.start(token, source));
            Frames(1);
            ASSERT_FALSE(task.IsCompleted());
            EXPECT_GT(token.use_count(), 1);
            if (end == End::OwnerStopped) owner.StopRoutines();
            // A stopped routine also loses its scheduler here, which must not release the already
            // cancelled coroutine a second time.
            if (end != End::Resumed) inner.reset();
            // The form that waits for the source alone survives the loss of the scheduler, so it
            // is completed like a resumed one.
            if (end == End::Resumed || (end == End::SchedulerDestroyed && !form.waitsOnScheduler)) {
                source.SetResult("done");
                for (int i = 0; i < 20 && !task.IsCompleted(); ++i) Frames(1);
                ASSERT_TRUE(task.IsSucceeded());
                EXPECT_EQ(task.Result(), *token);
            } else {
                EXPECT_TRUE(task.IsCancelled());
            }
            // One reference is the test's own. More would mean state left behind, although the
            // task handle is still held: the state goes when the coroutine ends, not with the last
            // handle.
            EXPECT_EQ(token.use_count(), 1);
            EXPECT_EQ(*token, std::string(48, 't'));
        }
    }
    EXPECT_EQ(UnhandledLines(), 0);
}

Task<std::string> AwaitSource(Task<std::string> source) { co_return "got " + co_await source; }

TEST_F(TaskTest, CompletionSourceResumesItsAwaitersInTheSameFramesContinuations) {
    TaskCompletionSource<std::string> source;
    Task<std::string> first = AwaitSource(source.GetTask());
    Task<std::string> second = AwaitSource(source.GetTask());
    std::vector<std::string> seenAfter;
    // The result is set in FrameTick, and by AfterFrameTick of the same frame the awaiter must
    // already have finished.
    host.AddPhaseHandler(platform::FramePhase::FrameTick, 0, [&] { source.SetResult("atlas"); });
    host.AddPhaseHandler(platform::FramePhase::AfterFrameTick, 0, [&] {
        seenAfter.push_back(first.IsCompleted() ? first.Result() : "pending");
    });
    Frames(1);
    EXPECT_EQ(seenAfter, (std::vector<std::string>{"got atlas"}));
    EXPECT_EQ(second.Result(), "got atlas");
    // The first outcome stands: later attempts return false and the value stays "atlas".
    EXPECT_FALSE(source.SetResult("again"));
    EXPECT_FALSE(source.SetError(std::runtime_error("late")));
    EXPECT_EQ(source.GetTask().Result(), "atlas");
}

TEST_F(TaskTest, DroppedOrCancelledSourceCancelsItsAwaitersWithoutAnUnhandledLine) {
    Task<std::string> awaiting;
    {
        // Goes out of scope without an outcome, which has to cancel the awaiter instead of leaving
        // it waiting for good.
        TaskCompletionSource<std::string> source;
        awaiting = AwaitSource(source.GetTask());
    }
    Task<std::string> viaCancel;
    TaskCompletionSource<std::string> cancelled;
    viaCancel = AwaitSource(cancelled.GetTask());
    EXPECT_TRUE(cancelled.SetCancelled());
    Frames(1);
    EXPECT_TRUE(awaiting.IsCancelled());
    EXPECT_TRUE(viaCancel.IsCancelled());
    EXPECT_THROW(awaiting.Result(), TaskCancelled);
    EXPECT_EQ(UnhandledLines(), 0);
}

// Counts its own destruction, so a value of 1 proves that the locals of a stopped coroutine were
// destroyed exactly once.
struct Alive {
    int* destroyed;
    ~Alive() { ++*destroyed; }
};

// Never returns by itself: it ends only by being stopped at its wait, and ticks shows how often it
// was resumed.
Task<void> Ticker(int* ticks, int* destroyed) {
    Alive guard{destroyed};
    for (;;) {
        co_await NextFrame();
        ++*ticks;
    }
}

// Takes a pointer to the owning pointer so that the routine can destroy its own owner. The first
// increment still happens, the second is never reached, and so the caller expects 1.
Task<void> StopOwnOwner(std::unique_ptr<RoutineOwner>* owner, int* afterStop) {
    co_await NextFrame();
    owner->reset();  // the routine is running: it stops at its next wait
    ++*afterStop;
    co_await NextFrame();
    ++*afterStop;
}

Task<void> AwaitRoutine(Task<void> routine, bool* sawCancel) {
    try {
        co_await routine;
    } catch (const TaskCancelled&) {
        *sawCancel = true;
    }
}

TEST_F(TaskTest, RoutinesStopWhenTheirOwnerGoesAway) {
    auto owner = std::make_unique<RoutineOwner>();
    int ticks = 0;
    int destroyed = 0;
    bool sawCancel = false;
    Task<void> routine = owner->StartRoutine(Ticker(&ticks, &destroyed));
    // The watcher is not started on the owner, so it outlives the routine and gets the
    // cancellation as an exception.
    Task<void> watcher = AwaitRoutine(routine, &sawCancel);
    EXPECT_EQ(owner->RunningRoutines(), 1u);
    Frames(3);
    EXPECT_EQ(ticks, 3);
    owner.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(routine.IsCancelled());
    Frames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(sawCancel);

    int afterStop = 0;
    owner = std::make_unique<RoutineOwner>();
    Task<void> self = owner->StartRoutine(StopOwnOwner(&owner, &afterStop));
    Frames(3);
    EXPECT_EQ(afterStop, 1);
    EXPECT_TRUE(self.IsCancelled());
    EXPECT_EQ(UnhandledLines(), 0);
}

// After the reset there is no further wait at which the routine could be stopped, so the value 7
// still reaches the task, which ends as succeeded and not as cancelled.
Task<int> StopOwnOwnerThenReturn(std::unique_ptr<RoutineOwner>* owner) {
    co_await NextFrame();
    owner->reset();
    co_return 7;
}

TEST_F(TaskTest, ARoutineThatEndsWithoutWaitingAfterItsOwnerStoppedEndsAsItReturns) {
    auto owner = std::make_unique<RoutineOwner>();
    Task<int> routine = owner->StartRoutine(StopOwnOwnerThenReturn(&owner));
    Frames(1);
    EXPECT_EQ(owner, nullptr);
    ASSERT_TRUE(routine.IsSucceeded());
    EXPECT_EQ(routine.Result(), 7);
}

TEST_F(TaskTest, DestroyingTheSchedulerEndsEveryCoroutineStillWaitingOnIt) {
    int ticks = 0;
    int destroyed = 0;
    bool sawCancel = false;
    // Both handles are declared outside the block so that their state can be examined after the
    // scheduler is gone.
    Task<void> routine;
    Task<void> watcher;
    {
        AsyncScheduler inner(host);
        routine = Ticker(&ticks, &destroyed);
        watcher = AwaitRoutine(routine, &sawCancel);
        Frames(2);
        // Only the ticker waits on the scheduler itself; the watcher waits for the ticker's task
        // and is not counted.
        EXPECT_EQ(inner.PendingCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(routine.IsCancelled());
    EXPECT_TRUE(watcher.IsCancelled());  // destroyed with the scheduler too
    // The watcher was destroyed where it was suspended and not resumed, so its catch block never
    // ran.
    EXPECT_FALSE(sawCancel);
    Frames(2);
    EXPECT_EQ(ticks, 2);
}

// A unique_ptr cannot be copied, so the value has to be moved on its way into the task and out to
// the awaiter.
Task<std::unique_ptr<int>> MakeOwned(int v) {
    co_await NextFrame();
    co_return std::make_unique<int>(v);
}

Task<int> Unwrap(Task<std::unique_ptr<int>> t) { co_return *co_await t; }

TEST_F(TaskTest, MoveOnlyValuesAndAlreadyFinishedTasks) {
    Task<int> unwrapped = Unwrap(MakeOwned(41));
    Frames(1);
    EXPECT_EQ(unwrapped.Result(), 41);

    Task<int> ready = PassThrough(Task<int>::FromResult(9));
    EXPECT_EQ(ready.Result(), 10);  // no suspension: done before the call returns
    std::string caught;
    Task<void> failed = Catch(Task<int>::FromError(std::make_exception_ptr(std::runtime_error("early"))), &caught);
    EXPECT_TRUE(failed.IsSucceeded());
    EXPECT_EQ(caught, "early");
    // A default-made task stands for no work at all, so asking for its result is a logic error.
    EXPECT_THROW(Task<int>().Result(), std::logic_error);
}

TEST(TaskOnLauncher, TheLauncherDrivesAsyncWorkAndOwnsRoutinesUntilItGoes) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    platform::EngineHost host;
    int ticks = 0;
    int destroyed = 0;
    Task<void> routine;
    {
        GameLauncher launcher;
        host.SetApplication(&launcher);
        host.Start();
        ASSERT_NE(AsyncScheduler::Current(), nullptr);
        routine = GameLauncher::It->StartRoutine(Ticker(&ticks, &destroyed));
        host.RunFrame();
        host.RunFrame();
        EXPECT_EQ(ticks, 2);
        // The host drops its pointer before the launcher is destroyed at the end of the block, so
        // it is not left with a dangling one.
        host.SetApplication(nullptr);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(routine.IsCancelled());
    EXPECT_EQ(AsyncScheduler::Current(), nullptr);
}

// Uses no fixture, so there is no current scheduler.
TEST(TaskWithoutScheduler, WaitsFailClearlyAndFinishedTasksStillComplete) {
    ASSERT_EQ(AsyncScheduler::Current(), nullptr);
    testing::LogCapture log;
    // The call itself does not throw: the failed wait is raised inside the coroutine and kept in
    // the task until Result is called.
    Task<int> waiting = ValueAfterFrames(1, 1);
    ASSERT_TRUE(waiting.IsFailed());
    EXPECT_THROW(waiting.Result(), std::logic_error);

    TaskCompletionSource<int> source;
    Task<int> plusOne = PassThrough(source.GetTask());
    source.SetResult(4);  // no scheduler: the awaiter resumes at once
    EXPECT_EQ(plusOne.Result(), 5);
}

}  // namespace
}  // namespace slidekit::core
