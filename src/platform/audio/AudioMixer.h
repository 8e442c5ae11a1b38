#pragma once
// Sums every playing audio source into one 48 kHz stereo stream, as plain
// blocks of interleaved floats that an audio device plays or records.
// A clip at another rate is converted once, when it first plays (decoded clips
// come converted already), so mixing is a plain sum; a mono clip goes to both sides, a clip of more than two channels gives its first two. The sum
// is clipped to -1..1. Every play, stop and volume change of a source is
// reported, with the frame it happened in, to the event sink (--audio-log).
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace slidekit::platform {

class AudioSource;

struct AudioEvent {
    enum class Kind { Play, Stop, Volume };
    Kind kind = Kind::Play;
    std::uint64_t frame = 0;
    std::int32_t channel = -1;  // the source's log channel
    std::string clip;           // the clip's name; empty without a clip
    float volume = 0.0f;        // the source's volume after the event
    std::string reason;         // of a stop: "ended", "stopped", "replaced", "removed"
};

class AudioMixer {
public:
    static constexpr int SAMPLE_RATE = 48000;
    static constexpr int CHANNELS = 2;
    using EventSink = std::function<void(const AudioEvent&)>;

    static AudioMixer& Instance();

    // Writes `frames` stereo frames (2 * frames floats) of the mix to `out` and
    // advances every playing source by them; a source that reaches the end of a
    // clip that does not loop stops. At time scale 0, sources that follow it hold.
    void Mix(float* out, std::size_t frames, float timeScale);
    std::vector<float> Mix(std::size_t frames, float timeScale);

    // Sources that play now.
    std::size_t PlayingCount() const;
    // True when the next mix can only be silence: no source has played since
    // the last mix found none playing. A device may then skip mixing.
    bool Silent() const { return sources.empty(); }

    void SetEventSink(EventSink sink) { eventSink = std::move(sink); }

    // Forgets every source and the sink (a new run).
    void Reset();

private:
    friend class AudioSource;
    void Started(AudioSource& source);
    void Record(AudioEvent::Kind kind, const AudioSource& source, std::string reason = {});
    // Adds the source into out; false when it reached the end of its clip.
    static bool MixSource(AudioSource& source, float* out, std::size_t frames);

    std::vector<std::weak_ptr<AudioSource>> sources;  // playing ones, in the order they started
    std::vector<std::shared_ptr<AudioSource>> mixing;  // those of the mix under way; kept for its storage
    EventSink eventSink;
};

}  // namespace slidekit::platform
