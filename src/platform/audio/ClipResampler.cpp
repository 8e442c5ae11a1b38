/*
 * Converts a clip in place with one call into libsoxr, whose functions are looked up at run time.
 * The result goes into a separate buffer, and the clip changes only once the conversion has
 * succeeded, so an exception leaves it as it was.
 */
#include "platform/audio/ClipResampler.h"

#include <soxr.h>

#include <stdexcept>
#include <string>

#include "platform/SharedLibrary.h"

namespace slidekit::platform {

namespace {

// libsoxr (with its OpenMP runtime) is opened when the first clip is
// converted: most runs never convert one.
struct Soxr {
    decltype(&soxr_quality_spec) quality_spec = nullptr;
    decltype(&soxr_io_spec) io_spec = nullptr;
    decltype(&soxr_oneshot) oneshot = nullptr;
};

const Soxr& SoxrLibrary() {
    // A static local is initialised once even if threads race for it; when the initialiser throws
    // it stays unset, and the next call tries again.
    static const Soxr functions = [] {
        const SharedLibrary library = SharedLibrary::Open("libsoxr.so.0");
        Soxr f;
        library.Bind("soxr_quality_spec", f.quality_spec);
        library.Bind("soxr_io_spec", f.io_spec);
        library.Bind("soxr_oneshot", f.oneshot);
        return f;
    }();
    return functions;
}

}  // namespace

void ResampleClip(AudioClip& clip, int rate) {
    if (clip.frequency <= 0 || rate <= 0 || clip.frequency == rate || clip.channels <= 0) return;
    const auto channels = static_cast<std::size_t>(clip.channels);
    const auto in = static_cast<std::size_t>(clip.samples);
    if (clip.pcm.size() < in * channels) throw std::runtime_error("clip '" + clip.Name() + "': fewer samples than it says");
    // Rounds up in whole numbers: 1000 samples from 44100 to 48000 Hz are 1088.4 in exact terms,
    // and (48000000 + 44099) / 44100 gives 1089.
    const std::size_t out = (in * static_cast<std::size_t>(rate) + static_cast<std::size_t>(clip.frequency) - 1) /
                            static_cast<std::size_t>(clip.frequency);
    std::vector<float> converted(out * channels);
    const Soxr& soxr = SoxrLibrary();
    const soxr_quality_spec_t quality = soxr.quality_spec(SOXR_HQ, 0);
    // Both sides are interleaved floats; in, out and made count samples per channel, not floats.
    const soxr_io_spec_t io = soxr.io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    std::size_t used = 0, made = 0;
    // An empty clip has nothing to convert and just takes on the new rate.
    if (in > 0) {
        soxr_error_t error = soxr.oneshot(clip.frequency, rate, clip.channels, clip.pcm.data(), in, &used,
                                         converted.data(), out, &made, &io, &quality, nullptr);
        if (error)
            throw std::runtime_error("clip '" + clip.Name() + "': cannot convert " + std::to_string(clip.frequency) +
                                     " Hz to " + std::to_string(rate) + " Hz (" + error + ")");
    }
    // The filter's last fraction of a sample may not come out: the rest stays silent.
    clip.pcm = std::move(converted);
    clip.samples = static_cast<std::int64_t>(out);
    clip.frequency = rate;
}

}  // namespace slidekit::platform
