// Sounds at other rates than the mixer's are converted once, when decoded:
// bright, sharp sounds must come out as the same sound computed at 48 kHz.
#include "platform/audio/ClipResampler.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>

#include "platform/audio/AudioDecoder.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"
#include "support/TestSignals.h"

namespace slidekit::platform {
namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, not an error.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One channel of an interleaved clip.
std::vector<float> Channel(const AudioClip& clip, int channel) {
    std::vector<float> v;
    // Starts at the channel's own offset and steps a whole frame at a time. The clip must have at
    // least one channel, or the loop would never advance.
    for (std::size_t i = static_cast<std::size_t>(channel); i < clip.pcm.size(); i += static_cast<std::size_t>(clip.channels))
        v.push_back(clip.pcm[i]);
    return v;
}

// The expected signal is computed directly at 48 kHz, not converted back, so any error of level,
// timing or filtering counts as noise. The sweep is on the left and the clicks on the right, so
// one file tests both.
TEST(ClipResampler, ASweptSineAndAClickTrainComeOutAsComputedAtTheMixRate) {
    struct Case {
        int rate;
        double top;        // of the sweep
        double tone;       // Hz of a tone above the mix rate's band, added to the sweep (0: none)
        double sweepSnr;   // at least, in dB
        double clicksSnr;  // NAN: the file's rate cannot carry the clicks
    } cases[] = {
        {44100, 20000, 0, 80, 70},
        {96000, 20000, 30000, 80, 70},  // the 30 kHz tone must not fold back into the band
        {22050, 9500, 0, 80, NAN},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto sweep = testing::SweptSine(c.rate, 1.0, c.top);
        auto clicks = testing::ClickTrain(c.rate, 1.0);
        std::vector<float> interleaved;
        for (std::size_t i = 0; i < sweep.size(); ++i) {
            const double t = static_cast<double>(i) / c.rate;
            // Ramps the tone over 10 ms at each end, 0.5 at 5 ms, so it does not start or stop
            // abruptly with energy inside the band. A tone of 0 Hz adds nothing, as its sine is 0.
            const double fade = std::clamp(std::min(t, 1.0 - t) / 0.01, 0.0, 1.0);
            interleaved.push_back(sweep[i] + static_cast<float>(0.1 * fade * std::sin(2 * std::numbers::pi * c.tone * t)));
            interleaved.push_back(clicks[i]);
        }
        auto path = dir.Path() / ("in" + std::to_string(c.rate) + ".wav");
        testing::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, c.rate, interleaved);
        auto clip = DecodeAudioClip(FileBytes(path), "in");
        EXPECT_EQ(clip->frequency, 48000);
        EXPECT_EQ(clip->samples, 48000) << "a second stays a second";
        EXPECT_FLOAT_EQ(clip->length, 1.0f);
        ASSERT_EQ(clip->pcm.size(), 2u * 48000u);
        // The reference lacks the added tone, so whatever is left of it lowers the ratio.
        // Unfiltered, 30 kHz would fold to 48 - 30 = 18 kHz, inside the sweep.
        const double sweepSnr = testing::SignalToNoise(Channel(*clip, 0), testing::SweptSine(48000, 1.0, c.top));
        const double clicksSnr = testing::SignalToNoise(Channel(*clip, 1), testing::ClickTrain(48000, 1.0));
        EXPECT_GE(sweepSnr, c.sweepSnr);
        // Comparisons with NAN are false, so the check has to be skipped; the figure is still
        // printed below.
        if (!std::isnan(c.clicksSnr)) {
            EXPECT_GE(clicksSnr, c.clicksSnr);
        }
        std::printf("[ figure ] %d Hz to 48 kHz: swept sine %.1f dB, clicks %.1f dB\n", c.rate, sweepSnr, clicksSnr);
    }
}

TEST(ClipResampler, ASoundAtTheMixRatePassesThroughBitExact) {
    // The fixed seed gives the same noise in each run. Float files store these values exactly, so
    // any difference comes from decoding.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> written(2 * 4801);
    for (auto& v : written) v = value(random);
    testing::TempDir dir;
    testing::WriteSound(dir.Path() / "at48.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 48000, written);
    auto clip = DecodeAudioClip(FileBytes(dir.Path() / "at48.wav"), "at48");
    EXPECT_EQ(clip->frequency, 48000);
    EXPECT_EQ(clip->pcm, written);
}

TEST(ClipResampler, LengthsFollowTheRateAndAClipShortOfItsSamplesIsAnError) {
    struct Case {
        int rate;
        std::int64_t samples;
        std::int64_t converted;  // as many as the clip lasts in mix frames
    } cases[] = {
        {44100, 441, 480}, {44100, 1, 2}, {22050, 100, 218}, {96000, 3, 2}, {8000, 0, 0}, {48000, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate * 1000 + c.samples);
        AudioClip clip;
        clip.channels = 2;
        clip.frequency = c.rate;
        clip.samples = c.samples;
        clip.pcm.assign(static_cast<std::size_t>(2 * c.samples), 0.25f);
        ResampleClip(clip, 48000);
        EXPECT_EQ(clip.frequency, 48000);
        EXPECT_EQ(clip.samples, c.converted);
        EXPECT_EQ(clip.pcm.size(), static_cast<std::size_t>(2 * c.converted));
    }
    AudioClip shortOne;
    shortOne.SetName("thin");
    shortOne.channels = 2;
    shortOne.frequency = 44100;
    shortOne.samples = 10;
    // Ten stereo samples need 20 values, so 19 is one short. The error must name the clip.
    shortOne.pcm.assign(19, 0.0f);
    try {
        ResampleClip(shortOne, 48000);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "clip 'thin': fewer samples than it says");
    }
}

}  // namespace
}  // namespace slidekit::platform
