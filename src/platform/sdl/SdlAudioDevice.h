#pragma once
// The mix played on the machine's sound output through SDL2. The frame loop
// mixes as headless (one frame's samples at the end of every frame, which
// --audio-out records), except that a block may be a few samples longer or
// shorter than its even share so the queue SDL's audio thread plays from stays
// near its target (audio/PlaybackQueue.h): a sound is heard about a frame and
// 5 ms after its frame. The frame never waits for the device. Underruns and
// blocks dropped on a full queue are counted, and said in one log line when
// the device closes.
#include <cstdint>
#include <memory>

#include "platform/audio/IAudioDevice.h"
#include "platform/audio/PlaybackQueue.h"

namespace slidekit::platform {

class AudioMixer;

class SdlAudioDevice : public IAudioDevice {
public:
    // Opens the default output for 48 kHz stereo floats; throws
    // std::runtime_error with SDL's reason when there is none. The queue holds
    // at most `queueSeconds` of sound; SDL is asked to take `chunkFrames` at a
    // time (it may choose otherwise).
    explicit SdlAudioDevice(AudioMixer& mixer, double queueSeconds = 0.25, int chunkFrames = 256);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void AttachTo(EngineHost& host) override;
    // Stops mixing; what is queued still plays out (at most the queue's length).
    void Detach() override;
    void SetRecorder(std::shared_ptr<WavFileWriter> recorder) override;

    using Counts = PlaybackQueue::Counts;
    Counts Counted() const;
    // Starts the latency figures afresh (to measure a steady state).
    void ForgetLatency();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
