#include "platform/audio/PlaybackQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioMixer.h"

namespace slidekit::platform {

namespace {

constexpr std::size_t CHANNELS = AudioMixer::CHANNELS;
// The fill seen before each push is smoothed over about this many frames: the
// device takes whole chunks, so one reading is off by up to a chunk.
constexpr double SMOOTHING = 1.0 / 16;
// Samples of trim per sample of smoothed error, and the share of the error that
// adds up from frame to frame, so a clock steadily off settles on the target
// instead of beside it. The learnt part is at most a twentieth of a block,
// which follows a frame clock up to 5% off.
constexpr double GAIN = 1.0 / 8;
constexpr double INTEGRAL_GAIN = 1.0 / 256;

}  // namespace

double PlaybackQueue::TargetFill(std::size_t nominal) const {
    // Half a chunk under one block: the device's pulls come in whole chunks, so
    // this much is still there when the next block is due. Never under a chunk.
    return std::max(static_cast<double>(nominal) - static_cast<double>(chunk) / 2, static_cast<double>(chunk));
}

PlaybackQueue::PlaybackQueue(std::size_t capacityFrames, std::size_t deviceChunkFrames)
    : chunk(deviceChunkFrames), ring(std::max<std::size_t>(capacityFrames, 1) * CHANNELS) {}

std::size_t PlaybackQueue::BlockFrames(std::size_t nominal) {
    std::lock_guard<std::mutex> hold(lock);
    lastNominal = nominal;
    if (!playing || averageFill < 0.0 || nominal == 0) return nominal;
    const double error = TargetFill(nominal) - averageFill;
    const double most = std::max(1.0, std::floor(static_cast<double>(nominal) / 20));
    // Far off (a burst of catch-up frames after a long one), the trim may be
    // larger, up to a quarter block, so the delay comes back soon; what that
    // says of the clocks is not learnt.
    if (std::abs(error) < static_cast<double>(nominal) / 4)
        settledTrim = std::clamp(settledTrim + error * INTEGRAL_GAIN, -most, most);
    const double limit = std::min(std::max(most, std::abs(error) * GAIN), std::floor(static_cast<double>(nominal) / 4));
    const auto trim = static_cast<std::int64_t>(std::lround(std::clamp(error * GAIN + settledTrim, -limit, limit)));
    return static_cast<std::size_t>(static_cast<std::int64_t>(nominal) + trim);
}

void PlaybackQueue::Push(const float* interleaved, std::size_t frames, double now) {
    std::lock_guard<std::mutex> hold(lock);
    const std::size_t capacity = ring.size() / CHANNELS;
    if (frames > capacity - size) {
        counts.droppedFrames += frames;
        return;
    }
    if (playing) {
        const auto fill = static_cast<double>(size);
        // A change of more than two chunks is no rounding to chunks: follow it at once.
        const bool jump = std::abs(fill - averageFill) > 2.0 * static_cast<double>(chunk);
        averageFill = averageFill < 0.0 || jump ? fill : averageFill + (fill - averageFill) * SMOOTHING;
    }
    if (frames > 0) pending.push_back({pushedFrames, now});
    std::size_t tail = (head + size) % capacity;
    const std::size_t first = std::min(frames, capacity - tail);
    std::memcpy(&ring[tail * CHANNELS], interleaved, first * CHANNELS * sizeof(float));
    std::memcpy(&ring[0], interleaved + first * CHANNELS, (frames - first) * CHANNELS * sizeof(float));
    size += frames;
    pushedFrames += frames;
    // The target fill before the next push, plus that push.
    const std::size_t block = lastNominal ? lastNominal : frames;
    const auto enough = static_cast<std::size_t>(TargetFill(block)) + block;
    if (!playing && size >= enough && size > 0) {
        playing = started = true;
        averageFill = -1.0;
    }
}

void PlaybackQueue::Take(float* out, std::size_t frames) {
    const std::size_t capacity = ring.size() / CHANNELS;
    const std::size_t first = std::min(frames, capacity - head);
    std::memcpy(out, &ring[head * CHANNELS], first * CHANNELS * sizeof(float));
    std::memcpy(out + first * CHANNELS, &ring[0], (frames - first) * CHANNELS * sizeof(float));
    head = (head + frames) % capacity;
    size -= frames;
    pulledFrames += frames;
}

void PlaybackQueue::Pull(float* out, std::size_t frames, double now) {
    std::lock_guard<std::mutex> hold(lock);
    const std::size_t take = playing ? std::min(frames, size) : 0;
    while (!pending.empty() && pending.front().start < pulledFrames + take) {
        const double heard =
            now + static_cast<double>(pending.front().start - pulledFrames + chunk) / AudioMixer::SAMPLE_RATE;
        const double latency = heard - pending.front().at;
        counts.worstLatency = std::max(counts.worstLatency, latency);
        counts.latencySum += latency;
        ++counts.latencyBlocks;
        pending.pop_front();
    }
    Take(out, take);
    if (take < frames) {
        std::memset(out + take * CHANNELS, 0, (frames - take) * CHANNELS * sizeof(float));
        // Running out while the end of a run plays out is no underrun.
        if (playing && !finishing) {
            ++counts.underruns;
            playing = false;
        }
        if (started && !finishing) counts.silentFrames += frames - take;
    }
    if (size == 0) drained.notify_all();
}

void PlaybackQueue::Restart() {
    std::lock_guard<std::mutex> hold(lock);
    playing = started = finishing = false;
    averageFill = -1.0;
}

bool PlaybackQueue::PlayOut(double seconds) {
    std::unique_lock<std::mutex> hold(lock);
    finishing = true;
    playing = playing || size > 0;
    return drained.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return size == 0; });
}

PlaybackQueue::Counts PlaybackQueue::Counted() const {
    std::lock_guard<std::mutex> hold(lock);
    return counts;
}

void PlaybackQueue::ForgetLatency() {
    std::lock_guard<std::mutex> hold(lock);
    counts.worstLatency = counts.latencySum = 0.0;
    counts.latencyBlocks = 0;
}

std::size_t PlaybackQueue::QueuedFrames() const {
    std::lock_guard<std::mutex> hold(lock);
    return size;
}

}  // namespace slidekit::platform
