#pragma once
// Decodes sound files with libsndfile into an AudioClip's float samples. The
// Debian build reads WAV (PCM, float, A-law, mu-law, IMA and MS ADPCM), AIFF,
// FLAC, Ogg Vorbis, Ogg Opus and MP3; AudioExtensions() lists the file
// extensions the resource store hands to it.
#include <memory>
#include <string>
#include <vector>

#include "platform/store/StoreAssets.h"

namespace slidekit::platform {

// With the dot, lower case.
const std::vector<std::string>& AudioExtensions();

// `what` names the file in errors. Raises std::runtime_error ("not a readable
// sound (<reason>)") for bytes libsndfile cannot decode.
std::shared_ptr<AudioClip> DecodeAudioClip(const std::string& bytes, const std::string& what);

}  // namespace slidekit::platform
