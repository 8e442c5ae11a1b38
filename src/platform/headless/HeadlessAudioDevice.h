#pragma once
// The audio device without sound hardware: at the end of every frame the mixer
// advances by exactly one frame's samples, 48000 / target frame rate (800 at
// 60 fps; a remainder is carried, so every 48000 samples take exactly one
// second of frames), and the block goes to the recorder. Runs are deterministic.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/EngineHost.h"
#include "platform/audio/IAudioDevice.h"

namespace slidekit::platform {

class AudioMixer;

class HeadlessAudioDevice : public IAudioDevice {
public:
    explicit HeadlessAudioDevice(AudioMixer& mixer);
    ~HeadlessAudioDevice() override;

    void AttachTo(EngineHost& host) override;
    void Detach() override;
    void SetRecorder(std::shared_ptr<WavFileWriter> value) override { recorder = std::move(value); }
    // Also hands every block to `sink` (a device that plays it), after the recorder.
    using BlockSink = std::function<void(const float* interleaved, std::size_t frames)>;
    void SetBlockSink(BlockSink value) { sink = std::move(value); }
    // Lets a device that plays in real time make a frame's block a few samples
    // longer or shorter than its even share (given), to follow its own clock.
    using BlockSizer = std::function<std::size_t(std::size_t evenShare)>;
    void SetBlockSizer(BlockSizer value) { sizer = std::move(value); }

    // Stereo frames mixed since attached.
    std::uint64_t FramesMixed() const { return framesMixed; }

private:
    void MixFrame();

    AudioMixer& mixer;
    EngineHost* host = nullptr;
    EngineHost::HandlerId handler = 0;
    std::shared_ptr<WavFileWriter> recorder;
    BlockSink sink;
    BlockSizer sizer;
    std::vector<float> block;
    bool blockSilent = true;  // block holds only zeros (the mixer was silent for it)
    std::uint64_t framesMixed = 0;
    std::int64_t carried = 0;  // samples owed by earlier frames, times the frame rate
};

}  // namespace slidekit::platform
