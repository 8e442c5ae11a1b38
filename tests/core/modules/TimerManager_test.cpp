/*
 * Drives TimerManager by calling OnLateUpdate by hand and checks when its tickers fire. The ticker
 * tests use a simulated host whose fixed step decides how quickly a second adds up, so no real
 * time has to pass. The last test compares the time stamps with the system's wall clock instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/modules/TimerManager.h"
#include "platform/EngineHost.h"

namespace slidekit::core {
namespace {

struct Tick {
    std::uint64_t frame;
    std::int64_t counter;
};

TEST(TimerManagerTest, TickersRunEvery51stFrameAtAFixedStepOf20msWhateverTheFrameRate) {
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        platform::EngineHost host(platform::HostSettings{platform::PacingMode::Simulated, fps, 0.02f});
        TimerManager timer;
        timer.OnInit();
        const std::int64_t start = timer.GetTimeStamp();
        std::vector<Tick> ticks;
        timer.AddTicker(Ticker::Unique([&](std::int64_t counter) { ticks.push_back({host.Clock().frameCount, counter}); }));
        for (int i = 0; i < 160; ++i) {
            host.RunFrame();
            timer.OnLateUpdate();
        }
        ASSERT_EQ(ticks.size(), 3u);
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Fifty steps of 0.02f nominally make a second, but the float sum is still just short
            // of 1 there. Ticks therefore land on frames 51, 102 and 153, three within the 160
            // frames.
            EXPECT_EQ(ticks[i].frame, 51u * (i + 1));
            EXPECT_EQ(ticks[i].counter, start + static_cast<std::int64_t>(i) + 1);
        }
    }
}

TEST(TimerManagerTest, TickersAreDistinctAndRunAsALiveList) {
    platform::EngineHost host(platform::HostSettings{platform::PacingMode::Simulated, 60, 0.5f});
    TimerManager timer;
    std::vector<int> log;
    Ticker second = Ticker::Unique([&](std::int64_t) { log.push_back(2); });
    Ticker first = Ticker::Unique([&](std::int64_t) {
        log.push_back(1);
        // Removal shifts second from index 1 to 0 while the walk moves on to index 1, so second
        // waits for the next tick. Had first been stored twice, second would still be at index 1
        // and log 2 in this tick.
        timer.RemoveTicker(first);
    });
    timer.AddTicker(first);
    timer.AddTicker(first);
    timer.AddTicker(second);
    timer.AddTicker(Ticker());
    timer.OnLateUpdate();
    EXPECT_TRUE(log.empty());
    timer.OnLateUpdate();  // 0.5 + 0.5 reaches 1: one tick, first removes itself and skips second
    EXPECT_EQ(log, (std::vector<int>{1}));
    timer.OnLateUpdate();
    timer.OnLateUpdate();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// A tick sets the sum back to zero: six updates of 0.75 give three ticks, where carrying over the
// excess would give four. The counting ticker was added first, so it reaches 4 before the failing
// one throws.
TEST(TimerManagerTest, ExcessAboveOneSecondIsDroppedAndAFailingTickerPropagates) {
    platform::EngineHost host(platform::HostSettings{platform::PacingMode::Simulated, 60, 0.75f});
    TimerManager timer;
    int ticks = 0;
    timer.AddTicker(Ticker::Unique([&](std::int64_t) { ++ticks; }));
    for (int i = 0; i < 6; ++i) timer.OnLateUpdate();  // 0.75, 1.5 -> tick, 0.75, 1.5 -> tick, ...
    EXPECT_EQ(ticks, 3);

    timer.AddTicker(Ticker::Unique([](std::int64_t) { throw std::runtime_error("ticker failed"); }));
    timer.OnLateUpdate();
    EXPECT_THROW(timer.OnLateUpdate(), std::runtime_error);
    EXPECT_EQ(ticks, 4);
}

TEST(TimerManagerTest, TimeStampIsZeroBeforeInitThenTheWallClock) {
    TimerManager timer;
    EXPECT_EQ(timer.GetTimeStamp(), 0);
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const auto millis = TimerManager::GetTimeStamp(false);
    const auto seconds = TimerManager::GetTimeStamp(true);
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(millis, before);
    EXPECT_LE(millis, after + 1);
    // The tolerance covers the fraction of a second that whole seconds cannot hold.
    EXPECT_NEAR(static_cast<double>(seconds), millis / 1000.0, 1.0);
    timer.OnInit();
    EXPECT_TRUE(timer.InitComplete());
    EXPECT_NEAR(static_cast<double>(timer.GetTimeStamp()), static_cast<double>(seconds), 2.0);
}

}  // namespace
}  // namespace slidekit::core
