/*
 * Drives one engine audio source and remembers the settings it was given. The setters record a
 * value first and then apply it through Source(), which returns the live source or builds a new
 * one from the recorded values. A setting that is not recorded would be lost on a rebuild.
 */
#include "audio/AudioChannel.h"

namespace slidekit::audio {

using platform::AudioSource;
using platform::AudioVelocityUpdateMode;
using platform::SceneObject;

AudioChannel::AudioChannel(std::int32_t channelId, bool loop) : channelId(channelId), loop(loop) { Source(); }

AudioSource& AudioChannel::Source() {
    if (auto* s = source.Get()) return *s;
    SceneObject* host = sceneObject.Get();
    if (!host) host = SceneObject::Find(HOST_OBJECT_NAME);
    if (!host) host = SceneObject::Create(HOST_OBJECT_NAME).get();
    sceneObject = host;
    auto* s = host->AddComponent<AudioSource>();
    s->SetLogChannel(channelId);
    s->SetLoop(sourceLoop);
    s->SetVelocityUpdateMode(velocityUpdateMode);
    if (volumeSet) s->SetVolume(volume);
    source = s;
    return *s;
}

void AudioChannel::SetVolume(float value) {
    volume = value;
    // Tells a volume deliberately set to 0 from the initial 0, which PlayClip treats as full
    // volume.
    volumeSet = true;
    Source().SetVolume(value);
}

void AudioChannel::SetLoop(bool value) {
    loop = value;
    sourceLoop = value;
    Source().SetLoop(value);
}

bool AudioChannel::Playing() const {
    // Reads the reference directly rather than through Source(), so asking never creates a source;
    // a lost one counts as not playing.
    auto* s = source.Get();
    return s && s->IsPlaying();
}

void AudioChannel::PlayClip(const std::shared_ptr<platform::AudioClip>& clip) {
    if (!clip) return;
    AudioSource& s = Source();
    s.SetClip(clip);
    // A channel the player turned down stays down for its next sound.
    s.SetVolume(volumeSet ? volume : 1.0f);
    s.Play();
}

void AudioChannel::IgnoreTimeScale(bool ignore) {
    velocityUpdateMode = ignore ? AudioVelocityUpdateMode::Dynamic : AudioVelocityUpdateMode::Fixed;
    Source().SetVelocityUpdateMode(velocityUpdateMode);
}

}  // namespace slidekit::audio
