/*
 * Writes sounds with libsndfile, decodes them through the ResourceStore or DecodeAudioClip, and
 * compares the clip with what was written. Whatever the file's own rate, a clip comes out as
 * interleaved floats at 48 kHz with the file's channels. The later tests damage the bytes in
 * memory before decoding. Such input may still decode where something usable is left, but when it
 * fails it must be with a std::runtime_error that starts with the label given by the caller.
 */
#include "platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "platform/store/ResourceStore.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace slidekit::platform {
namespace {

// Interleaved samples of a 440 Hz tone. Each channel is shifted by its index in radians, so
// swapped or merged channels show: at amplitude 0.5, frame 0 holds 0 on the first channel and
// about 0.42 on the second.
std::vector<float> Sine(std::size_t frames, int channels, int rate, float amplitude) {
    std::vector<float> v;
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v.push_back(amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(f) / rate + c)));
    return v;
}

TEST(AudioDecoder, EveryKindTheStoreReadsDecodesToTheFilesSamples) {
    struct Case {
        const char* file;
        int format;
        int channels;
        int rate;
        std::size_t frames;
        // The bound follows the sample format: 1/16384 is two steps of 16-bit sound and 1/64 two
        // steps of 8-bit sound.
        float tolerance;  // per sample, against the sine at 48 kHz; lossy kinds are compared by their peak only
        bool lossy;
    } cases[] = {
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 480, 1.0f / 16384, false},
        {"pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050, 2205, 1.0f / 64, false},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 441, 1e-4f, false},
        {"mono.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 16000, 1600, 2e-4f, false},
        {"both.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2, 32000, 320, 1e-4f, false},
        {"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, 9600, 0.0f, true},
    };
    testing::TempDir dir;
    ResourceStore store((dir.Path() / "R").string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto written = Sine(c.frames, c.channels, c.rate, 0.5f);
        testing::WriteSound(dir.Path() / "R" / "Sound" / c.file, c.format, c.channels, c.rate, written);
        // The store is asked without the extension, "Sound/pcm16" for pcm16.wav, so the stems in
        // the table have to differ from each other.
        std::string path = std::string("Sound/") + std::filesystem::path(c.file).stem().string();
        auto clip = store.Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        // At the mixer's rate, as long as the file.
        const std::size_t frames = c.frames * 48000 / static_cast<std::size_t>(c.rate);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->frequency, 48000);
        // The frame counts are chosen to convert without a remainder: 2205 frames at 22050 Hz
        // become 4800, and 441 at 44100 Hz become 480.
        EXPECT_EQ(clip->samples, static_cast<std::int64_t>(frames));
        // The length comes from the file's own frames and rate, so 2205 frames at 22050 Hz are 0.1
        // seconds before and after conversion.
        EXPECT_FLOAT_EQ(clip->length, static_cast<float>(c.frames) / static_cast<float>(c.rate));
        ASSERT_EQ(clip->pcm.size(), frames * static_cast<std::size_t>(c.channels));
        if (c.lossy) {
            float peak = 0;
            for (float s : clip->pcm) peak = std::max(peak, std::fabs(s));
            EXPECT_NEAR(peak, 0.5f, 0.05f);
            continue;
        }
        // Away from the abrupt start and end, where a converted sound rings.
        const auto ideal = Sine(frames, c.channels, 48000, 0.5f);
        // Leaves out 144 frames, 3 ms at 48 kHz, at either end. The index counts samples, hence
        // the factor of the channels: for float.wav that is 288 of 960 samples on each side.
        // Sounds already at 48 kHz are not converted and are compared in full.
        const std::size_t edge = c.rate == 48000 ? 0 : 144 * static_cast<std::size_t>(c.channels);
        for (std::size_t i = edge; i < ideal.size() - edge; ++i) ASSERT_NEAR(clip->pcm[i], ideal[i], c.tolerance) << i;
    }
}

TEST(AudioDecoder, BytesThatAreNoSoundNameTheFileAndTheReason) {
    // No bytes at all, a RIFF header with nothing after it, and text of no known format.
    for (std::string bytes : {std::string(), std::string("RIFFxxxxWAVE"), std::string(200, 'x')}) {
        try {
            DecodeAudioClip(bytes, "resource 'Sound/bad.wav'");
            ADD_FAILURE() << bytes.size();
        } catch (const std::runtime_error& e) {
            // Finding the text at position 0, with the search limited to that position, means that
            // the message starts with it.
            EXPECT_EQ(std::string(e.what()).rfind("resource 'Sound/bad.wav': not a readable sound (", 0), 0u) << e.what();
        }
    }
}

// A header's length is the file's claim: a small FLAC claiming 2^31 - 1 frames
// (and an 8-channel one, 64 GB) decodes what it holds without setting the claim
// aside, or fails naming the file, never with a bare allocation error.
TEST(AudioDecoder, AHeaderClaimingAHugeLengthSetsNothingAsideForIt) {
    testing::TempDir dir;
    for (int channels : {1, 8}) {
        SCOPED_TRACE(channels);
        const auto file = dir.Path() / ("claim" + std::to_string(channels) + ".flac");
        testing::WriteSound(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, channels, 16000, Sine(1600, channels, 16000, 0.5f));
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fixed offset below holds only if the stream marker is the file's first four bytes.
        ASSERT_EQ(bytes.compare(0, 4, "fLaC"), 0);
        // STREAMINFO's 36-bit total of frames ends the 8 bytes from offset 18.
        std::uint64_t packed = 0;
        for (int k = 0; k < 8; ++k) packed = packed << 8 | static_cast<unsigned char>(bytes[18 + k]);
        // The eight bytes are big-endian and also hold rate, channels and bit depth in their upper
        // 28 bits. Those are kept, and only the lower 36 bits are replaced by 2^31 - 1, so the
        // header stays plausible apart from its length.
        packed = (packed & ~((std::uint64_t(1) << 36) - 1)) | ((std::uint64_t(1) << 31) - 1);
        for (int k = 7; k >= 0; --k, packed >>= 8) bytes[18 + k] = static_cast<char>(packed & 0xff);
        // Either outcome will do, but only std::runtime_error is caught: a std::bad_alloc would
        // escape and fail the test.
        try {
            auto clip = DecodeAudioClip(bytes, "resource 'Sound/claim.flac'");
            // The room reserved may reach the size of the input or twice the samples really
            // decoded, which leaves space for a vector's growth but not for the claim.
            EXPECT_LE(clip->pcm.capacity(), std::max<std::size_t>(bytes.size(), clip->pcm.size() * 2));
            EXPECT_EQ(clip->samples, 4800) << "1600 samples at 16 kHz, at the mixer's 48 kHz";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("resource 'Sound/claim.flac': not a readable sound (", 0), 0u) << e.what();
        }
    }
}

// Damaged Ogg Vorbis files (cut or altered in their headers or their audio)
// decode or fail naming the file; the sanitizer run checks nothing leaks beyond
// the one suppressed allocation inside libsndfile (scripts/lsan.supp).
TEST(AudioDecoder, DamagedOggVorbisFilesDecodeOrFailNamingTheFile) {
    testing::TempDir dir;
    const auto file = dir.Path() / "music.ogg";
    testing::WriteSound(file, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, Sine(4800, 2, 48000, 0.5f));
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The largest offset used below is 400 with twenty bytes removed after it, so a shorter file
    // would not have the places to damage.
    ASSERT_GT(whole.size(), 600u);
    std::vector<std::string> damaged;
    for (std::size_t cut : {std::size_t(28), std::size_t(58), std::size_t(100), std::size_t(300), whole.size() / 2})
        damaged.push_back(whole.substr(0, cut));
    // Each offset gives two files: one with a changed byte and the same length, one in which all
    // that follows moves up by twenty bytes. With the five cuts that makes fifteen.
    for (std::size_t at : {std::size_t(30), std::size_t(40), std::size_t(90), std::size_t(150), std::size_t(400)}) {
        std::string flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x5a);
        damaged.push_back(flipped);
        damaged.push_back(whole.substr(0, at) + whole.substr(at + 20));  // twenty bytes gone
    }
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        try {
            auto clip = DecodeAudioClip(bytes, "resource 'Sound/music.ogg'");
            // Where decoding succeeds, the samples must still be whole stereo frames.
            EXPECT_EQ(clip->pcm.size() % 2, 0u);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("resource 'Sound/music.ogg': not a readable sound (", 0), 0u) << e.what();
        }
    }
}

// A valid header with no frames is a sound, unlike an input without any bytes, which is an error.
// The clip reports 48000 Hz although the file says 8000 and there is nothing to convert.
TEST(AudioDecoder, AnEmptySoundIsAClipWithNoSamples) {
    testing::TempDir dir;
    testing::WriteSound(dir.Path() / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, {});
    std::ifstream in(dir.Path() / "empty.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = DecodeAudioClip(bytes, "empty");
    EXPECT_EQ(clip->samples, 0);
    EXPECT_EQ(clip->frequency, 48000);
    EXPECT_TRUE(clip->pcm.empty());
}

}  // namespace
}  // namespace slidekit::platform
