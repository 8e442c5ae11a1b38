/*
 * Keeps the state of one clip player and reports its changes, while the mixer reads the samples
 * and moves sampleIndex on. A playing source stops through Halt, whether by a call here or by the
 * mixer at the clip's end, so the Stop event carries the reason.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipResampler.h"

namespace slidekit::platform {

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      velocityUpdateMode(other.velocityUpdateMode),
      logChannel(other.logChannel) {}

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    if (value == clip) return;
    if (playing) Halt("replaced");
    clip = std::move(value);
    sampleIndex = 0;
}

void AudioSource::SetVolume(float value) {
    float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so setting 1.5 on a source already at 1 reports nothing.
    if (clamped == volume) return;
    volume = clamped;
    AudioMixer::Instance().Record(AudioEvent::Kind::Volume, *this);
}

void AudioSource::Play() {
    if (playing) Halt("replaced");
    sampleIndex = 0;
    if (!clip || IsDestroyed()) return;
    // Converted before the source is marked as playing and listed: MixSource refuses other rates,
    // and if this throws the source stays stopped.
    ResampleClip(*clip, AudioMixer::SAMPLE_RATE);
    playing = true;
    AudioMixer::Instance().Started(*this);
    AudioMixer::Instance().Record(AudioEvent::Kind::Play, *this);
}

double AudioSource::Position() const { return static_cast<double>(sampleIndex); }

void AudioSource::Stop() {
    if (playing) Halt("stopped");
    sampleIndex = 0;
}

void AudioSource::Halt(const char* reason) {
    playing = false;
    AudioMixer::Instance().Record(AudioEvent::Kind::Stop, *this, reason);
}

void AudioSource::OnRemoved() {
    if (playing) Halt("removed");
}

}  // namespace slidekit::platform
