#pragma once
// Sound in the page: the mixer's per-frame blocks (as headless) go through a
// playback queue to the page's Web Audio graph, which pulls chunks as it plays.
// Browsers start an audio context only after the player's first tap or key,
// so the device makes its context then; until it runs, blocks are mixed (the
// game's time goes on) and dropped. The page can ask the context's state
// (Module.slidekitAudioState(): "none" before the first tap, then "running",
// "suspended" ...).
#include <memory>

#include "platform/audio/IAudioDevice.h"

namespace slidekit::platform {
class AudioMixer;
}

namespace slidekit::platform::web {

class WebAudioDevice : public IAudioDevice {
public:
    explicit WebAudioDevice(AudioMixer& mixer);
    ~WebAudioDevice() override;

    void AttachTo(EngineHost& host) override;
    void Detach() override;
    void SetRecorder(std::shared_ptr<WavFileWriter> recorder) override;

    // The page's audio callback: fills out (2 * frames floats).
    void Pull(float* out, int frames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace slidekit::platform::web
