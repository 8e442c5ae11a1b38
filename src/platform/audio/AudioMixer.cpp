/*
 * Adds the playing sources into one stereo float buffer per call. A source registers through
 * Started; Mix drops entries that have stopped, lost their clip or been destroyed, lets MixSource
 * resample the others to SAMPLE_RATE and move their positions on, and halts those that have run
 * out. Sources are held weakly between calls, so the mixer does not keep a dropped one alive.
 * Events reach the sink through Record.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/GameClock.h"
#include "platform/audio/AudioSource.h"

namespace slidekit::platform {

AudioMixer& AudioMixer::Instance() {
    static AudioMixer mixer;
    return mixer;
}

// The source must already be owned by a shared_ptr. Listed twice, it would be mixed twice and
// advance at double speed, hence the search.
void AudioMixer::Started(AudioSource& source) {
    auto self = std::static_pointer_cast<AudioSource>(source.shared_from_this());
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
    if (n <= 0 || channels <= 0 || clip.frequency <= 0 ||
        clip.pcm.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(channels))
        return false;
    const float* pcm = clip.pcm.data();
    const int right = channels > 1 ? 1 : 0;
    // The position is sample `i` plus `sub`/SAMPLE_RATE, kept in integers so that no rounding
    // error builds up. For a clip at half of SAMPLE_RATE, `sub` grows by half of it per frame, so
    // every second output frame lies midway between two samples.
    const std::int64_t step = clip.frequency;  // in 1/SAMPLE_RATE of a clip sample per mix frame
    const float volume = source.volume;
    const bool loop = source.loop;
    std::int64_t i = source.sampleIndex, sub = source.subSample;
    for (std::size_t f = 0; f < frames; ++f) {
        if (i >= n) {
            if (!loop) break;
            i %= n;
        }
        const float* at = pcm + i * channels;
        float left = at[0], rightValue = at[right];
        if (sub > 0) {
            // Towards the next sample; past the end that is the start again for a loop, else the last one.
            std::int64_t j = i + 1 < n ? i + 1 : (loop ? 0 : i);
            const float* next = pcm + j * channels;
            const float frac = static_cast<float>(sub) / SAMPLE_RATE;
            left += (next[0] - left) * frac;
            rightValue += (next[right] - rightValue) * frac;
        }
        out[2 * f] += left * volume;
        out[2 * f + 1] += rightValue * volume;
        sub += step;
        if (sub >= SAMPLE_RATE) {
            i += sub / SAMPLE_RATE;
            sub %= SAMPLE_RATE;
        }
    }
    if (loop && i >= n) i %= n;
    source.sampleIndex = i;
    source.subSample = sub;
    // A loop was wrapped above and so returns true. A one-shot that reaches its end on the block's
    // last frame is halted in this call, not the next.
    return i < n;
}

void AudioMixer::Mix(float* out, std::size_t frames, float timeScale) {
    std::fill(out, out + frames * CHANNELS, 0.0f);
    // Taken first: a stop reported to the sink must not meet a list in change.
    std::vector<std::shared_ptr<AudioSource>> playing;
    playing.reserve(sources.size());
    for (auto& weak : sources)
        if (auto s = weak.lock(); s && s->playing && s->clip && !s->IsDestroyed()) playing.push_back(std::move(s));
    sources.assign(playing.begin(), playing.end());
    for (auto& s : playing) {
        // A source held by a zero time scale keeps its position and its place in the list, ready
        // to go on.
        if (timeScale == 0.0f && s->FollowsTimeScale()) continue;
        if (!MixSource(*s, out, frames)) s->Halt("ended");
    }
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
    // Sources are forgotten, not halted: their own playing state stays as it was and no stop event
    // is sent.
    sources.clear();
    eventSink = nullptr;
}

}  // namespace slidekit::platform
