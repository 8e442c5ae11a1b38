// The queue between the frames and a sound device's thread, driven on a
// simulated clock: frames a little late at random, a frame clock a little off
// the device's, a device that takes fixed chunks. What the device plays must be
// the stream the frames made, without a gap or a drop, and heard soon.
#include "platform/audio/PlaybackQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace slidekit::platform {
namespace {

constexpr double RATE = 48000;
constexpr std::uint32_t WRAP = 1u << 20;  // stream positions stay exact as floats

struct Session {
    double seconds = 600;       // ten minutes
    double clockError = 0;      // the frame clock's rate against the device's, -0.01 = 1% slow
    double jitter = 0.003;      // each frame starts up to this late
    std::size_t chunk = 256;    // what the device takes at once
    int fps = 60;
    double hitchAt = -1;        // one frame this late at `hitchAt` seconds
    double hitch = 0;
    double steadyFrom = 0;      // latency counted from here on
};

struct Heard {
    PlaybackQueue::Counts counts;
    std::uint64_t played = 0;  // stream frames the device played
    bool inOrder = true;       // every one the next of the stream
    std::size_t largestFill = 0;
};

// Each frame pushes its block of the stream (its samples: their position in it,
// from 1, as silence is 0), the
// device pulls its chunks in real time, in time order.
Heard Simulate(const Session& s) {
    PlaybackQueue queue(static_cast<std::size_t>(RATE / 4), s.chunk);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> late(0.0, s.jitter);
    const double period = 1.0 / s.fps / (1.0 + s.clockError);
    const double pull = static_cast<double>(s.chunk) / RATE;
    Heard heard;
    std::uint64_t made = 0;
    std::int64_t owed = 0;
    std::vector<float> block, out(2 * s.chunk);
    double nextPull = 0;
    double due = 0, frameAt = 0;
    while (frameAt < s.seconds) {
        // The device's pulls due before this frame's mix come first.
        for (; nextPull <= frameAt; nextPull += pull) {
            queue.Pull(out.data(), s.chunk, nextPull);
            for (std::size_t f = 0; f < s.chunk; ++f) {
                if (out[2 * f] == 0.0f) continue;  // silence
                heard.inOrder = heard.inOrder && out[2 * f] == static_cast<float>(heard.played % WRAP + 1);
                ++heard.played;
            }
        }
        if (s.steadyFrom > 0 && frameAt >= s.steadyFrom && frameAt - period < s.steadyFrom) queue.ForgetLatency();
        owed += static_cast<std::int64_t>(RATE);
        const auto nominal = static_cast<std::size_t>(owed / s.fps);
        owed %= s.fps;
        const std::size_t n = queue.BlockFrames(nominal);
        block.resize(2 * n);
        for (std::size_t f = 0; f < n; ++f) block[2 * f] = block[2 * f + 1] = static_cast<float>((made + f) % WRAP + 1);
        queue.Push(block.data(), n, frameAt);
        made += n;
        heard.largestFill = std::max(heard.largestFill, queue.QueuedFrames());
        // As the window's pacer: the next frame is due one period after this
        // one was, but after a long frame at most one runs at once to catch up.
        const double startedAt = frameAt;
        due = std::max(due + period, startedAt - period);
        frameAt = std::max(due + late(random), startedAt);
        if (s.hitchAt >= 0 && due >= s.hitchAt && due < s.hitchAt + period) frameAt += s.hitch;
    }
    heard.counts = queue.Counted();
    return heard;
}

TEST(PlaybackQueue, TenMinutesWithAFrameClockOffTheDevicesPlayEverySampleSoonWithoutAGap) {
    struct Case {
        const char* name;
        double clockError;
        double jitter;
        std::size_t chunk;
        int fps;
        double latency;  // at most, in seconds
    } cases[] = {
        {"exact", 0.0, 0.003, 256, 60, 0.030},
        {"frames 0.5% fast", 0.005, 0.003, 256, 60, 0.030},
        {"frames 0.5% slow", -0.005, 0.003, 256, 60, 0.030},
        {"frames 2% fast", 0.02, 0.002, 256, 60, 0.030},
        {"frames 2% slow", -0.02, 0.002, 256, 60, 0.030},
        {"a device that takes 512 frames at once", 0.003, 0.002, 512, 60, 0.035},
        {"120 fps", -0.003, 0.001, 256, 120, 0.020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.clockError = c.clockError;
        s.jitter = c.jitter;
        s.chunk = c.chunk;
        s.fps = c.fps;
        auto heard = Simulate(s);
        EXPECT_EQ(heard.counts.underruns, 0u);
        EXPECT_EQ(heard.counts.silentFrames, 0u);
        EXPECT_EQ(heard.counts.droppedFrames, 0u);
        EXPECT_TRUE(heard.inOrder) << "a sample was lost or repeated";
        // Nearly the whole session was heard, at the device's rate.
        EXPECT_NEAR(static_cast<double>(heard.played), s.seconds * RATE, 0.1 * RATE);
        EXPECT_LE(heard.counts.worstLatency, c.latency);
        EXPECT_GT(heard.counts.latencyBlocks, static_cast<std::uint64_t>(s.seconds * c.fps * (1 + c.clockError) * 0.99));
        std::printf("[ figure ] %s: latency %.1f ms on average, %.1f ms at worst\n", c.name,
                    1000 * heard.counts.latencySum / static_cast<double>(heard.counts.latencyBlocks),
                    1000 * heard.counts.worstLatency);
    }
}

TEST(PlaybackQueue, AFrameThatComesFarTooLateIsOneUnderrunAndTheQueueRecovers) {
    Session s;
    s.seconds = 120;
    s.clockError = 0.004;
    s.hitchAt = 30;
    s.hitch = 0.15;
    s.steadyFrom = 31;
    auto heard = Simulate(s);
    EXPECT_EQ(heard.counts.underruns, 1u);
    EXPECT_GT(heard.counts.silentFrames, 0u);
    EXPECT_LT(heard.counts.silentFrames, static_cast<std::uint64_t>(0.2 * RATE));
    EXPECT_EQ(heard.counts.droppedFrames, 0u);
    EXPECT_TRUE(heard.inOrder) << "nothing that was queued is lost";
    EXPECT_LE(heard.counts.worstLatency, 0.030) << "a second later, sound is as soon as before";
    EXPECT_LE(heard.largestFill, static_cast<std::size_t>(0.05 * RATE)) << "the fill never grew far past its target";
}

TEST(PlaybackQueue, NothingPlaysBeforeTwoBlocksAndTheEndPlaysOutWithoutAnUnderrun) {
    PlaybackQueue queue(4800, 256);
    std::vector<float> block(2 * 800, 0.5f), out(2 * 256);
    auto pull = [&] {
        queue.Pull(out.data(), 256, 0.0);
        return out[0];
    };
    EXPECT_EQ(queue.BlockFrames(800), 800u);
    queue.Push(block.data(), 800, 0.0);
    EXPECT_EQ(pull(), 0.0f) << "one block is not enough to start";
    EXPECT_EQ(queue.QueuedFrames(), 800u);
    queue.Push(block.data(), 800, 0.0);
    EXPECT_EQ(pull(), 0.5f);
    for (int i = 0; i < 5; ++i) pull();
    EXPECT_EQ(queue.QueuedFrames(), 64u);
    EXPECT_EQ(queue.Counted().underruns, 0u);
    pull();  // 64 of 256
    EXPECT_EQ(queue.Counted().underruns, 1u) << "running dry in the middle of a run is an underrun";
    EXPECT_EQ(queue.Counted().silentFrames, 192u);

    // The end of a run plays what is left, even less than two blocks, and its
    // short last chunk is no underrun.
    queue.Restart();
    queue.Push(block.data(), 800, 0.0);
    EXPECT_FALSE(queue.PlayOut(0.0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pull(), 0.5f);
    EXPECT_TRUE(queue.PlayOut(0.0));
    EXPECT_EQ(queue.Counted().underruns, 1u);
    EXPECT_EQ(queue.Counted().silentFrames, 192u);

    // A block that does not fit is dropped whole.
    PlaybackQueue small(1000, 256);
    small.Push(block.data(), 800, 0.0);
    small.Push(block.data(), 800, 0.0);
    EXPECT_EQ(small.Counted().droppedFrames, 800u);
    EXPECT_EQ(small.QueuedFrames(), 800u);
}

}  // namespace
}  // namespace slidekit::platform
