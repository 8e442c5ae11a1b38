#pragma once
// Tiny sound fixtures written with libsndfile, and WAV files read back.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace slidekit::testing {

// `format` is a libsndfile format (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...);
// `interleaved` holds frames * channels values.
void WriteSound(const std::filesystem::path& path, int format, int channels, int rate,
                const std::vector<float>& interleaved);
// `frames` frames of one value on every channel.
std::vector<float> Constant(std::size_t frames, int channels, float value);

struct SoundData {
    int channels = 0;
    int rate = 0;
    int format = 0;
    std::vector<float> samples;  // interleaved
    std::size_t Frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    // The largest absolute value of one channel over frames [from, to).
    float Peak(int channel, std::size_t from, std::size_t to) const;
};
// Fails the calling test (and gives an empty result) when the file cannot be read.
SoundData ReadSound(const std::filesystem::path& path);

}  // namespace slidekit::testing
