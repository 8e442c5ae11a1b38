#pragma once
// A channel's audio source sits on the one shared scene object "[AudioChannel]"
// (found, or created when there is none). A source lost with its scene is made
// again on first use, with the channel's looping, volume and time-scale mode.
#include <cstdint>
#include <memory>

#include "audio/IAudioChannel.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneObject.h"

namespace slidekit::audio {

class AudioChannel : public IAudioChannel {
public:
    static constexpr const char* HOST_OBJECT_NAME = "[AudioChannel]";

    // The looping flag is kept but not given to the source until Loop is set.
    AudioChannel(std::int32_t channelId, bool loop);

    std::int32_t ChannelId() const override { return channelId; }
    // The last value set; 0 until then.
    float Volume() const override { return volume; }
    void SetVolume(float value) override;
    bool Loop() const override { return loop; }
    void SetLoop(bool value) override;
    bool Playing() const override;
    // Plays at the channel's volume once one was set, at full volume before.
    // A null clip does nothing.
    void PlayClip(const std::shared_ptr<platform::AudioClip>& clip) override;
    // Ignoring the time scale keeps the channel playing while the game clock stands still.
    void IgnoreTimeScale(bool ignore) override;

    // The engine source playing for this channel.
    platform::AudioSource& Source();

private:
    std::int32_t channelId;
    platform::Ref<platform::AudioSource> source;
    float volume = 0.0f;
    bool volumeSet = false;
    bool loop;
    platform::Ref<platform::SceneObject> sceneObject;
    // What the source was given, for a source made again.
    bool sourceLoop = false;
    platform::AudioVelocityUpdateMode velocityUpdateMode = platform::AudioVelocityUpdateMode::Auto;
};

}  // namespace slidekit::audio
