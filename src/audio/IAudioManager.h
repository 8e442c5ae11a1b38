#pragma once
// Sound on numbered channels: 0 loops the background music, low numbers carry
// interface and effect sounds, and channels from 12 up play overlapping
// one-shot sounds. Clips are found by logical asset name and cached.
#include <cstdint>
#include <string>

#include "audio/ChannelType.h"
#include "core/async/Task.h"

namespace slidekit::audio {

class IAudioManager {
public:
    virtual ~IAudioManager() = default;
    virtual void SetChannelIgnoreTimeScale(std::int32_t channelId, bool ignore) = 0;
    // The tasks end once the clip plays (or will not); nobody needs to await them.
    virtual core::Task<void> PlayAudio(std::int32_t channelId, std::string clipName) = 0;
    virtual core::Task<void> PlayAudio(ChannelType channelType, std::string clipName) = 0;
    virtual core::Task<void> PlayAudioNotReplace(std::string clipName) = 0;
    virtual void ChangeVolume(std::int32_t channelId, float volume) = 0;
    virtual void ChangeVolume(ChannelType channelType, float volume) = 0;
    virtual void ChangeBgVolume(float volume) = 0;
    virtual void ChangeExceptBgVolume(float volume) = 0;
    virtual void ChangeAllVolume(float volume) = 0;
};

}  // namespace slidekit::audio
