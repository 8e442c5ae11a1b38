#pragma once
// A player of one clip, sitting on a scene object. While it plays, the audio
// mixer sums it into the output at its volume, from the start of the clip to
// its end (or round and round when it loops).
//
// Time scale: a source whose velocity-update mode is Auto or Fixed follows the
// game clock, so it holds where it is (still playing, silent) while the time
// scale is 0 and goes on when the scale comes back; a Dynamic source ignores
// the time scale. Any other time scale changes neither speed nor pitch.
#include <cstdint>
#include <memory>

#include "platform/scene/Component.h"
#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

enum class AudioVelocityUpdateMode : std::int32_t { Auto = 0, Fixed = 1, Dynamic = 2 };

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    // A copy has the same settings and does not play.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    // Another clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> value);
    float Volume() const { return volume; }
    // Clamped to 0..1 (NaN reads as 0).
    void SetVolume(float value);
    bool Loop() const { return loop; }
    void SetLoop(bool value) { loop = value; }
    AudioVelocityUpdateMode VelocityUpdateMode() const { return velocityUpdateMode; }
    void SetVelocityUpdateMode(AudioVelocityUpdateMode mode) { velocityUpdateMode = mode; }
    bool FollowsTimeScale() const { return velocityUpdateMode != AudioVelocityUpdateMode::Dynamic; }

    // From the start of the clip; without a clip nothing plays. A clip at
    // another rate than the mixer's is converted to it here, once.
    void Play();
    void Stop();
    bool IsPlaying() const { return playing; }
    // Where playback is, in samples of the clip (per channel) at the mixer's rate.
    double Position() const;

    // The number this source goes by in the audio event log; -1 for none.
    std::int32_t LogChannel() const { return logChannel; }
    void SetLogChannel(std::int32_t channel) { logChannel = channel; }

protected:
    void OnRemoved() override;

private:
    friend class AudioMixer;
    void Halt(const char* reason);

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    AudioVelocityUpdateMode velocityUpdateMode = AudioVelocityUpdateMode::Auto;
    bool playing = false;
    std::int64_t sampleIndex = 0;  // the next sample to mix
    std::int32_t logChannel = -1;
};

}  // namespace slidekit::platform
