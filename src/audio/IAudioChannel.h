/*
 * Declares what callers can do with a numbered channel, its volume, looping, playback and
 * time-scale handling, without depending on the class that owns the engine source.
 */
#pragma once
#include <cstdint>
#include <memory>

namespace slidekit::platform {
class AudioClip;
}

namespace slidekit::audio {

// One numbered channel: one engine audio source.
class IAudioChannel {
public:
    // Virtual so that deleting through this interface runs the concrete destructor.
    virtual ~IAudioChannel() = default;
    virtual std::int32_t ChannelId() const = 0;
    virtual float Volume() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Playing() const = 0;
    virtual void PlayClip(const std::shared_ptr<platform::AudioClip>& clip) = 0;
    virtual void IgnoreTimeScale(bool ignore) = 0;
};

}  // namespace slidekit::audio
