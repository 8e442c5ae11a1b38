/*
 * Checks that a coroutine started on a scene object lives no longer than that object. A routine
 * counts the frames in which it is resumed, the host is advanced by hand one frame at a time, and
 * the counter together with the task's state shows whether the object's end also ended the
 * routine.
 */
#include "resources/SceneObjectRoutines.h"

#include <gtest/gtest.h>

#include "core/async/AsyncScheduler.h"
#include "core/async/Waits.h"
#include "platform/EngineHost.h"
#include "platform/scene/SceneManager.h"
#include "support/FreshProcess.h"

namespace slidekit::resources {
namespace {

using platform::SceneObject;

// Has no exit of its own, so its task can end just by cancellation. The counter goes up after the
// wait, so it equals the number of resumptions, and the int must outlive the routine.
core::Task<void> CountFrames(int* frames) {
    for (;;) {
        auto next = core::NextFrame();
        co_await std::move(next);
        ++*frames;
    }
}

class ObjectRoutines : public testing::FreshProcessTest {
protected:
    void TearDown() override { ResetProcess(); }
    platform::EngineHost host;
    // Built from host, so host must stay declared above it.
    core::AsyncScheduler scheduler{host};
};

TEST_F(ObjectRoutines, RoutinesStopWhenTheirObjectIsDestroyed) {
    struct Case {
        const char* what;
        bool active;
        bool atEndOfFrame;
    } cases[] = {
        {"destroyed at once", true, false},
        {"destroyed at the end of the frame", true, true},
        {"never active, destroyed", false, false},
    };
    for (const auto& c : cases) {
        auto object = SceneObject::Create("runner");
        object->SetActive(c.active);
        int frames = 0;
        auto task = StartRoutine(*object, CountFrames(&frames));
        host.RunFrame();
        host.RunFrame();
        // The inactive case expects 2 as well: being inactive does not pause a routine.
        EXPECT_EQ(frames, 2) << c.what;
        if (c.atEndOfFrame)
            SceneObject::Destroy(object.get());
        else
            SceneObject::DestroyImmediate(object.get());
        host.RunFrame();
        host.RunFrame();
        EXPECT_TRUE(task.IsCancelled()) << c.what;
        // Destruction at the end of the frame may allow one more resumption, 2 + 1 = 3.
        EXPECT_LE(frames, 3) << c.what;
    }
}

TEST_F(ObjectRoutines, ARoutineStartedOnADestroyedObjectStopsAtOnce) {
    auto object = SceneObject::Create("gone");
    SceneObject::DestroyImmediate(object.get());  // still held here
    int frames = 0;
    auto task = StartRoutine(*object, CountFrames(&frames));
    host.RunFrame();
    host.RunFrame();
    EXPECT_TRUE(task.IsCancelled());
    EXPECT_EQ(frames, 0);
}

TEST_F(ObjectRoutines, CopiesDoNotCarryTheOriginalsRoutines) {
    auto object = SceneObject::Create("runner");
    int frames = 0;
    auto task = StartRoutine(*object, CountFrames(&frames));
    auto copy = SceneObject::Instantiate(*object);
    EXPECT_EQ(RoutinesOf(*copy).RunningRoutines(), 0u);
    EXPECT_EQ(RoutinesOf(*object).RunningRoutines(), 1u);
    // Destroying the copy must leave the original's routine running, which the frame counted below
    // proves.
    SceneObject::DestroyImmediate(copy.get());
    host.RunFrame();
    EXPECT_FALSE(task.IsCompleted());
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace slidekit::resources
