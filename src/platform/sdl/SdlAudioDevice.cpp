#include "platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/LogConsole.h"
#include "platform/audio/AudioMixer.h"
#include "platform/headless/HeadlessAudioDevice.h"

namespace slidekit::platform {

struct SdlAudioDevice::Impl {
    explicit Impl(AudioMixer& mixer) : frames(mixer) {}

    HeadlessAudioDevice frames;  // the per-frame mixing, shared with the headless path
    SDL_AudioDeviceID device = 0;
    bool audioStarted = false;

    std::mutex lock;  // guards everything below; SDL's audio thread takes it in Fill
    std::condition_variable drained;
    std::vector<float> ring;  // interleaved stereo
    std::size_t head = 0, size = 0;  // in floats
    // Plays nothing until a few frames are queued, so the start is not counted as underruns.
    bool primed = false;
    std::size_t primeFloats = 0;
    Counts counts;

    void Push(const float* samples, std::size_t frameCount) {
        std::lock_guard<std::mutex> hold(lock);
        const std::size_t floats = frameCount * AudioMixer::CHANNELS;
        if (floats > ring.size() - size) {
            counts.droppedFrames += frameCount;
            return;
        }
        std::size_t tail = (head + size) % ring.size();
        const std::size_t first = std::min(floats, ring.size() - tail);
        std::memcpy(&ring[tail], samples, first * sizeof(float));
        std::memcpy(&ring[0], samples + first, (floats - first) * sizeof(float));
        size += floats;
        primed = primed || size >= primeFloats;
    }

    // SDL's audio thread.
    void Fill(float* out, std::size_t floats) {
        std::lock_guard<std::mutex> hold(lock);
        std::size_t take = primed ? std::min(floats, size) : 0;
        const std::size_t first = std::min(take, ring.size() - head);
        std::memcpy(out, &ring[head], first * sizeof(float));
        std::memcpy(out + first, &ring[0], (take - first) * sizeof(float));
        head = (head + take) % ring.size();
        size -= take;
        if (take < floats) {
            std::memset(out + take, 0, (floats - take) * sizeof(float));
            if (primed) {
                ++counts.underruns;
                counts.silentFrames += (floats - take) / AudioMixer::CHANNELS;
            }
        }
        if (size == 0) drained.notify_all();
    }

    static void Callback(void* self, Uint8* stream, int bytes) {
        static_cast<Impl*>(self)->Fill(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
    }
};

SdlAudioDevice::SdlAudioDevice(AudioMixer& mixer, double queueSeconds) : impl(std::make_unique<Impl>(mixer)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw std::runtime_error(std::string("cannot start sound: ") + SDL_GetError());
    impl->audioStarted = true;
    const auto queueFrames = static_cast<std::size_t>(std::max(0.05, queueSeconds) * AudioMixer::SAMPLE_RATE);
    impl->ring.resize(queueFrames * AudioMixer::CHANNELS);
    impl->primeFloats = std::min(impl->ring.size() / 2, std::size_t{2400} * AudioMixer::CHANNELS);  // 50 ms
    SDL_AudioSpec want{}, have{};
    want.freq = AudioMixer::SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::CHANNELS;
    want.samples = 1024;  // about 21 ms a callback
    want.callback = &Impl::Callback;
    want.userdata = impl.get();
    // SDL converts to whatever the hardware takes, so the callback always sees the mixer's format.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (impl->device == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl->audioStarted = false;
        throw std::runtime_error("cannot open a sound device: " + reason);
    }
    impl->frames.SetBlockSink([impl = impl.get()](const float* samples, std::size_t n) { impl->Push(samples, n); });
}

SdlAudioDevice::~SdlAudioDevice() {
    Detach();
    if (impl->device) SDL_CloseAudioDevice(impl->device);
    if (impl->audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const Counts c = impl->counts;  // the audio thread has stopped
    if (c.underruns || c.droppedFrames)
        LogConsole::Instance().Info("sound: " + std::to_string(c.underruns) + " underruns (" +
                                    std::to_string(c.silentFrames) + " frames of silence), " +
                                    std::to_string(c.droppedFrames) + " frames dropped on a full queue");
}

void SdlAudioDevice::AttachTo(EngineHost& host) {
    impl->frames.AttachTo(host);
    {
        std::lock_guard<std::mutex> hold(impl->lock);
        impl->primed = false;
    }
    SDL_PauseAudioDevice(impl->device, 0);
}

void SdlAudioDevice::Detach() {
    impl->frames.Detach();
    if (!impl->device) return;
    // Let the end of the run be heard, but never wait longer than the queue lasts.
    std::unique_lock<std::mutex> hold(impl->lock);
    if (!impl->primed) impl->primed = impl->size > 0;
    const auto longest = std::chrono::duration<double>(
        static_cast<double>(impl->ring.size() / AudioMixer::CHANNELS) / AudioMixer::SAMPLE_RATE + 0.2);
    impl->drained.wait_for(hold, longest, [this] { return impl->size == 0; });
    hold.unlock();
    // Without sound to come, a playing device would only count underruns.
    SDL_PauseAudioDevice(impl->device, 1);
}

void SdlAudioDevice::SetRecorder(std::shared_ptr<WavFileWriter> recorder) { impl->frames.SetRecorder(std::move(recorder)); }

SdlAudioDevice::Counts SdlAudioDevice::Counted() const {
    std::lock_guard<std::mutex> hold(impl->lock);
    return impl->counts;
}

}  // namespace slidekit::platform
