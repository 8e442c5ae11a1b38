#include "platform/EngineHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/LogConsole.h"
#include "support/LogCapture.h"

namespace slidekit::platform {
namespace {

// A worker logs while the main thread runs frames; its lines are stamped with
// the frame counter the host publishes, which must not race with the frame loop.
TEST(EngineHostThreads, WorkerLogLinesCarryTheFrameOfTheRunningHost) {
    testing::LogCapture log;
    EngineHost host;
    LogConsole::Instance().SetFrameSource([&host] { return host.FrameNumber(); });
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!done.load()) Log::Info("worker");
    });
    constexpr std::uint64_t FRAMES = 300;
    for (std::uint64_t i = 0; i < FRAMES; ++i) host.RunFrame();
    done.store(true);
    worker.join();
    Log::Info("main");
    LogConsole::Instance().SetFrameSource(nullptr);

    auto records = log->Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().message, "main");
    EXPECT_EQ(records.back().frame, FRAMES);
    std::uint64_t previous = 0;
    for (const auto& r : records) {
        EXPECT_GE(r.frame, previous);
        EXPECT_LE(r.frame, FRAMES);
        previous = r.frame;
    }
}

}  // namespace
}  // namespace slidekit::platform
