/*
 * Turns the bytes of a sound file into interleaved float samples at the mixer's rate.
 * DecodeAudioClip lets libsndfile read the string through a set of callbacks sharing one read
 * position, appends block after block until no more comes, and then resamples. Failures met while
 * decoding are kept as a reason until the libsndfile handle is closed, and only then thrown.
 */
#include "platform/audio/AudioDecoder.h"


#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipResampler.h"
#include "platform/audio/SndFile.h"

namespace slidekit::platform {

const std::vector<std::string>& AudioExtensions() {
    static const std::vector<std::string> extensions = {".wav", ".ogg", ".oga", ".opus", ".flac", ".aif", ".aiff", ".mp3"};
    return extensions;
}

namespace {

// libsndfile reads from memory through these callbacks.
struct MemoryFile {
    // Borrowed, not owned: the string has to outlive the sound handle that reads through it.
    const std::string* bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }

// Keeps the position between 0 and the size. With 100 bytes and the position at 40, moving 80
// forward gives 120 and stops at 100.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t size = static_cast<sf_count_t>(f->bytes->size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->at + offset : size + offset;
    f->at = std::clamp<sf_count_t>(to, 0, size);
    return f->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t size = static_cast<sf_count_t>(f->bytes->size());
    // Near the end the count is cut short: at 90 of 100 bytes, a request for 50 gets 10, and the
    // next gets 0. The upper limit cannot be negative because Seek never goes past the size.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, size - f->at);
    std::memcpy(out, f->bytes->data() + f->at, static_cast<size_t>(n));
    f->at += n;
    return n;
}

// The sound is opened for reading only; this fills the write slot of the callback table and
// reports that nothing was written.
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

[[noreturn]] void Unreadable(const std::string& what, const std::string& reason) {
    throw std::runtime_error(what + ": not a readable sound (" + reason + ")");
}

}  // namespace

std::shared_ptr<AudioClip> DecodeAudioClip(const std::string& bytes, const std::string& what) {
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    MemoryFile file{&bytes};
    // libsndfile expects the format field to be zero when opening for reading.
    SF_INFO info{};
    const SndFileFunctions& sf = SndFile();
    SNDFILE* sound = sf.open_virtual(&io, SFM_READ, &info, &file);
    // With no handle to ask, libsndfile reports the error of the last failed open.
    if (!sound) Unreadable(what, sf.strerror(nullptr));
    auto clip = std::make_shared<AudioClip>();
    clip->channels = info.channels;
    clip->frequency = info.samplerate;
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf.close(sound);
        Unreadable(what, "no channels or no sample rate");
    }
    // Some formats (MP3, Ogg) report an estimate or nothing: read until the end.
    // The header's length is the file's claim, so what is set aside is bounded
    // by the file's own size and the buffer grows with what is decoded.
    std::string reason;
    // Running out of memory is caught here so that the handle still gets closed below.
    try {
        // Reads count frames while the buffer counts samples, so stereo needs 8192 floats for 4096
        // frames.
        std::vector<float> block(4096 * static_cast<size_t>(info.channels));
        const sf_count_t blockFrames = 4096;
        if (info.frames > 0)
            clip->pcm.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.frames) * static_cast<std::uint64_t>(info.channels),
                                                      bytes.size()));
        for (;;) {
            sf_count_t got = sf.readf_float(sound, block.data(), blockFrames);
            if (got <= 0) break;
            // Checked before the block is added, so the clip never grows past the limit.
            if (clip->pcm.size() + static_cast<size_t>(got * info.channels) > MAX_DECODED_SAMPLES) {
                reason = "longer than " + std::to_string(MAX_DECODED_SAMPLES) + " samples";
                break;
            }
            clip->pcm.insert(clip->pcm.end(), block.begin(), block.begin() + got * info.channels);
        }
    } catch (const std::bad_alloc&) {
        reason = "too long to hold in memory";
    }
    // A read of nothing can mean the end or a failure, and only the error code tells them apart.
    // It is asked for before the close, while the handle is still valid.
    int error = sf.error(sound);
    if (error && reason.empty()) reason = sf.strerror(sound);
    sf.close(sound);
    if (!reason.empty()) Unreadable(what, reason);
    // Counts samples per channel: 96000 stereo floats are 48000, which is one second at 48000 Hz.
    clip->samples = static_cast<std::int64_t>(clip->pcm.size() / static_cast<size_t>(clip->channels));
    clip->length = static_cast<float>(static_cast<double>(clip->samples) / clip->frequency);
    try {
        ResampleClip(*clip, AudioMixer::SAMPLE_RATE);
    } catch (const std::bad_alloc&) {
        Unreadable(what, "too long to hold in memory at " + std::to_string(AudioMixer::SAMPLE_RATE) + " Hz");
    } catch (const std::runtime_error& e) {
        Unreadable(what, e.what());
    }
    return clip;
}

}  // namespace slidekit::platform
