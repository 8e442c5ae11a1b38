#pragma once
// The mix played on the machine's sound output through SDL2. The frame loop
// mixes exactly as headless (one frame's samples at the end of every frame, so
// --audio-out records the same bytes) and hands each block to a bounded queue
// that SDL's audio thread plays from; the frame never waits for the device.
// When the queue runs dry the device plays silence (an underrun); a block that
// finds the queue full is dropped. Both are counted, and said in one log line
// when the device closes.
#include <cstdint>
#include <memory>

#include "platform/audio/IAudioDevice.h"

namespace slidekit::platform {

class AudioMixer;

class SdlAudioDevice : public IAudioDevice {
public:
    // Opens the default output for 48 kHz stereo floats; throws
    // std::runtime_error with SDL's reason when there is none. The queue holds
    // at most `queueSeconds` of sound.
    explicit SdlAudioDevice(AudioMixer& mixer, double queueSeconds = 0.25);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void AttachTo(EngineHost& host) override;
    // Stops mixing; what is queued still plays out (at most the queue's length).
    void Detach() override;
    void SetRecorder(std::shared_ptr<WavFileWriter> recorder) override;

    struct Counts {
        std::uint64_t underruns = 0;       // times the device found too little sound
        std::uint64_t silentFrames = 0;    // stereo frames of silence played for them
        std::uint64_t droppedFrames = 0;   // stereo frames that found the queue full
    };
    Counts Counted() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform
