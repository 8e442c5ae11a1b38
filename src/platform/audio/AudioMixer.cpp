/*
 * Mixes on demand: each call of Mix gathers the sources that still play, adds their samples into a
 * zeroed buffer and halts those that run out. Sources join the list through Started, called from
 * AudioSource::Play, and drop out when a later Mix finds them stopped, destroyed or without a
 * clip. Their changes come back through Record, which hands an event to the sink. The list holds
 * weak pointers, so being listed keeps no source alive; a mix under way holds strong ones.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/FrameProfiler.h"
#include "platform/GameClock.h"
#include "platform/audio/AudioSource.h"

namespace slidekit::platform {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::Started(AudioSource& source) {
    auto self = std::static_pointer_cast<AudioSource>(source.shared_from_this());
    // A source that stops and plays again before the next mix is still listed; a second entry
    // would mix it twice per block.
    for (auto& s : sources)
        if (s.lock() == self) return;
    sources.push_back(self);
}

void AudioMixer::Record(AudioEvent::Kind kind, const AudioSource& source, std::string reason) {
    if (!eventSink) return;
    AudioEvent event;
    event.kind = kind;
    event.frame = Clock().frameCount;
    event.channel = source.LogChannel();
    event.clip = source.Clip() ? source.Clip()->Name() : std::string();
    event.volume = source.Volume();
    event.reason = std::move(reason);
    eventSink(event);
}

bool AudioMixer::MixSource(AudioSource& source, float* out, std::size_t frames) {
    const AudioClip& clip = *source.clip;
    const std::int64_t n = clip.samples;
    const int channels = clip.channels;
    // A clip that cannot be summed as it stands (empty, at another rate, shorter than it states)
    // counts as ended, so Mix halts its source.
    if (n <= 0 || channels <= 0 || clip.frequency != SAMPLE_RATE ||
        clip.pcm.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(channels))
        return false;
    const float* pcm = clip.pcm.data();
    const int right = channels > 1 ? 1 : 0;
    const float volume = source.volume;
    std::int64_t i = source.sampleIndex;
    for (std::size_t f = 0; f < frames;) {
        if (i >= n) {
            if (!source.loop) break;
            i = 0;
        }
        // Up to the clip's end in one run: a plain scaled sum.
        const std::size_t run = std::min<std::size_t>(frames - f, static_cast<std::size_t>(n - i));
        const float* at = pcm + i * channels;
        float* to = out + 2 * f;
        for (std::size_t k = 0; k < run; ++k, at += channels) {
            to[2 * k] += at[0] * volume;
            to[2 * k + 1] += at[right] * volume;
        }
        f += run;
        i += static_cast<std::int64_t>(run);
    }
    // A loop that lands exactly on the end wraps here, or the return below would report it as
    // ended: with n = 100, i = 90 and 10 frames, i becomes 100, then 0.
    if (source.loop && i >= n) i = 0;
    source.sampleIndex = i;
    return i < n;
}

void AudioMixer::Mix(float* out, std::size_t frames, float timeScale) {
    std::fill(out, out + frames * CHANNELS, 0.0f);
    if (sources.empty()) return;  // nothing plays: silence, without the mixing
    PhaseScope profiled(ProfiledPhase::AudioMix);
    // Taken first: a stop reported to the sink must not meet a list in change.
    mixing.clear();
    for (auto& weak : sources)
        if (auto s = weak.lock(); s && s->playing && s->clip && !s->IsDestroyed()) mixing.push_back(std::move(s));
    sources.assign(mixing.begin(), mixing.end());
    bool mixed = false;
    for (auto& s : mixing) {
        // Skipped whole, so the sample index stays put and the source resumes where it held.
        if (timeScale == 0.0f && s->FollowsTimeScale()) continue;
        mixed = true;
        if (!MixSource(*s, out, frames)) s->Halt("ended");
    }
    mixing.clear();
    if (mixed)
        for (std::size_t i = 0; i < frames * CHANNELS; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::vector<float> AudioMixer::Mix(std::size_t frames, float timeScale) {
    std::vector<float> out(frames * CHANNELS);
    Mix(out.data(), frames, timeScale);
    return out;
}

std::size_t AudioMixer::PlayingCount() const {
    std::size_t n = 0;
    for (auto& weak : sources)
        if (auto s = weak.lock(); s && s->playing) ++n;
    return n;
}

void AudioMixer::Reset() {
    sources.clear();
    mixing.clear();
    eventSink = nullptr;
}

}  // namespace slidekit::platform
