#pragma once
// Decodes sound files with libsndfile into an AudioClip's float samples at the
// mixer's rate (a file at another rate is converted once, here). The
// Debian build reads WAV (PCM, float, A-law, mu-law, IMA and MS ADPCM), AIFF,
// FLAC, Ogg Vorbis, Ogg Opus and MP3; AudioExtensions() lists the file
// extensions the resource store hands to it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

// With the dot, lower case.
const std::vector<std::string>& AudioExtensions();

// The most samples (frames × channels) one file decodes to: 2^28, 1 GiB of
// floats, about 46 minutes of 48 kHz stereo.
constexpr std::size_t MAX_DECODED_SAMPLES = std::size_t(1) << 28;

// `what` names the file in errors. Raises std::runtime_error ("not a readable
// sound (<reason>)") for bytes libsndfile cannot decode and for a sound longer
// than MAX_DECODED_SAMPLES. The length a header claims is never set aside
// beyond what the file's size can hold.
std::shared_ptr<AudioClip> DecodeAudioClip(const std::string& bytes, const std::string& what);

}  // namespace slidekit::platform
