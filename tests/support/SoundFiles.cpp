/*
 * Writes and reads sound files through libsndfile as interleaved floats, reporting failures to
 * GoogleTest instead of returning or throwing them.
 */
#include "support/SoundFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace slidekit::testing {

void WriteSound(const std::filesystem::path& path, int format, int channels, int rate,
                const std::vector<float>& interleaved) {
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
    // ASSERT_NE returns from this function only, so the caller carries on in a test already marked
    // failed.
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    // Integer division drops an incomplete last frame: 7 values on 2 channels make 3 frames.
    // `channels` must not be zero.
    sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
    sf_close(file);
}

std::vector<float> Constant(std::size_t frames, int channels, float value) {
    return std::vector<float>(frames * static_cast<std::size_t>(channels), value);
}

float SoundData::Peak(int channel, std::size_t from, std::size_t to) const {
    float peak = 0.0f;
    // Clamping `to` lets a range run past the end; an empty range gives 0. With 2 channels, frame
    // 3 of channel 1 is samples[7].
    for (std::size_t f = from; f < std::min(to, Frames()); ++f)
        peak = std::max(peak, std::fabs(samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)]));
    return peak;
}

SoundData ReadSound(const std::filesystem::path& path) {
    SoundData data;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &info);
    if (!file) {
        // An ASSERT macro returns no value and so cannot be used in this function.
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return data;
    }
    data.channels = info.channels;
    data.rate = info.samplerate;
    data.format = info.format;
    data.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(file, data.samples.data(), info.frames);
    sf_close(file);
    return data;
}

}  // namespace slidekit::testing
