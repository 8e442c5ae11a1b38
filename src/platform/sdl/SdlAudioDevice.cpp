#include "platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/LogConsole.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/PlaybackQueue.h"
#include "platform/headless/HeadlessAudioDevice.h"

namespace slidekit::platform {

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

struct SdlAudioDevice::Impl {
    explicit Impl(AudioMixer& mixer) : frames(mixer) {}

    HeadlessAudioDevice frames;  // the per-frame mixing, shared with the headless path
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;
    std::unique_ptr<PlaybackQueue> queue;  // made once SDL says its chunk size
    double queueSeconds = 0.25;

    // SDL's audio thread.
    static void Callback(void* self, Uint8* stream, int bytes) {
        const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * AudioMixer::CHANNELS);
        static_cast<Impl*>(self)->queue->Pull(reinterpret_cast<float*>(stream), frames, Now());
    }
};

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer, double queueSeconds, int chunkFrames)
    : impl(std::make_unique<Impl>(mixer)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(std::string("cannot start sound: ") + SDL_GetError());
    impl->audioStarted = true;
    impl->queueSeconds = std::max(0.05, queueSeconds);
    SDL_AudioSpec want{}, have{};
    want.freq = AudioMixer::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::CHANNELS;
    // About 5 ms a callback by default: the device's own buffer adds little to the latency.
    want.samples = static_cast<Uint16>(std::clamp(chunkFrames, 16, 8192));
    want.callback = &Impl::Callback;
    want.userdata = impl.get();
    // SDL converts to whatever the hardware takes, so the callback always sees
    // the mixer's format; only the chunk size may differ from what was asked.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (impl->device == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl->audioStarted = false;
        throw std::runtime_error("cannot open a sound device: " + reason);
    }
    impl->queue = std::make_unique<PlaybackQueue>(
        static_cast<std::size_t>(impl->queueSeconds * AudioMixer::SAMPLE_RATE), have.samples ? have.samples : want.samples);
    PlaybackQueue* queue = impl->queue.get();
    impl->frames.SetBlockSizer([queue](std::size_t share) { return queue->BlockFrames(share); });
    impl->frames.SetBlockSink([queue](const float* samples, std::size_t n) { queue->Push(samples, n, Now()); });
}

SdlAudioDevice::~SdlAudioDevice() {
    Detach();
    if (impl->device) SDL_CloseAudioDevice(impl->device);
    if (impl->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!impl->queue) return;
    const Counts c = Counted();  // the audio thread has stopped
    if (c.underruns || c.droppedFrames)
        LogConsole::Instance().Info("sound: " + std::to_string(c.underruns) + " underruns (" +
                                    std::to_string(c.silentFrames) + " frames of silence), " +
                                    std::to_string(c.droppedFrames) + " frames dropped on a full queue");
}

void SdlAudioDevice::AttachTo(EngineHost& host) {
    impl->frames.AttachTo(host);
    impl->queue->Restart();
    SDL_PauseAudioDevice(impl->device, 0);
}

void SdlAudioDevice::Detach() {
    impl->frames.Detach();
    if (!impl->device) return;
    // Let the end of the run be heard, but never wait longer than the queue lasts.
    impl->queue->PlayOut(impl->queueSeconds + 0.2);
    // Without sound to come, a playing device would only count underruns.
    SDL_PauseAudioDevice(impl->device, 1);
}

void SdlAudioDevice::SetRecorder(std::shared_ptr<WavFileWriter> recorder) { impl->frames.SetRecorder(std::move(recorder)); }

SdlAudioDevice::Counts SdlAudioDevice::Counted() const { return impl->queue->Counted(); }

void SdlAudioDevice::ForgetLatency() { impl->queue->ForgetLatency(); }

}  // namespace slidekit::platform
