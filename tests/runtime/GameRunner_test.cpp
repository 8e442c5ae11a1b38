/*
 * Runs the whole game loop with a single module that throws at a chosen stage, and checks what the
 * runner reports: exit code, completed frames, error text and the stage it came from. The test
 * picks the stage through a global, RunGame creates the module from the registry function in its
 * options, and a second global tells how often the module was torn down.
 */
#include "runtime/GameRunner.h"

#include <gtest/gtest.h>

#include "core/modules/ModuleBase.h"
#include "core/modules/ModuleManager.h"
#include "support/FreshProcess.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace slidekit::runtime {
namespace {

enum class FailIn { Nothing, Create, Init, Update, Foreign, TearDown };
// Global because the registry creates the module, so the test has no way to hand it arguments.
FailIn failIn = FailIn::Nothing;
int tearDowns = 0;

class Faulty : public core::ModuleBase {
public:
    Faulty() {
        if (failIn == FailIn::Create) throw std::runtime_error("create failed");
    }
    void OnInit() override {
        if (failIn == FailIn::Init) throw std::runtime_error("init failed");
        ModuleBase::OnInit();
    }
    void OnUpdate() override {
        // Throwing during frame 5 leaves four completed frames, hence framesRun 4 with origin
        // "frame 5".
        if (failIn == FailIn::Update && platform::Clock().frameCount == 5) throw std::runtime_error("tick failed");
        if (failIn == FailIn::Foreign && platform::Clock().frameCount == 5) throw 42;  // not a standard exception
    }
    void OnTearDown() override {
        // Counted before the throw, so a tear-down that fails still counts as one.
        ++tearDowns;
        if (failIn == FailIn::TearDown) throw std::runtime_error("tear-down failed");
    }
};

std::vector<core::TypeInfo> OneModule() {
    return {core::AbstractType("IModule", "slidekit::core::IModule", true),
            core::ConcreteType<Faulty>("Faulty", "test::Faulty", "ModuleBase", {"IModule"})};
}

TEST(GameRunner, AnErrorLeavingAFrameEndsTheRunWithTheTearDownTheManagerAllows) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    testing::TempDir game;
    struct Case {
        FailIn failIn;
        int exitCode;
        std::uint64_t framesRun;
        std::string error;
        std::string origin;
        int tearDowns;
    } cases[] = {
        {FailIn::Nothing, 0, 10, "", "", 1},
        {FailIn::Create, 1, 0, "create failed", "creation", 0},  // no frame runs after a failed creation
        {FailIn::Init, 1, 0, "init failed", "frame 1", 0},      // failed in start-up: nothing torn down
        {FailIn::Update, 1, 4, "tick failed", "frame 5", 1},    // failed after start-up
        {FailIn::Foreign, 1, 4, "an error of unknown kind", "frame 5", 1},
        {FailIn::TearDown, 1, 10, "tear-down failed", "tear-down", 1},
    };
    for (const auto& c : cases) {
        // Must be set before RunGame, since the module's constructor already reads it.
        failIn = c.failIn;
        tearDowns = 0;
        RunOptions options;
        options.gameDir = game.Path().string();
        options.frames = 10;
        options.registry = OneModule;
        RunResult result = RunGame(options);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.framesRun, c.framesRun);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.origin, c.origin);
        EXPECT_EQ(tearDowns, c.tearDowns);
    }
}

TEST(GameRunner, WithoutAFrameCountItStopsAtTheDefaultLimit) {
    testing::FreshProcess fresh;
    testing::LogCapture log;
    testing::TempDir game;
    // The table test above ends with failIn at TearDown, and that value would carry over if both
    // tests share a process.
    failIn = FailIn::Nothing;
    RunOptions options;
    options.gameDir = game.Path().string();
    options.registry = OneModule;
    EXPECT_EQ(RunGame(options).framesRun, MAX_DEFAULT_FRAMES);
}

}  // namespace
}  // namespace slidekit::runtime
