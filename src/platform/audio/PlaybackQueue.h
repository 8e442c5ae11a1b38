#pragma once
// The sound between the frame loop and a device's audio thread. Each frame
// pushes its block; the device pulls a chunk of its own size whenever it needs
// one. The fill is kept near a target: just before a frame's block arrives the
// queue should hold half a chunk less than one block, so a sound started in a
// frame is heard soon after it (22 ms on average at 60 fps with 256-frame
// chunks) and a frame a few milliseconds late still finds sound queued. A frame clock a
// little fast or slow is met by making the next blocks a few samples shorter or
// longer (the stream stays continuous, only where later plays land in it moves
// by a fraction of a millisecond), never by dropping sound.
//
// The device plays nothing until the target and one block are queued. When it
// finds too little (an underrun) it plays silence and waits for as much again;
// a block that finds the queue full is dropped. Both are counted.
//
// Push and BlockFrames belong to the frame loop, Pull to the device's thread;
// every member takes the queue's lock. Times are seconds on any one clock.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace slidekit::platform {

class PlaybackQueue {
public:
    // Stereo frames: the most the queue holds, and what the device takes at
    // once (its own buffer, counted in the latency).
    PlaybackQueue(std::size_t capacityFrames, std::size_t deviceChunkFrames);

    // How long the frame's block should be, for a frame whose even share of
    // the stream is `nominal` frames.
    std::size_t BlockFrames(std::size_t nominal);
    // `interleaved` holds 2 * frames floats, mixed at time `now`.
    void Push(const float* interleaved, std::size_t frames, double now);
    // Fills out (2 * frames floats) at time `now`, with silence for what is missing.
    void Pull(float* out, std::size_t frames, double now);

    // Waits for two blocks again (a new run). Counts stay.
    void Restart();
    // Plays what is queued however little it is, and waits at most `seconds`
    // for it to be played; true when it was.
    bool PlayOut(double seconds);

    struct Counts {
        std::uint64_t underruns = 0;      // times the device found too little sound
        std::uint64_t silentFrames = 0;   // stereo frames of silence played since
        std::uint64_t droppedFrames = 0;  // stereo frames that found the queue full
        // From a block's push to when its first sample leaves the device's
        // buffer (pulled, plus one chunk), over every block played.
        double worstLatency = 0.0;
        double latencySum = 0.0;
        std::uint64_t latencyBlocks = 0;
    };
    Counts Counted() const;
    // Starts the latency figures afresh (to measure a steady state).
    void ForgetLatency();
    std::size_t QueuedFrames() const;

private:
    struct Pushed {
        std::uint64_t start;  // its first frame in the stream
        double at;
    };
    void Take(float* out, std::size_t frames);
    double TargetFill(std::size_t nominal) const;  // just before a push

    const std::size_t chunk;
    mutable std::mutex lock;  // guards everything below
    std::condition_variable drained;
    std::vector<float> ring;          // interleaved stereo
    std::size_t head = 0, size = 0;   // in stereo frames
    std::uint64_t pushedFrames = 0, pulledFrames = 0;
    std::deque<Pushed> pending;       // blocks whose first sample is still queued
    bool playing = false;             // enough was queued; false again after an underrun
    bool started = false;             // played at least once since Restart
    bool finishing = false;           // the end of a run plays out
    std::size_t lastNominal = 0;
    double averageFill = -1.0;        // before a push, smoothed; negative until playing
    double settledTrim = 0.0;         // what the clocks' difference asks for, learnt
    Counts counts;
};

}  // namespace slidekit::platform
